// Shape rasterising by signed distance: one sample a pixel, coverage from the distance to the
// edge, which gives smooth edges at no supersampling cost.
#include "engine/sdl/ImageBuilder.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace torva {
namespace {

// Describes shapes as lists of parts with a distance formula each, and paints them into a 32-bit
// ARGB surface with straight alpha. Fill and Outline both go through Cover, which turns a shape's
// distance at a pixel centre into coverage and hands it to Blend. Text and pasted pictures reach
// Blend too, by way of BlendSurface, so clipping to the picture and mixing of colours happen in
// one place; Clear and CopyFrom overwrite instead. When the surface could not be made, drawing
// does nothing and Register returns false.
float Length(Vec2 v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}
float Dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}

// The pitch counts bytes and may exceed four times the width, so the row is found on a byte
// pointer before the cast. Coordinates are not checked here; callers do that first.
Uint32* PixelAt(SDL_Surface& surface, int x, int y) {
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface.pixels) + y * surface.pitch) + x;
}

// A rectangle of zero size still counts as a point, which lets PartBounds grow a polygon's box
// corner by corner.
Rect Union(const Rect& a, const Rect& b) {
    const float x0 = std::min(a.x, b.x);
    const float y0 = std::min(a.y, b.y);
    const float x1 = std::max(a.x + a.w, b.x + b.w);
    const float y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

Shape& Shape::Circle(Vec2 center, float radius) {
    parts_.push_back({Kind::Circle, center, {}, radius, {}, {}, {}});
    return *this;
}

Shape& Shape::Ellipse(Vec2 center, float rx, float ry) {
    // The smallest radius of 0.01 keeps the divisions by the radii in PartDistance finite.
    parts_.push_back(
        {Kind::Ellipse, center, {std::max(rx, 0.01f), std::max(ry, 0.01f)}, 0, {}, {}, {}});
    return *this;
}

Shape& Shape::Polygon(std::vector<Vec2> corners) {
    if (corners.size() < 3) return *this;
    Part part{Kind::Polygon, {}, {}, 0, std::move(corners), {}, {}};
    // The winding decides which side of each edge is outside.
    float area = 0;
    const std::size_t n = part.corners.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 p = part.corners[i];
        const Vec2 q = part.corners[(i + 1) % n];
        // Sums twice the signed area; its sign tells the direction in which the corners run.
        area += p.x * q.y - q.x * p.y;
    }
    const float sign = area > 0 ? 1.0f : -1.0f;
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 p = part.corners[i];
        const Vec2 q = part.corners[(i + 1) % n];
        const Vec2 edge = q - p;
        const float length = std::max(Length(edge), 1e-6f);
        // For corners (0,0), (4,0), (4,4) the sum is 16, so the sign is 1 and the first edge gets
        // the normal (0,-1), away from the triangle. The offset stored with it is the edge's own
        // position along that normal.
        const Vec2 normal{sign * edge.y / length, -sign * edge.x / length};
        part.normals.push_back(normal);
        part.offsets.push_back(Dot(normal, p));
    }
    parts_.push_back(std::move(part));
    return *this;
}

Shape& Shape::RoundedRect(const Rect& rect, float radius) {
    // A larger radius is cut to half the shorter side, where the rounded ends become half circles.
    radius = std::clamp(radius, 0.0f, std::min(rect.w, rect.h) / 2);
    parts_.push_back(
        {Kind::RoundedRect, rect.Center(), {rect.w / 2, rect.h / 2}, radius, {}, {}, {}});
    return *this;
}

Shape& Shape::Segment(Vec2 a, Vec2 b, float width) {
    parts_.push_back({Kind::Segment, a, b, width / 2, {}, {}, {}});
    return *this;
}

Shape& Shape::ClipTo(const Shape& clip) {
    // The clip is stored as a copy, so later changes to the original have no effect here. Several
    // clips add up: a point must lie inside all of them.
    clips_.push_back(clip);
    return *this;
}

float Shape::PartDistance(const Part& part, Vec2 p) {
    switch (part.kind) {
        case Kind::Circle:
            return Length(p - part.a) - part.r;
        case Kind::Ellipse: {
            // The implicit function over its gradient: close to the distance near the edge.
            const Vec2 d = p - part.a;
            const float u = d.x / part.b.x;
            const float v = d.y / part.b.y;
            // With radii 10 and 5, a point 11 to the right of the centre has f = 0.21 and a
            // gradient of 0.22, giving 0.95 where the true distance is 1.
            const float f = u * u + v * v - 1;
            const Vec2 grad{2 * u / part.b.x, 2 * v / part.b.y};
            const float g = Length(grad);
            // The gradient vanishes at the centre, so a plainly inside value stands in for the
            // division.
            return g > 1e-6f ? f / g : -std::min(part.b.x, part.b.y);
        }
        case Kind::Polygon: {
            // Inside, the nearest edge line gives the largest value. Beyond a corner this
            // understates the true distance, which the tile test in Cover can bear.
            float d = -std::numeric_limits<float>::max();
            for (std::size_t i = 0; i < part.normals.size(); ++i) {
                d = std::max(d, Dot(part.normals[i], p) - part.offsets[i]);
            }
            return d;
        }
        case Kind::RoundedRect: {
            // Measures from the centre of the corner arc, folded into one quadrant. For a 20 x 10
            // rectangle with radius 3, a point 12 right of the centre gives q = (5, -2) and a
            // distance of 5 - 3 = 2.
            const Vec2 q{std::fabs(p.x - part.a.x) - part.b.x + part.r,
                         std::fabs(p.y - part.a.y) - part.b.y + part.r};
            const Vec2 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
            return Length(outside) + std::min(std::max(q.x, q.y), 0.0f) - part.r;
        }
        case Kind::Segment: {
            const Vec2 ab = part.b - part.a;
            // The clamp holds the nearest point between the two ends, which rounds them. The lower
            // limit on the divisor lets a segment of no length act as a disc.
            const float t =
                std::clamp(Dot(p - part.a, ab) / std::max(Dot(ab, ab), 1e-6f), 0.0f, 1.0f);
            return Length(p - (part.a + ab * t)) - part.r;
        }
    }
    return std::numeric_limits<float>::max();
}

Rect Shape::PartBounds(const Part& part) {
    switch (part.kind) {
        case Kind::Circle:
            return {part.a.x - part.r, part.a.y - part.r, 2 * part.r, 2 * part.r};
        case Kind::Ellipse:
        case Kind::RoundedRect:
            return {part.a.x - part.b.x, part.a.y - part.b.y, 2 * part.b.x, 2 * part.b.y};
        case Kind::Polygon: {
            Rect r{part.corners[0].x, part.corners[0].y, 0, 0};
            for (const Vec2 c : part.corners) r = Union(r, {c.x, c.y, 0, 0});
            return r;
        }
        case Kind::Segment: {
            const float x0 = std::min(part.a.x, part.b.x) - part.r;
            const float y0 = std::min(part.a.y, part.b.y) - part.r;
            return {x0, y0, std::fabs(part.a.x - part.b.x) + 2 * part.r,
                    std::fabs(part.a.y - part.b.y) + 2 * part.r};
        }
    }
    return {};
}

float Shape::Distance(Vec2 p) const {
    float d = std::numeric_limits<float>::max();
    for (const Part& part : parts_) d = std::min(d, PartDistance(part, p));
    // The smaller distance joins parts and the larger one intersects with a clip. A shape without
    // parts stays at the largest float, outside everywhere.
    for (const Shape& clip : clips_) d = std::max(d, clip.Distance(p));
    return d;
}

bool Shape::DistanceIsBound() const {
    for (const Part& part : parts_) {
        if (part.kind == Kind::Ellipse) return false;
    }
    for (const Shape& clip : clips_) {
        if (!clip.DistanceIsBound()) return false;
    }
    return true;
}

Rect Shape::Bounds() const {
    if (parts_.empty()) return {};
    Rect r = PartBounds(parts_[0]);
    // Clips are left out, so the box may be larger than what gets painted; that costs time but
    // changes no pixel.
    for (const Part& part : parts_) r = Union(r, PartBounds(part));
    return {r.x - 1, r.y - 1, r.w + 2, r.h + 2};
}

ImageBuilder::ImageBuilder(SdlPainter& painter, int width, int height)
    : painter_(painter),
      surface_(SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, height), 32,
                                              SDL_PIXELFORMAT_ARGB8888)) {
    if (surface_) SDL_FillRect(surface_.get(), nullptr, 0);
}

int ImageBuilder::Width() const {
    return surface_ ? surface_->w : 0;
}
int ImageBuilder::Height() const {
    return surface_ ? surface_->h : 0;
}

void ImageBuilder::Clear(Color color) {
    if (!surface_) return;
    const SDL_Color c{static_cast<Uint8>(std::lround(std::clamp(color.r, 0.0f, 1.0f) * 255)),
                      static_cast<Uint8>(std::lround(std::clamp(color.g, 0.0f, 1.0f) * 255)),
                      static_cast<Uint8>(std::lround(std::clamp(color.b, 0.0f, 1.0f) * 255)),
                      static_cast<Uint8>(std::lround(std::clamp(color.a, 0.0f, 1.0f) * 255))};
    SDL_FillRect(surface_.get(), nullptr, SDL_MapRGBA(surface_->format, c.r, c.g, c.b, c.a));
}

void ImageBuilder::Blend(int x, int y, Color color, float coverage) {
    // Shapes and pasted pictures may hang over the border because pixels outside are dropped here.
    if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return;
    const float sa = std::clamp(color.a * coverage, 0.0f, 1.0f);
    if (sa <= 0) return;
    auto byte = [](float v) {
        return static_cast<Uint32>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
    };
    Uint32* pixel = PixelAt(*surface_, x, y);
    if (sa >= 1) {
        *pixel = (255u << 24) | (byte(color.r) << 16) | (byte(color.g) << 8) | byte(color.b);
        return;
    }
    const Uint32 old = *pixel;
    const float da = static_cast<float>(old >> 24) / 255.0f;
    const float oa = sa + da * (1 - sa);
    // Non-premultiplied "over": the destination counts by its own alpha.
    const float keep = da * (1 - sa) / oa;
    // Half-transparent red over an empty pixel gives oa = 0.5, take = 1 and keep = 0: the red
    // stays pure and only the alpha is half. The division is sound because sa is above zero here.
    const float take = sa / oa;
    auto mix = [&](float s, int shift) {
        const float d = static_cast<float>((old >> shift) & 0xFF) / 255.0f;
        return byte(s * take + d * keep) << shift;
    };
    *pixel = mix(color.r, 16) | mix(color.g, 8) | mix(color.b, 0) | (byte(oa) << 24);
}

Color ImageBuilder::Pixel(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return {0, 0, 0, 0};
    const Uint32 p = *PixelAt(*surface_, x, y);
    auto channel = [&](int shift) { return static_cast<float>((p >> shift) & 0xFF) / 255.0f; };
    return {channel(16), channel(8), channel(0), channel(24)};
}

void ImageBuilder::Fill(const Shape& shape, Color color) {
    if (shape.Empty()) return;
    Cover(shape.Bounds(), shape, -1, color);
}

void ImageBuilder::Outline(const Shape& shape, float width, Color color) {
    if (shape.Empty()) return;
    const Rect b = shape.Bounds();
    // The width must not be negative, since Cover takes a negative half width to mean filling.
    Cover({b.x - width, b.y - width, b.w + 2 * width, b.h + 2 * width}, shape, width / 2, color);
}

void ImageBuilder::Cover(const Rect& area, const Shape& shape, float halfWidth, Color color) {
    if (!surface_) return;
    const auto edgeDistance = [&](Vec2 p) {
        const float d = shape.Distance(p);
        // For an outline the distance is measured from the band: with a half width of 1.5, a point
        // 1 inside the edge gets 1 - 1.5 = -0.5 and is fully covered.
        return halfWidth < 0 ? d : std::fabs(d) - halfWidth;
    };
    const int x0 = std::max(0, static_cast<int>(area.x));
    const int y0 = std::max(0, static_cast<int>(area.y));
    // The far ends are exclusive and rounded up, so an area ending at 15.2 still includes pixel
    // 15.
    const int x1 = std::min(Width(), static_cast<int>(area.x + area.w + 0.999f));
    const int y1 = std::min(Height(), static_cast<int>(area.y + area.h + 0.999f));
    // Tiles of 8 x 8 pixels: a pixel centre lies within 3.5 * sqrt(2) of the tile's centre, so a
    // tile whose centre is further than that (plus the half pixel of the soft edge) from the
    // edge is wholly out or wholly in. Most pixels of a picture are decided eight by eight.
    constexpr int kTile = 8;
    constexpr float kReach = 3.5f * 1.41422f + 0.5f;
    const bool tiles = shape.DistanceIsBound();
    for (int ty = y0; ty < y1; ty += kTile) {
        for (int tx = x0; tx < x1; tx += kTile) {
            const int tx1 = std::min(x1, tx + kTile), ty1 = std::min(y1, ty + kTile);
            // Cut-off tiles at the right and bottom go pixel by pixel, because the centre at +4
            // and the reach fit only full ones.
            if (tiles && tx1 - tx == kTile && ty1 - ty == kTile) {
                const float d =
                    edgeDistance({static_cast<float>(tx) + 4, static_cast<float>(ty) + 4});
                // The reach is about 5.45. A tile centre that far out leaves its farthest pixel
                // centre, 4.95 away, at a distance of at least 0.5, where coverage is 0; the same
                // distance inward gives full coverage.
                if (d >= kReach) continue;
                if (d <= -kReach) {
                    for (int y = ty; y < ty1; ++y) {
                        for (int x = tx; x < tx1; ++x) Blend(x, y, color, 1.0f);
                    }
                    continue;
                }
            }
            for (int y = ty; y < ty1; ++y) {
                for (int x = tx; x < tx1; ++x) {
                    const float d =
                        edgeDistance({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
                    // Coverage falls from 1 to 0 across one pixel: a centre 0.25 inside the edge
                    // gets 0.75, one on the edge gets half.
                    Blend(x, y, color, std::clamp(0.5f - d, 0.0f, 1.0f));
                }
            }
        }
    }
}

void ImageBuilder::BlendSurface(const SDL_Surface& source, int x, int y, bool flipped) {
    for (int sy = 0; sy < source.h; ++sy) {
        // The pixels are read as ARGB8888 words without a look at the source's format, so callers
        // must pass that layout.
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(source.pixels) +
                                                          sy * source.pitch);
        for (int sx = 0; sx < source.w; ++sx) {
            const Uint32 p = row[sx];
            if ((p >> 24) == 0) continue;
            const Color c{static_cast<float>((p >> 16) & 0xFF) / 255.0f,
                          static_cast<float>((p >> 8) & 0xFF) / 255.0f,
                          static_cast<float>(p & 0xFF) / 255.0f,
                          static_cast<float>(p >> 24) / 255.0f};
            // Mirroring both axes makes the half turn: in a source 4 wide, column 0 lands at x +
            // 3.
            const int tx = flipped ? x + source.w - 1 - sx : x + sx;
            const int ty = flipped ? y + source.h - 1 - sy : y + sy;
            Blend(tx, ty, c, 1.0f);
        }
    }
}

void ImageBuilder::Text(std::string_view text, const Rect& rect, const TextStyle& style) {
    if (!surface_) return;
    SurfacePtr block = painter_.RenderText(text, style.size, style.bold, style.color,
                                           style.wrap ? rect.w : 0, style.halign);
    if (!block) return;
    const Vec2 corner = AlignBlock(rect, static_cast<float>(block->w), static_cast<float>(block->h),
                                   style.halign, style.valign);
    const float x = corner.x;
    const float y = corner.y;
    // The rectangle only places the block; text larger than it is cut at the picture's border, not
    // at the rectangle's.
    BlendSurface(*block, static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), false);
}

void ImageBuilder::Paste(const ImageBuilder& other, int x, int y, bool flipped) {
    if (surface_ && other.surface_) BlendSurface(*other.surface_, x, y, flipped);
}

void ImageBuilder::CopyFrom(const ImageBuilder& other) {
    if (!surface_ || !other.surface_) return;
    // Without blending the blit copies alpha along with the colours, so transparent pixels replace
    // what was here. The mode is set on the other picture's surface and remains there.
    SDL_SetSurfaceBlendMode(other.surface_.get(), SDL_BLENDMODE_NONE);
    SDL_BlitSurface(other.surface_.get(), nullptr, surface_.get(), nullptr);
}

bool ImageBuilder::Register(const std::string& name) const {
    return surface_ && painter_.RegisterImage(name, *surface_);
}

}  // namespace torva
