// What every test that draws a menu screen to a picture checks alike: the picture saved for people
// to look at, a node's pixels, texts that fit their frames, and controls that do not overlap.
#pragma once

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Painter.h"
#include "engine/Scene.h"
#include "tests/support/DrawSupport.h"

namespace torva::test {

// Half a second of frames, then the screen drawn, saved under `file` and captured.
inline SurfacePtr Shoot(Scene& scene, SdlPainter& painter, const std::string& file) {
    for (int frame = 0; frame < 30; ++frame) scene.Frame(1.0f / 60);
    scene.Draw(painter, Color::Black());
    EXPECT_TRUE(painter.SavePng((ArtefactFolder() / file).string()));
    return painter.Capture();
}

// The node's rectangle on the picture, in pixels.
inline SDL_Rect PixelsOf(const Scene& scene, const Node& node) {
    const Rect r = scene.CanvasToScreen(node.WorldBounds());
    return {static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.w),
            static_cast<int>(r.h)};
}

// The label's text fits its frame (at its width when it wraps) in a readable size.
inline void ExpectFits(SdlPainter& painter, const Label& label) {
    const Vec2 size = painter.MeasureText(label.text, label.fontSize, label.bold,
                                          label.wrap ? label.Size().x : 0);
    EXPECT_LE(size.x, label.Size().x) << label.text;
    EXPECT_LE(size.y, label.Size().y * 1.05f) << label.text;
    EXPECT_GE(label.fontSize, 28) << label.text;
}

// Room kept free between a text and the edges of its box, in screen pixels.
inline constexpr float kTextPadding = 8;

// The node and its ancestors' names, "menus/PanelConfig/ButNames/label".
inline std::string PathOf(const Node& node) {
    std::string path = node.name();
    for (const Node* up = node.parent(); up != nullptr && up->parent() != nullptr;
         up = up->parent()) {
        path = up->name() + "/" + path;
    }
    return path;
}

// What is wrong with the label's text as it is drawn now, in pixels: wider or taller than its box
// (a wrapped text only taller: its lines break at the box), or, on a button, closer to the
// button's edges than the padding. None when it fits.
inline std::optional<std::string> TextOverflow(Painter& painter, const Label& label) {
    const Rect box = QuadOf(label).rect;
    const float size = label.DrawnSize(painter);
    const Vec2 text = painter.MeasureText(label.text, size, label.bold, label.wrap ? box.w : 0);
    auto said = [](const std::string& what, float need, float room) {
        return "too " + what + ": " + std::to_string(static_cast<int>(std::ceil(need))) +
               " px in " + std::to_string(static_cast<int>(room)) + " px";
    };
    constexpr float kRounding = 1;
    if (text.x > box.w + kRounding) return said("wide", text.x, box.w);
    if (text.y > box.h + kRounding) return said("tall", text.y, box.h);
    const auto* button = dynamic_cast<const Button*>(label.parent());
    if (button == nullptr) return std::nullopt;
    const Rect face = QuadOf(*button).rect;
    const Vec2 at = AlignBlock(box, text.x, text.y, label.halign, label.valign);
    if (at.x < face.x + kTextPadding || at.x + text.x > face.x + face.w - kTextPadding)
        return said("wide for its button", text.x, face.w - 2 * kTextPadding);
    if (at.y < face.y + kTextPadding || at.y + text.y > face.y + face.h - kTextPadding)
        return said("tall for its button", text.y, face.h - 2 * kTextPadding);
    return std::nullopt;
}

// Every label drawn under `root` (shown, with a text and not transparent) fits as TextOverflow
// asks; a failure names the screen, the label and its text.
inline void ExpectTextsFit(Painter& painter, const Node& root, const std::string& screen) {
    std::vector<const Node*> open{&root};
    int labels = 0;
    while (!open.empty()) {
        const Node* node = open.back();
        open.pop_back();
        if (!node->activeInHierarchy()) continue;
        for (const auto& child : node->children()) open.push_back(child.get());
        const auto* label = dynamic_cast<const Label*>(node);
        if (label == nullptr || label->text.empty() || DrawColor(*label, label->color).a <= 0)
            continue;
        ++labels;
        if (const auto fault = TextOverflow(painter, *label)) {
            ADD_FAILURE() << screen << ": " << PathOf(*label) << " \"" << label->text << "\" is "
                          << *fault;
        }
    }
    EXPECT_GT(labels, 0) << screen << " shows no text";
}

// No two of the nodes cover the same place.
inline void ExpectApart(const std::vector<const Node*>& nodes) {
    for (size_t i = 0; i < nodes.size(); ++i) {
        for (size_t j = i + 1; j < nodes.size(); ++j) {
            const Rect a = nodes[i]->WorldBounds();
            const Rect b = nodes[j]->WorldBounds();
            const bool overlap =
                a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
            EXPECT_FALSE(overlap) << nodes[i]->name() << " and " << nodes[j]->name();
        }
    }
}

}  // namespace torva::test
