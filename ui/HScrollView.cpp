// Horizontal scroll views.
#include "ui/HScrollView.h"

#include <algorithm>

namespace torva {

// Shows a strip of content through a clipping viewport and lets a drag slide it sideways, with
// SetX holding every move within bounds.
HScrollView::HScrollView(Scene& scene, Node* parent, std::string name)
    : Image(scene, parent, std::move(name)) {
    raycastTarget = true;
    clipChildren = true;
    color = {1, 1, 1, 0};
    content_ = &Add<Node>("content");
    content_->SetAnchors({0, 0}, {0, 1});
    content_->pivot = {0, 0.5f};
    content_->sizeDelta = {0, 0};
}

float HScrollView::MinX() const {
    // A 300 wide viewport over 800 of content gives -500; content narrower than the viewport gives
    // 0, so it cannot move.
    return std::min(0.0f, Size().x - content_->Size().x);
}

void HScrollView::SetX(float x) {
    content_->anchoredPosition.x = std::clamp(x, MinX(), 0.0f);
}

void HScrollView::OnPointerDown(const PointerEvent&, Vec2 canvasPoint) {
    // The drag is measured from this starting point, so clamped moves do not add up to an offset.
    grabbedAt_ = canvasPoint.x;
    grabbedX_ = X();
}

void HScrollView::OnPointerDrag(const PointerEvent&, Vec2 canvasPoint) {
    SetX(grabbedX_ + (canvasPoint.x - grabbedAt_));
}

}  // namespace torva
