// Image controls and where a node lies on the screen.
#include "engine/Image.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Painter.h"
#include "engine/Scene.h"

namespace torva {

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

Color DrawColor(const Node& node, Color color) {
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

Panel::Panel(Scene& scene, Node* parent, std::string name, Color background)
    : Image(scene, parent, std::move(name)) {
    color = background;
    raycastTarget = true;
}

}  // namespace torva
