// A button that lies in a scroll list's content: a press and a drag scroll the list, and only a
// release that did not scroll counts as a click, so rows that fill the list can still be dragged.
#pragma once

#include <string>

#include "engine/Button.h"

namespace torva {

class ScrollList;

class ScrollListButton : public Button {
public:
    // How far the finger may move, in canvas units, and the release still be a click.
    static constexpr float kClickSlop = 12;

    ScrollListButton(Scene& scene, Node* parent, std::string name, ScrollList& list);

    void OnPointerDown(const PointerEvent& event, Vec2 canvasPoint) override;
    void OnPointerDrag(const PointerEvent& event, Vec2 canvasPoint) override;
    void OnPointerUp(const PointerEvent& event, Vec2 canvasPoint, bool inside) override;

private:
    NodeRef list_;
    Vec2 pressedAt_;
    bool scrolled_ = false;
};

}  // namespace torva
