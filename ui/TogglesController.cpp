// The radio group.
#include "ui/TogglesController.h"

#include "engine/Button.h"
#include "ui/ToggleSingle.h"

namespace torva {

// Turns taps on separate buttons into one choice: a tap flashes its button, then ChangeValue
// notifies listeners and moves the mark. No selected index is stored; value() reads it from the
// toggles' own IsOn. Null entries keep their slot, so indices match the list passed in.
TogglesController::TogglesController(Node& node, std::vector<ToggleSingle*> toggles)
    : Component(node), toggles_(std::move(toggles)) {
    for (size_t i = 0; i < toggles_.size(); ++i) {
        ToggleSingle* toggle = toggles_[i];
        if (toggle == nullptr || toggle->button == nullptr) continue;
        toggle->button->onClick.Add([this, toggle, index = static_cast<int>(i)] {
            toggle->Layer();
            ChangeValue(index);
        });
    }
}

bool TogglesController::Valid(int index) const {
    return index >= 0 && index < static_cast<int>(toggles_.size()) &&
           toggles_[static_cast<size_t>(index)] != nullptr;
}

void TogglesController::ChangeValue(int index) {
    if (!Valid(index)) return;
    // Listeners run before the mark moves, so value() called inside one still gives the previous
    // choice.
    onValueChanged.Invoke(index);
    SetValueWithoutNotify(index);
}

void TogglesController::SetValueWithoutNotify(int index) {
    for (ToggleSingle* toggle : toggles_) {
        // Clearing every mark first means an invalid index leaves none set.
        if (toggle != nullptr) toggle->SetMark(false);
    }
    if (Valid(index)) toggles_[static_cast<size_t>(index)]->SetMark(true);
}

int TogglesController::value() const {
    for (size_t i = 0; i < toggles_.size(); ++i) {
        if (toggles_[i] != nullptr && toggles_[i]->IsOn) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace torva
