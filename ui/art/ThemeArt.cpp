// The themes' pictures.
#include "ui/art/ThemeArt.h"

#include <cmath>

#include "engine/sdl/ImageBuilder.h"
#include "ui/ThemeController.h"

namespace torva {

namespace {

// Draws the default themes' pictures in code and registers them under the names that
// ThemeController::Picture gives, which is how the theme records refer to them. DrawAll walks the
// themes and calls one helper per picture. Backgrounds have the theme colour painted in, while
// plates and arrows are left white or grey so that an element's colour can tint them.
Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

// A small repeatable grain from a pixel's coordinates, in [0, 1).
float Grain(int x, int y) {
    // Unsigned arithmetic wraps on overflow, so the large products are well defined and a pixel
    // gets the same grain on each run.
    unsigned h = static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    // Keeping 16 bits and dividing by 65536 gives at most 65535/65536, so the result never reaches
    // 1.
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65536.0f;
}

// The background of a theme: its colour, lighter in the middle, with the theme's texture: felt
// grain, fine diagonal lines, or wood rings.
bool DrawBackground(SdlPainter& painter, int theme, Color base) {
    constexpr int kW = 360;
    constexpr int kH = 640;
    ImageBuilder picture(painter, kW, kH);
    picture.Shade({0, 0, kW, kH}, [&](Vec2 at) {
        const float x = at.x;
        const float y = at.y;
        const float dx = (x - kW / 2.0f) / kW;
        const float dy = (y - kH / 2.0f) / kH;
        // The centre gets 0.12; at a corner dx and dy are both about 0.5, giving 0.12 - 0.35 * 0.5
        // = -0.055, slightly darker than the base colour.
        const float light = 0.12f - 0.35f * (dx * dx + dy * dy);
        float texture = 0;
        if (theme == 0) texture = (Grain(static_cast<int>(x), static_cast<int>(y)) - 0.5f) * 0.06f;
        // x + y is constant along a diagonal, so this lights a thin line each time the sum passes
        // a multiple of 12.
        if (theme == 1) texture = std::fmod(x + y, 12.0f) < 1.0f ? 0.04f : 0.0f;
        if (theme == 2) texture = 0.05f * std::sin(0.09f * x + 2.5f * std::sin(0.015f * y));
        const Color white{1, 1, 1, 1};
        const Color black{0, 0, 0, 1};
        const float shade = light + texture;
        // Mix needs a positive share, so a negative shade is flipped and blended towards black:
        // -0.055 becomes 5.5% black.
        return shade >= 0 ? Mix(base, white, shade) : Mix(base, black, -shade);
    });
    return picture.Register(ThemeController::Picture("bg", theme));
}

// A white rounded plate with a soft darker rim, tinted by its use; `tail` adds a speech tail.
bool DrawPlate(SdlPainter& painter, const std::string& name, int w, int h, float radius,
               bool tail) {
    ImageBuilder picture(painter, w, h);
    // The tail takes the lowest 18 pixels of the picture, so the chat plate, 118 high, has a body
    // that ends at 100.
    const float bottom = tail ? static_cast<float>(h) - 18 : static_cast<float>(h);
    Shape plate = Shape().RoundedRect({1, 1, static_cast<float>(w) - 2, bottom - 2}, radius);
    if (tail) {
        const float mid = static_cast<float>(w) / 2;
        // The tail starts 4 pixels above the body's bottom so the two shapes overlap and leave no
        // gap.
        plate.Polygon(
            {{mid - 16, bottom - 4}, {mid + 16, bottom - 4}, {mid, static_cast<float>(h) - 1}});
    }
    picture.Fill(plate, Color{0.82f, 0.82f, 0.82f, 1});
    // The white face is inset and its radius is 2 smaller, which leaves the grey beneath showing
    // as the rim. It stops above the tail, so the tail stays grey.
    Shape face = Shape().RoundedRect({3, 3, static_cast<float>(w) - 6, bottom - 8}, radius - 2);
    picture.Fill(face, Color::White());
    return picture.Register(name);
}

bool DrawArrow(SdlPainter& painter, int theme) {
    ImageBuilder picture(painter, 64, 64);
    picture.Fill(Shape().Polygon({{12, 20}, {52, 20}, {32, 46}}), Color::White());
    return picture.Register(ThemeController::Picture("arrow", theme));
}

}  // namespace

bool ThemeArt::DrawAll(SdlPainter& painter) {
    const std::vector<ThemeController::ThemeData> themes = ThemeController::DefaultThemes();
    bool ok = true;
    for (int theme = 0; theme < kThemes && theme < static_cast<int>(themes.size()); ++theme) {
        // Unlike &&, &= still evaluates the right side after a failure, so one refused picture
        // does not keep the rest from being drawn.
        ok &= DrawBackground(painter, theme, themes[static_cast<size_t>(theme)].bgcolor);
        const float round = theme == 1 ? 8.0f : 22.0f;  // the night theme is crisper
        ok &= DrawPlate(painter, ThemeController::Picture("subbg", theme), 256, 256, 28, false);
        ok &= DrawPlate(painter, ThemeController::Picture("button", theme), 320, 96, round, false);
        ok &=
            DrawPlate(painter, ThemeController::Picture("input", theme), 320, 80, round / 2, false);
        ok &= DrawPlate(painter, ThemeController::Picture("message", theme), 320, 72, round, false);
        ok &= DrawPlate(painter, ThemeController::Picture("word", theme), 200, 72, round, false);
        ok &= DrawPlate(painter, ThemeController::Picture("chat", theme), 320, 118, round, true);
        ok &= DrawArrow(painter, theme);
    }
    return ok;
}

}  // namespace torva
