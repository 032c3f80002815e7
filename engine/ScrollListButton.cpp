// Buttons inside scroll lists.
#include "engine/ScrollListButton.h"

#include <cmath>

#include "engine/ScrollList.h"

namespace torva {

// Passes its presses and drags on to the list, so both track the same touch, and withholds the
// click once the finger has scrolled.
ScrollListButton::ScrollListButton(Scene& scene, Node* parent, std::string name, ScrollList& list)
    : Button(scene, parent, std::move(name)), list_(list.Ref()) {}

void ScrollListButton::OnPointerDown(const PointerEvent& event, Vec2 canvasPoint) {
    pressedAt_ = canvasPoint;
    scrolled_ = false;
    Button::OnPointerDown(event, canvasPoint);
    if (auto* list = list_.as<ScrollList>()) list->OnPointerDown(event, canvasPoint);
}

void ScrollListButton::OnPointerDrag(const PointerEvent& event, Vec2 canvasPoint) {
    // Stays set until the next press, so coming back to the start does not make a click. A move of
    // exactly 12 still counts as one.
    if (std::abs(canvasPoint.y - pressedAt_.y) > kClickSlop) scrolled_ = true;
    if (auto* list = list_.as<ScrollList>()) list->OnPointerDrag(event, canvasPoint);
}

void ScrollListButton::OnPointerUp(const PointerEvent& event, Vec2 canvasPoint, bool inside) {
    Button::OnPointerUp(event, canvasPoint, inside && !scrolled_);
}

}  // namespace torva
