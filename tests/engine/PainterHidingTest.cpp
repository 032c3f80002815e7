// What the software painter may leave out: the opaque middle of a picture, drawing that leaves
// hidden pixels out without changing a pixel of the frame, and translucent fills (copied from
// plain-coloured pictures) that blend as ordinary fills do.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/DrawSupport.h"

namespace torva::test {
namespace {

// Checks that the painter's shortcuts do not show in the picture. Each kind of drawing is made
// twice over the same stripes, once with the painter told of a hidden area and once without, then
// that area is covered with opaque blue and the two frames are compared pixel by pixel. Equal
// frames would also come from a painter that skips nothing, so the count from LeftOutPixels shows
// that work was really saved. The other tests compare the opaque area found in made-up pictures
// with known rectangles, and translucent fills with the blend formula.
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};

// Builds a picture by asking `pixel` for the colour at each x, y. The value is packed as ARGB8888,
// with alpha in the top byte.
SurfacePtr Picture(int w, int h, const std::function<Uint32(int, int)>& pixel) {
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    for (int y = 0; y < h; ++y) {
        // The pitch is in bytes and may be more than w * 4, so the row's start is found on a byte
        // pointer before the cast to pixels.
        auto* row =
            reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < w; ++x) row[x] = pixel(x, y);
    }
    return surface;
}

// Compares exactly, with no tolerance, over the size of `a`, so `b` must be at least as large.
// `where` is set only at the first difference and is left alone when the pictures match.
bool SamePixels(const SDL_Surface& a, const SDL_Surface& b, std::string& where) {
    for (int y = 0; y < a.h; ++y) {
        for (int x = 0; x < a.w; ++x) {
            const Color p = PixelOf(a, x, y);
            const Color q = PixelOf(b, x, y);
            if (!(p == q)) {
                where = std::to_string(x) + ", " + std::to_string(y);
                return false;
            }
        }
    }
    return true;
}

class PainterHidingTest : public ::testing::Test {
protected:
    void SetUp() override {
        painter = MakePainter(320, 240);
        ASSERT_TRUE(painter);
        // Colour and alpha that vary from pixel to pixel, so any blending shows.
        const SurfacePtr noise = Picture(64, 48, [](int x, int y) {
            // Alpha runs from 40 to 255, so no pixel is wholly transparent; at (1, 0) it is 47.
            // Red reaches at most 252 and green 235, so neither spills into the next byte.
            const Uint32 a = 40 + static_cast<Uint32>((x * 7 + y * 13) % 216);
            return a << 24 | static_cast<Uint32>(x * 4) << 16 | static_cast<Uint32>(y * 5) << 8 |
                   0x80u;
        });
        ASSERT_TRUE(painter->RegisterImage("noise", *noise));
    }

    // A striped background, so that what is drawn over it blends with something.
    void Background() {
        painter->Clear({0.3f, 0.3f, 0.3f, 1});
        for (int i = 0; i < 16; ++i) {
            painter->FillRect({static_cast<float>(i * 20), 0, 10, 240}, {0.8f, 0.6f, 0.1f, 1}, 0);
        }
    }

    // The frame drawn by `draw` with `hidden` covered by an opaque fill afterwards, telling the
    // painter about it or not.
    SurfacePtr Frame(const std::function<void()>& draw, const Rect& hidden, bool tell) {
        Background();
        // Set only after the background is down, so both frames start from the same complete
        // stripes.
        if (tell) painter->SetHidden(hidden);
        draw();
        // The hidden area must be emptied before the cover is drawn. Otherwise the painter could
        // leave out the cover itself, and the two frames would differ inside it.
        painter->SetHidden({});
        painter->FillRect(hidden, kBlue, 0);
        return painter->Capture();
    }

    std::unique_ptr<SdlPainter> painter;
};

TEST_F(PainterHidingTest, TheOpaqueAreaIsTheOpaqueMiddleOneInsideItsEdge) {
    struct Case {
        std::string name;
        int w, h;
        std::function<Uint32(int, int)> pixel;
        Rect want;  // in pixels of the picture
    };
    // The inner function captures by copy because it is called after this one has returned. With
    // an edge of 0 each pixel is opaque and `outside` is never used.
    const auto framed = [](int w, int h, int edge, Uint32 outside) {
        return [=](int x, int y) {
            const bool in = x >= edge && y >= edge && x < w - edge && y < h - edge;
            return in ? 0xFF204060u : outside;
        };
    };
    // Leaves two opaque candidates in the 60 x 40 picture: the full-height one is 40 x 40 = 1600
    // pixels, the full-width one 60 x 20 = 1200. The taller wins, and one pixel off each side
    // gives {11, 1, 38, 38}.
    const auto cutCorners = [](int x, int y) {
        const bool corner = (x < 10 || x >= 50) && (y < 10 || y >= 30);
        return corner ? 0u : 0xFFFFFFFFu;
    };
    // The hole covers the centre, so the answer is an empty rectangle even though the band around
    // it is opaque.
    const auto ring = [](int x, int y) {
        return x > 10 && x < 30 && y > 10 && y < 30 ? 0u : 0xFFFFFFFFu;
    };
    const std::vector<Case> cases = {
        {"opaque", 40, 60, framed(40, 60, 0, 0), {1, 1, 38, 58}},
        {"transparent edge", 50, 50, framed(50, 50, 5, 0), {6, 6, 38, 38}},
        {"half-transparent edge", 50, 50, framed(50, 50, 5, 0x80FFFFFFu), {6, 6, 38, 38}},
        {"cut corners", 60, 40, cutCorners, {11, 1, 38, 38}},  // tall holds more than wide
        {"transparent middle", 40, 40, ring, {}},
    };
    for (const Case& c : cases) {
        const SurfacePtr picture = Picture(c.w, c.h, c.pixel);
        ASSERT_TRUE(painter->RegisterImage(c.name, *picture));
        // The area comes back as fractions of the picture's size, hence the scaling below: an x of
        // 1/40 in a picture 40 wide is pixel 1.
        const Rect got = painter->OpaqueArea(c.name);
        const float w = static_cast<float>(c.w);
        const float h = static_cast<float>(c.h);
        EXPECT_NEAR(got.x * w, c.want.x, 1e-3) << c.name;
        EXPECT_NEAR(got.y * h, c.want.y, 1e-3) << c.name;
        EXPECT_NEAR(got.w * w, c.want.w, 1e-3) << c.name;
        EXPECT_NEAR(got.h * h, c.want.h, 1e-3) << c.name;
    }
    EXPECT_TRUE(painter->AliasImage("alias", "opaque"));
    // An alias reports the area of the picture it stands for, and an unknown name reports an empty
    // one.
    EXPECT_EQ(painter->OpaqueArea("alias"), painter->OpaqueArea("opaque"));
    EXPECT_EQ(painter->OpaqueArea("missing"), Rect{});
}

TEST_F(PainterHidingTest, HiddenPixelsAreLeftOutWithoutChangingTheFrame) {
    struct Case {
        std::string name;
        std::function<void()> draw;
        // When false, only the equality of the frames is checked; the count of left-out pixels is
        // not looked at.
        bool leavesOut;  // whether this kind of drawing leaves hidden parts out
    };
    SdlPainter& p = *painter;
    const std::vector<Case> cases = {
        {"clearing",
         [&] {
             p.Clear({0.5f, 0.2f, 0.7f, 1});
         },
         true},
        {"opaque fill",
         [&] {
             p.FillRect({20.4f, 30.7f, 150.5f, 100.2f}, kRed, 0);
         },
         true},
        {"translucent fill",
         [&] {
             p.FillRect({20.4f, 30.7f, 150.5f, 100.2f}, {0, 1, 0, 0.4f}, 0);
         },
         true},
        {"picture one to one",
         [&] {
             p.DrawImage("noise", {40.6f, 35.2f, 64, 48}, Color::White(), 1, 0);
         },
         true},
        {"tinted picture drawn larger",
         [&] {
             p.DrawImage("noise", {30, 30, 130, 97}, {1, 0.5f, 0.5f, 0.7f}, 1, 0);
         },
         true},
        {"turned picture",
         [&] {
             p.DrawImage("noise", {40, 40, 120, 90}, Color::White(), 1, 25);
         },
         true},
        {"part-filled picture",
         [&] {
             p.DrawImage("noise", {40, 40, 120, 90}, Color::White(), 0.6f, 0);
         },
         false},
        {"turned fill",
         [&] {
             p.FillRect({40, 40, 120, 90}, kRed, 30);
         },
         false},
    };
    // The fractional edges fall inside pixels, which catches a painter that leaves out a border
    // pixel the cover does not fully replace. The area also cuts through the one-to-one picture,
    // so part of that one must still be drawn.
    const Rect hidden{60.5f, 50.2f, 80, 50};
    for (const Case& c : cases) {
        // Drawn a few times first, so that both frames use the painter's kept copies.
        for (int warm = 0; warm < 3; ++warm) c.draw();
        const SurfacePtr plain = Frame(c.draw, hidden, false);
        // The count runs on over the painter's life, so it is read just before the frame that may
        // leave pixels out and only the growth is judged.
        const long long before = painter->LeftOutPixels();
        const SurfacePtr hiding = Frame(c.draw, hidden, true);
        std::string where;
        EXPECT_TRUE(SamePixels(*plain, *hiding, where)) << c.name << " differs at " << where;
        if (c.leavesOut) {
            EXPECT_GT(painter->LeftOutPixels(), before) << c.name;
        }
    }
    // Wholly hidden, a drawing is left out whole.
    const long long before = painter->LeftOutPixels();
    // Case 4 is the tinted picture drawn 130 x 97, which is 12610 pixels. With the whole screen
    // covered both frames are plain blue, so the count is what proves the drawing was skipped.
    const SurfacePtr plain = Frame(cases[4].draw, {0, 0, 320, 240}, false);
    const SurfacePtr hiding = Frame(cases[4].draw, {0, 0, 320, 240}, true);
    std::string where;
    EXPECT_TRUE(SamePixels(*plain, *hiding, where)) << where;
    EXPECT_GE(painter->LeftOutPixels() - before, 120 * 90);
}

TEST_F(PainterHidingTest, TranslucentFillsBlendAsFillsDoAnywhereOnTheScreen) {
    const Color below{0.2f, 0.4f, 0.6f, 1};
    // More colours than the painter keeps pictures for at once, some partly off the screen.
    for (int i = 0; i < 24; ++i) {
        // Red rises from 0 to 1 while green falls, so no two of the 24 colours are the same. Alpha
        // steps through 0.1, 0.3, 0.5, 0.7 and 0.9.
        const Color colour{static_cast<float>(i) / 23, 1 - static_cast<float>(i) / 23, 0.5f,
                           0.1f + 0.8f * static_cast<float>(i % 5) / 4};
        // By turns the rectangle runs past all four sides of the screen, runs past the right and
        // bottom sides, or lies wholly inside with a width that changes each time.
        const Rect rect = i % 3 == 0   ? Rect{-50, -30, 500, 400}
                          : i % 3 == 1 ? Rect{200, 150, 300, 300}
                                       : Rect{10, 10, 30 + static_cast<float>(i), 20};
        painter->Clear(below);
        painter->FillRect(rect, colour, 0);
        const float a = colour.a;
        // For i = 0 alpha is 0.1, so red is 0 * 0.1 + 0.2 * 0.9 = 0.18 and green is 1 * 0.1 + 0.4
        // * 0.9 = 0.46. The tolerance of 0.012 is about three steps of an 8-bit channel.
        const Color want{colour.r * a + below.r * (1 - a), colour.g * a + below.g * (1 - a),
                         colour.b * a + below.b * (1 - a), 1};
        // Probes five pixels inside the visible corner; a rectangle starting at -50 is read at 5.
        const int x = static_cast<int>(std::max(rect.x, 0.0f)) + 5;
        const int y = static_cast<int>(std::max(rect.y, 0.0f)) + 5;
        EXPECT_TRUE(Near(painter->ReadPixel(x, y), want, 0.012f)) << i;
        // A rectangle that starts off the screen has no pixel beyond its corner to read.
        if (rect.x > 0) {
            const Color corner =
                painter->ReadPixel(static_cast<int>(rect.x) - 1, static_cast<int>(rect.y) - 1);
            EXPECT_TRUE(Near(corner, below)) << "nothing beyond its corner " << i;
        }
    }
    // A clip holds for them as for every drawing.
    painter->Clear(below);
    painter->PushClip({0, 0, 100, 100});
    painter->FillRect({0, 0, 320, 240}, {1, 1, 1, 0.5f}, 0);
    painter->PopClip();
    // Half white over the background gives 0.5 + 0.2 / 2 = 0.6 for red, and 0.7 and 0.8 for the
    // others.
    EXPECT_TRUE(Near(painter->ReadPixel(50, 50), {0.6f, 0.7f, 0.8f, 1}, 0.012f));
    EXPECT_TRUE(Near(painter->ReadPixel(150, 150), below));
}

}  // namespace
}  // namespace torva::test
