// Text labels.
#include "engine/Label.h"

#include <algorithm>
#include <cmath>

#include "engine/Image.h"
#include "engine/Scene.h"

namespace torva {

// Measures and paints text in screen pixels, while the label's own sizes are in canvas units.
// PreferredHeight scales up by the screen factor to measure and back down for its result. Draw
// takes its font size from DrawnSize, which also counts ancestor scaling.
Label::Label(Scene& scene, Node* parent, std::string name, std::string caption, float size)
    : Node(scene, parent, std::move(name)), text(std::move(caption)), fontSize(size) {
    color = Color::Black();
}

float Label::PreferredHeight() const {
    const Scene& scene = this->scene();
    const float k = scene.ScaleFactor();
    if (Painter* painter = scene.TextMeasure()) {
        const float wrapWidth = wrap ? Size().x * k : 0;
        return painter->MeasureText(text, fontSize * k, bold, wrapWidth).y / k;
    }
    // No painter: about half an em a character, a line and a fifth a row.
    const float perLine = std::max(1.0f, Size().x / (fontSize * 0.5f));
    // At size 28 and width 280 a line holds 280 / 14 = 20, so 45 bytes take 3 lines and 3 * 28 *
    // 1.2 = 100.8 units; empty text still gets one line.
    const float lines = std::ceil(static_cast<float>(text.size()) / perLine);
    return std::max(1.0f, lines) * fontSize * 1.2f;
}

float Label::DrawnSize(Painter& painter) const {
    // The scale of every ancestor counts, so text grows with a panel that scales in.
    const Affine m = WorldMatrix();
    const float k = scene().ScaleFactor() * std::hypot(m.c, m.d);
    float size = fontSize * k;
    if (minFontSize <= 0 || minFontSize >= fontSize || text.empty()) return size;
    const float room = QuadOf(*this).rect.w;
    const float least = minFontSize * k;
    // Steps down a pixel at a time and stops exactly at the floor, where the text may still be too
    // wide.
    while (size > least && painter.MeasureText(text, size, bold, 0).x > room) {
        size = std::max(least, size - 1);
    }
    return size;
}

void Label::Draw(Painter& painter) {
    if (text.empty()) return;
    const Color ink = DrawColor(*this, color);
    if (ink.a <= 0) return;
    const ScreenQuad quad = QuadOf(*this);
    TextStyle style;
    style.size = DrawnSize(painter);
    style.bold = bold;
    style.color = ink;
    style.halign = halign;
    style.valign = valign;
    style.wrap = wrap;
    painter.DrawText(text, quad.rect, style);
}

}  // namespace torva
