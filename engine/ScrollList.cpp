// Scroll lists.
#include "engine/ScrollList.h"

#include <algorithm>

namespace torva {

ScrollList::ScrollList(Scene& scene, Node* parent, std::string name)
    : Image(scene, parent, std::move(name)) {
    raycastTarget = true;
    clipChildren = true;
    color = {1, 1, 1, 0};
    content_ = &Add<Node>("content");
    content_->SetAnchors({0, 1}, {1, 1});
    content_->pivot = {0.5f, 1};
    content_->sizeDelta = {0, 0};
}

float ScrollList::MaxOffset() const {
    return std::max(0.0f, content_->Size().y - Size().y);
}

void ScrollList::ScrollTo(float offset) {
    content_->anchoredPosition.y = std::clamp(offset, 0.0f, MaxOffset());
}

void ScrollList::OnPointerDown(const PointerEvent&, Vec2 canvasPoint) {
    grabbedAt_ = canvasPoint.y;
    grabbedOffset_ = Offset();
}

void ScrollList::OnPointerDrag(const PointerEvent&, Vec2 canvasPoint) {
    // Content follows the finger: dragging up (y grows) scrolls further down the list.
    ScrollTo(grabbedOffset_ + (canvasPoint.y - grabbedAt_));
}

}  // namespace torva
