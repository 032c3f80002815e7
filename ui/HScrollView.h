// A horizontal scroll view: a viewport that clips its content; dragging moves the content sideways
// within its bounds. The content is anchored to the viewport's left edge and its width is set by
// the caller.
#pragma once

#include <string>

#include "engine/Image.h"

namespace torva {

class HScrollView : public Image {
public:
    HScrollView(Scene& scene, Node* parent, std::string name);

    Node& content() { return *content_; }
    const Node& content() const { return *content_; }
    // The content's x: 0 shows its left edge, MinX() its right edge.
    float X() const { return content_->anchoredPosition.x; }
    float MinX() const;
    // Places the content at `x` within its bounds.
    void SetX(float x);

    void OnPointerDown(const PointerEvent& event, Vec2 canvasPoint) override;
    void OnPointerDrag(const PointerEvent& event, Vec2 canvasPoint) override;
    bool TakesDrag() const override { return true; }

private:
    Node* content_;
    float grabbedAt_ = 0;
    float grabbedX_ = 0;
};

}  // namespace torva
