// A check box: a box that turns on and off when tapped, with a mark and a label.
#pragma once

#include <string>

#include "engine/Event.h"
#include "engine/Image.h"
#include "engine/Label.h"

namespace torva {

class CheckBox : public Image {
public:
    CheckBox(Scene& scene, Node* parent, std::string name, std::string caption = {});

    bool isOn() const { return on_; }
    // Sets the state and reports it to the listeners.
    void SetIsOn(bool on);
    // Shows a stored value without reporting it, so showing it never stores it again.
    void SetIsOnWithoutNotify(bool on);
    Event<bool> onValueChanged;

    Label& label() { return *label_; }
    Image& mark() { return *mark_; }

    void OnPointerUp(const PointerEvent& event, Vec2 canvasPoint, bool inside) override;

private:
    Image* box_;
    Image* mark_;
    Label* label_;
    bool on_ = false;
};

}  // namespace torva
