// What the scene graph draws with: rectangles, named images and text, in screen pixels. The SDL
// painter fills it with a window or, headless, with an offscreen surface.
#pragma once

#include <string>
#include <string_view>

#include "engine/Geometry.h"

namespace torva {

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

struct TextStyle {
    float size = 28;  // pixel height of the font
    bool bold = false;
    Color color = Color::Black();
    HAlign halign = HAlign::Center;
    VAlign valign = VAlign::Middle;
    bool wrap = true;  // break lines at the rectangle's width
};

// Where a block of `w` x `h` pixels lies inside `rect` under the style's alignment.
inline Vec2 AlignBlock(const Rect& rect, float w, float h, HAlign halign, VAlign valign) {
    const float x = halign == HAlign::Left     ? rect.x
                    : halign == HAlign::Center ? rect.x + (rect.w - w) / 2
                                               : rect.x + rect.w - w;
    const float y = valign == VAlign::Top      ? rect.y
                    : valign == VAlign::Middle ? rect.y + (rect.h - h) / 2
                                               : rect.y + rect.h - h;
    return {x, y};
}

class Painter {
public:
    virtual ~Painter() = default;

    // The drawing surface in pixels.
    virtual Vec2 ScreenSize() const = 0;
    virtual void Clear(Color color) = 0;
    // A rectangle turned by `rotation` degrees (clockwise) about its centre.
    virtual void FillRect(const Rect& rect, Color color, float rotation) = 0;
    // A named image stretched over the rectangle, multiplied by `tint`; `fill` (0 ... 1) shows
    // only that fraction of it from the left, for fill bars and timer rings. Unknown names draw
    // nothing.
    virtual void DrawImage(std::string_view image, const Rect& rect, Color tint, float fill,
                           float rotation) = 0;
    virtual bool HasImage(std::string_view image) const = 0;
    // The part of a named image that is fully opaque wherever it is drawn untinted in alpha, as
    // fractions of its width and height; empty when it has none or is unknown.
    virtual Rect OpaqueArea(std::string_view image) const {
        (void)image;
        return {};
    }
    // Screen pixels that an opaque drawing later in this frame paints over: until the next call,
    // clearing, image and rectangle drawing may leave them out. An empty rectangle leaves
    // nothing out.
    virtual void SetHidden(const Rect& area) { (void)area; }
    // UTF-8 text inside the rectangle. The text may hold <color=#RRGGBBAA>...</color> runs; a run
    // whose alpha is 0 takes its room but draws nothing.
    virtual void DrawText(std::string_view text, const Rect& rect, const TextStyle& style) = 0;
    // The size the text takes, wrapped at `wrapWidth` pixels when that is above 0.
    virtual Vec2 MeasureText(std::string_view text, float size, bool bold, float wrapWidth) = 0;
    // Limits drawing to a rectangle until the matching PopClip; clips nest by intersection.
    virtual void PushClip(const Rect& rect) { (void)rect; }
    virtual void PopClip() {}
    virtual void Present() = 0;
};

}  // namespace torva
