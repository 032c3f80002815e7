// Check boxes.
#include "engine/CheckBox.h"

namespace torva {

// Lays out an invisible tappable row with a box, mark and label, and sends taps through SetIsOn,
// which passes only real changes to listeners.
CheckBox::CheckBox(Scene& scene, Node* parent, std::string name, std::string caption)
    : Image(scene, parent, std::move(name)) {
    raycastTarget = true;
    sizeDelta = {400, 64};
    color = {1, 1, 1, 0};  // the row itself is invisible; the box and the label show
    box_ = &Add<Image>("box");
    box_->SetAnchors({0, 0.5f}, {0, 0.5f});
    box_->pivot = {0, 0.5f};
    box_->sizeDelta = {56, 56};
    box_->color = {0.95f, 0.95f, 0.95f, 1};
    mark_ = &box_->Add<Image>("mark");
    mark_->sizeDelta = {36, 36};
    mark_->color = {0.15f, 0.55f, 0.25f, 1};
    mark_->SetActive(false);
    label_ = &Add<Label>("label", std::move(caption));
    label_->Stretch();
    // With a centred pivot, 72 less width and a shift of 36 start the label at 72, past the
    // 56-wide box.
    label_->sizeDelta = {-72, 0};
    label_->anchoredPosition = {36, 0};
    label_->halign = HAlign::Left;
}

void CheckBox::SetIsOnWithoutNotify(bool on) {
    on_ = on;
    mark_->SetActive(on);
}

void CheckBox::SetIsOn(bool on) {
    if (on == on_) return;
    // State and mark change first, so a listener reading isOn sees the new value.
    SetIsOnWithoutNotify(on);
    onValueChanged.Invoke(on);
}

void CheckBox::OnPointerUp(const PointerEvent&, Vec2, bool inside) {
    if (inside && GroupInteractable()) SetIsOn(!on_);
}

}  // namespace torva
