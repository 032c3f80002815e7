// A vertical scroll list: a viewport that clips its content; dragging moves the content within
// its bounds. An optional thin bar on its right edge shows which part of the content is in view.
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
    // Adds the bar; it is shown only while the content is taller than the list and follows every
    // ScrollTo, so call ScrollTo after the content's height changes.
    void AddBar(Color barColor, float width);
    Image* bar() const { return bar_; }

    void OnPointerDown(const PointerEvent& event, Vec2 canvasPoint) override;
    void OnPointerDrag(const PointerEvent& event, Vec2 canvasPoint) override;
    bool TakesDrag() const override { return true; }

private:
    void PlaceBar();

    Node* content_;
    Image* bar_ = nullptr;
    float grabbedAt_ = 0;
    float grabbedOffset_ = 0;
};

}  // namespace torva
