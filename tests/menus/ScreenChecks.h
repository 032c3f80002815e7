// What every test that draws a menu screen to a picture checks alike: the picture saved for people
// to look at, a node's pixels, texts that fit their frames, and controls that do not overlap.
#pragma once

#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/Label.h"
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
