// A small drawing surface for making pictures in code at start: antialiased shapes (circles,
// ellipses, convex polygons, rounded rectangles, thick lines, their unions and outlines), text
// through the painter's fonts, then Register hands the picture to the painter by name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/Geometry.h"
#include "engine/sdl/SdlPainter.h"

namespace torva {

// A union of simple parts, optionally limited to the inside of a clip shape; measured by
// (approximate) signed distance in pixels, negative inside.
class Shape {
public:
    Shape& Circle(Vec2 center, float radius);
    Shape& Ellipse(Vec2 center, float rx, float ry);
    // Corners in order (either direction); the polygon must be convex.
    Shape& Polygon(std::vector<Vec2> corners);
    Shape& RoundedRect(const Rect& rect, float radius);
    // A line of the given width with round ends.
    Shape& Segment(Vec2 a, Vec2 b, float width);
    // Keeps only what also lies inside `clip`.
    Shape& ClipTo(const Shape& clip);

    float Distance(Vec2 p) const;
    // Whether Distance never overstates how far a point is from the edge (every part but the
    // ellipse, whose distance is only close near its edge), so whole tiles can be judged at once.
    bool DistanceIsBound() const;
    // Pixels that may be touched, with a pixel of margin for the soft edge.
    Rect Bounds() const;
    bool Empty() const { return parts_.empty(); }

private:
    enum class Kind { Circle, Ellipse, Polygon, RoundedRect, Segment };
    struct Part {
        Kind kind;
        Vec2 a;
        Vec2 b;
        float r = 0;
        std::vector<Vec2> corners;
        std::vector<Vec2> normals;  // outward, unit; one per edge
        std::vector<float> offsets;
    };
    static float PartDistance(const Part& part, Vec2 p);
    static Rect PartBounds(const Part& part);

    std::vector<Part> parts_;
    std::vector<Shape> clips_;
};

class ImageBuilder {
public:
    // A transparent picture of width x height (at least 1 x 1).
    ImageBuilder(SdlPainter& painter, int width, int height);

    int Width() const;
    int Height() const;
    bool Valid() const { return surface_ != nullptr; }

    void Clear(Color color);
    void Fill(const Shape& shape, Color color);
    // A line of `width` pixels centred on the shape's edge.
    void Outline(const Shape& shape, float width, Color color);
    // Per-pixel colour over a rectangle, blended over what is there (patterns).
    template <typename F>
    void Shade(const Rect& area, F&& colorAt);
    // Text through the painter's fonts, aligned inside the rectangle (wrapping at its width).
    void Text(std::string_view text, const Rect& rect, const TextStyle& style);
    // Replaces this picture with a copy of `other` (same size expected; the overlap is copied).
    void CopyFrom(const ImageBuilder& other);
    // Another picture laid over this one at (x, y), turned half round when `flipped`.
    void Paste(const ImageBuilder& other, int x, int y, bool flipped = false);
    // Blends a colour over one pixel; `coverage` scales its alpha.
    void Blend(int x, int y, Color color, float coverage);
    Color Pixel(int x, int y) const;

    // Hands a copy of the picture to the painter; DrawImage(name, ...) then draws it.
    bool Register(const std::string& name) const;
    const SDL_Surface* Surface() const { return surface_.get(); }

private:
    void BlendSurface(const SDL_Surface& source, int x, int y, bool flipped);
    // Covers a shape's area with `color`: the coverage of a pixel comes from its distance to the
    // edge (filled inside when `halfWidth` < 0, else a band of that half width on the edge).
    void Cover(const Rect& area, const Shape& shape, float halfWidth, Color color);
    SdlPainter& painter_;
    SurfacePtr surface_;
};

template <typename F>
void ImageBuilder::Shade(const Rect& area, F&& colorAt) {
    if (!surface_) return;
    const int x0 = std::max(0, static_cast<int>(area.x));
    const int y0 = std::max(0, static_cast<int>(area.y));
    const int x1 = std::min(Width(), static_cast<int>(area.x + area.w + 0.999f));
    const int y1 = std::min(Height(), static_cast<int>(area.y + area.h + 0.999f));
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            Blend(x, y, colorAt(Vec2{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f}),
                  1.0f);
        }
    }
}

}  // namespace torva
