// Buttons.
#include "engine/Button.h"

namespace torva {

// Turns a press and its release into onDown and onClick, and darkens the image while the press
// lasts.
Button::Button(Scene& scene, Node* parent, std::string name, std::string caption)
    : Image(scene, parent, std::move(name)) {
    raycastTarget = true;
    sizeDelta = {300, 80};
    label_ = &Add<Label>("label", std::move(caption));
    label_->Stretch();
}

void Button::OnPointerDown(const PointerEvent&, Vec2) {
    pressed_ = true;
    onDown.Invoke();
}

void Button::OnPointerUp(const PointerEvent&, Vec2, bool inside) {
    pressed_ = false;
    if (inside && GroupInteractable()) onClick.Invoke();
}

void Button::Draw(Painter& painter) {
    // Pressed buttons darken a little, so a touch is seen.
    const Color normal = color;
    if (pressed_) color = {color.r * 0.8f, color.g * 0.8f, color.b * 0.8f, color.a};
    Image::Draw(painter);
    // Puts the caller's colour back; otherwise each further pressed frame would darken it again, 1
    // to 0.8 to 0.64.
    color = normal;
}

}  // namespace torva
