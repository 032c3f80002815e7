// A button: an image that reports a click when the pointer is released over it, with a label.
#pragma once

#include <string>

#include "engine/Event.h"
#include "engine/Image.h"
#include "engine/Label.h"

namespace torva {

class Button : public Image {
public:
    Button(Scene& scene, Node* parent, std::string name, std::string caption = {});

    Label& label() { return *label_; }
    bool pressed() const { return pressed_; }

    // Pointer down on the button; pointer up over it (a click).
    Event<> onDown;
    Event<> onClick;

    void OnPointerDown(const PointerEvent& event, Vec2 canvasPoint) override;
    void OnPointerUp(const PointerEvent& event, Vec2 canvasPoint, bool inside) override;
    void Draw(Painter& painter) override;

private:
    Label* label_;
    bool pressed_ = false;
};

}  // namespace torva
