// Shared by the drawing tests: a headless painter with the system's fonts, and pixel helpers.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "engine/sdl/FontLocator.h"
#include "engine/sdl/SdlPainter.h"

namespace torva::test {

inline std::unique_ptr<SdlPainter> MakePainter(int width, int height) {
    // SDL reads these variables when it starts its subsystems, so they are set before the painter
    // is made. The last argument replaces a value already in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const FontSearch fonts = LocateFonts();
    EXPECT_TRUE(fonts.found) << fonts.message;
    PainterResult result = SdlPainter::Headless(width, height, fonts.files);
    // A function that returns a value cannot use ASSERT_TRUE, so a failure is recorded and a null
    // painter still reaches the caller.
    EXPECT_TRUE(result.painter) << result.error;
    return std::move(result.painter);
}

inline Color PixelOf(const SDL_Surface& surface, int x, int y) {
    // The pitch counts bytes, so the row is found through a byte pointer before it is read as
    // 32-bit pixels. The point must lie inside the surface; nothing here checks it.
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface.pixels) +
                                                      y * surface.pitch);
    const Uint32 p = row[x];
    auto channel = [&](int shift) { return static_cast<float>((p >> shift) & 0xFF) / 255.0f; };
    // Expects alpha in the top byte, then red, green and blue: 0xFF3366CC gives red 0.2, green
    // 0.4, blue 0.8 and alpha 1.
    return {channel(16), channel(8), channel(0), channel(24)};
}

inline bool IsRed(Color c) {
    return c.r > 0.6f && c.g < 0.3f && c.b < 0.3f;
}
inline bool IsDark(Color c) {
    return c.r < 0.3f && c.g < 0.3f && c.b < 0.3f;
}
// Alpha is not compared. The default tolerance allows about 10 steps of 255 in each channel.
inline bool Near(Color a, Color b, float tolerance = 0.04f) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// Pixels of the area that satisfy `test`.
template <typename F>
int CountPixels(const SDL_Surface& surface, const SDL_Rect& area, F&& test) {
    int count = 0;
    // The bounds are clipped to the surface: an area with x = -5 and w = 10 covers columns 0 to 4,
    // and one wholly outside counts 0.
    for (int y = std::max(0, area.y); y < std::min(surface.h, area.y + area.h); ++y) {
        for (int x = std::max(0, area.x); x < std::min(surface.w, area.x + area.w); ++x) {
            if (test(PixelOf(surface, x, y))) ++count;
        }
    }
    return count;
}

inline std::filesystem::path ArtefactFolder() {
    const char* overridden = std::getenv("TORVA_ARTEFACTS");
    std::filesystem::path folder = overridden && *overridden ? overridden : TORVA_ARTEFACT_DIR;
    // The error_code form does not throw; a folder that could not be made shows only when a test
    // writes into it.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return folder;
}

}  // namespace torva::test
