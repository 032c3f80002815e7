// Scroll lists.
#include "engine/ScrollList.h"

#include <algorithm>

namespace torva {

// Scrolls by moving a content node that hangs from the list's top edge: canvas y grows up, so a
// larger offset lifts the content and shows what lies lower. A press notes the finger and the
// offset, each drag sets the offset from those two, and ScrollTo() clamps it and then places the
// bar.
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
    PlaceBar();
}

void ScrollList::AddBar(Color barColor, float width) {
    bar_ = &Add<Image>("bar");
    bar_->SetAnchors({1, 1}, {1, 1});
    bar_->pivot = {1, 1};
    bar_->color = barColor;
    bar_->sizeDelta = {width, 0};
    bar_->raycastTarget = false;
    PlaceBar();
}

void ScrollList::PlaceBar() {
    if (bar_ == nullptr) return;
    const float view = Size().y;
    const float whole = content_->Size().y;
    bar_->SetActive(view > 0 && whole > view);
    if (!bar_->activeSelf()) return;
    // The bar is to the list what the list is to the content.
    const float share = view / whole;
    // A list 400 high over content of 1000 has a share of 0.4 and a bar of 160; at the largest
    // offset, 600, the bar sits 240 down and ends at the list's bottom.
    bar_->sizeDelta.y = view * share;
    bar_->anchoredPosition = {0, -Offset() * share};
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
