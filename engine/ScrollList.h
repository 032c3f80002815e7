// A vertical scroll list: a viewport that clips its content; dragging moves the content within
// its bounds.
#pragma once

#include <string>

#include "engine/Image.h"

namespace torva {

class ScrollList : public Image {
public:
    ScrollList(Scene& scene, Node* parent, std::string name);

    // Items go into the content, laid out from its top; its height is set by the caller.
    Node& content() { return *content_; }
    // How far the content is scrolled, 0 at the top.
    float Offset() const { return content_->anchoredPosition.y; }
    void ScrollTo(float offset);
    float MaxOffset() const;

    void OnPointerDown(const PointerEvent& event, Vec2 canvasPoint) override;
    void OnPointerDrag(const PointerEvent& event, Vec2 canvasPoint) override;

private:
    Node* content_;
    float grabbedAt_ = 0;
    float grabbedOffset_ = 0;
};

}  // namespace torva
