// Image controls and where a node lies on the screen.
#include "engine/Image.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Painter.h"
#include "engine/Scene.h"

namespace torva {

// Turns a node's canvas transform into an unrotated pixel rectangle plus an angle, and paints
// pictures and plain fills from that pair. Draw and OpaqueArea both start from QuadOf and
// DrawColor, so the area reported as opaque follows what is painted. The angle's sign flips
// because the canvas has y up and the screen has y down.
ScreenQuad QuadOf(const Node& node) {
    const Affine m = node.WorldMatrix();
    const Vec2 size = node.Size();
    const Vec2 center = m.Apply({size.x / 2, size.y / 2});
    const float width = size.x * std::hypot(m.a, m.b);
    const float height = size.y * std::hypot(m.c, m.d);
    const float degrees = -std::atan2(m.b, m.a) * 180.0f / std::numbers::pi_v<float>;
    const Scene& scene = node.scene();
    const float k = scene.ScaleFactor();
    const Vec2 at = scene.CanvasToScreen(center);
    return {{at.x - width * k / 2, at.y - height * k / 2, width * k, height * k}, degrees};
}

std::optional<Rect> UprightInside(const ScreenQuad& quad, const Rect& part, float margin) {
    const Rect& r = quad.rect;
    const float radians = quad.rotation * std::numbers::pi_v<float> / 180.0f;
    const float cs = std::cos(radians);
    const float sn = std::sin(radians);
    // The part's centre, turned clockwise (y down) about the quad's centre.
    const float dx = (part.x + part.w / 2 - 0.5f) * r.w;
    const float dy = (part.y + part.h / 2 - 0.5f) * r.h;
    const Vec2 center = r.Center() + Vec2{dx * cs - dy * sn, dx * sn + dy * cs};
    // The part's half sizes, shrunk alike until the upright rectangle's corners stay inside.
    const float a = part.w * r.w / 2;
    const float b = part.h * r.h / 2;
    const float ac = std::fabs(cs);
    const float as = std::fabs(sn);
    // In the part's own axes the corners of an upright a by b box reach a*ac + b*as and a*as +
    // b*ac, which k must bring within a and b. For a whole 200 by 100 quad turned 90 degrees, k is
    // min(1, 100/50, 50/100) = 0.5, giving 100 by 50 before the margin.
    const float k = std::min({1.0f, a / (a * ac + b * as), b / (a * as + b * ac)});
    const float halfW = a * k - margin;
    const float halfH = b * k - margin;
    // Written as a negation so that a NaN size also gives none.
    if (!(halfW > 0 && halfH > 0)) return std::nullopt;
    return Rect{center.x - halfW, center.y - halfH, 2 * halfW, 2 * halfH};
}

Color DrawColor(const Node& node, Color color) {
    // GroupAlpha is the clamped product of alpha over the node and its ancestors, so one faded
    // parent dims its whole subtree.
    color.a *= node.GroupAlpha();
    return color;
}

Image::Image(Scene& scene, Node* parent, std::string name, std::string picture)
    : Node(scene, parent, std::move(name)), sprite(std::move(picture)) {}

void Image::Draw(Painter& painter) {
    const Color tint = DrawColor(*this, color);
    if (tint.a <= 0) return;
    const ScreenQuad quad = QuadOf(*this);
    const float fill = std::clamp(fillAmount, 0.0f, 1.0f);
    if (sprite.empty()) {
        Rect part = quad.rect;
        part.w *= fill;
        painter.FillRect(part, tint, quad.rotation);
    } else {
        painter.DrawImage(sprite, quad.rect, tint, fill, quad.rotation);
    }
}

std::optional<Rect> Image::OpaqueArea(const Painter& painter) const {
    // The painter's rounding and smoothing may soften a pixel or two at the edge.
    constexpr float kMargin = 2;
    if (DrawColor(*this, color).a < 1 || fillAmount < 1) return std::nullopt;
    const Rect part = sprite.empty() ? Rect{0, 0, 1, 1} : painter.OpaqueArea(sprite);
    if (part.w <= 0 || part.h <= 0) return std::nullopt;
    return UprightInside(QuadOf(*this), part, kMargin);
}

Panel::Panel(Scene& scene, Node* parent, std::string name, Color background)
    : Image(scene, parent, std::move(name)) {
    // The default background has alpha 0, so Draw returns before painting while raycastTarget
    // stays set.
    color = background;
    raycastTarget = true;
}

}  // namespace torva
