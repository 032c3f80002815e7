// Pictures stretched, turned and tinted by our own code: whole turns move every pixel where it
// belongs, soft edges keep their colour, tints multiply, and the painter draws a picture on the
// move exactly as it later draws it from its kept copy.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/sdl/TurnedPicture.h"
#include "tests/support/DrawSupport.h"

namespace torva::test {
namespace {

Uint32 Noise(int x, int y) {
    const Uint32 a = 0xFF;
    return a << 24 | static_cast<Uint32>(x * 37 % 256) << 16 |
           static_cast<Uint32>(y * 59 % 256) << 8 | static_cast<Uint32>((x * y) % 256);
}

SurfacePtr NoisePicture(int w, int h) {
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    for (int y = 0; y < h; ++y) {
        auto* row =
            reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < w; ++x) row[x] = Noise(x, y);
    }
    return surface;
}

std::vector<Uint32> Turn(const SDL_Surface& source, int w, int h, float degrees, SDL_Color tint,
                         TurnedSize& size) {
    size = TurnedBounds(w, h, degrees);
    std::vector<Uint32> pixels(static_cast<size_t>(size.width * size.height), 0xDEADBEEFu);
    TurnPicture(source, w, h, degrees, tint, pixels.data(), size.width * 4);
    return pixels;
}

int Channel(Uint32 p, int shift) {
    return static_cast<int>((p >> shift) & 0xFF);
}

bool Close(Uint32 a, Uint32 b) {
    for (const int shift : {0, 8, 16, 24}) {
        if (std::abs(Channel(a, shift) - Channel(b, shift)) > 2) return false;
    }
    return true;
}

TEST(TurnedPictureTest, WholeTurnsPutEveryPixelWhereItBelongs) {
    const SurfacePtr source = NoisePicture(30, 20);
    struct Case {
        float degrees;
        int width, height;                       // of the turned picture
        std::function<Vec2(int x, int y)> from;  // its pixel's source pixel
    };
    const std::vector<Case> cases = {
        {0, 32, 22,
         [](int x, int y) {
             return Vec2{float(x - 1), float(y - 1)};
         }},
        {90, 22, 32,
         [](int x, int y) {
             return Vec2{float(y - 1), float(20 - x)};
         }},
        {180, 32, 22,
         [](int x, int y) {
             return Vec2{float(30 - x), float(20 - y)};
         }},
        {270, 22, 32,
         [](int x, int y) {
             return Vec2{float(30 - y), float(x - 1)};
         }},
    };
    for (const Case& c : cases) {
        TurnedSize size;
        const std::vector<Uint32> turned =
            Turn(*source, 30, 20, c.degrees, {255, 255, 255, 255}, size);
        ASSERT_EQ(size.width, c.width) << c.degrees;
        ASSERT_EQ(size.height, c.height) << c.degrees;
        int wrong = 0;
        for (int y = 0; y < size.height; ++y) {
            for (int x = 0; x < size.width; ++x) {
                const Vec2 at = c.from(x, y);
                const bool inside = at.x >= 0 && at.y >= 0 && at.x < 30 && at.y < 20;
                const Uint32 want = inside ? Noise(int(at.x), int(at.y)) : 0;
                const Uint32 got = turned[static_cast<size_t>(y * size.width + x)];
                // The outermost source pixels are half mixed with the clear edge around them.
                const bool rim = inside && (at.x == 0 || at.y == 0 || at.x == 29 || at.y == 19);
                if (!rim && !Close(got, want)) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0) << c.degrees << " degrees";
    }
}

TEST(TurnedPictureTest, SoftEdgesKeepTheirColourAndTintsMultiply) {
    // Opaque red beside clear black, drawn twice as wide: the two pixels between are red, a
    // quarter and three quarters clear, with no black mixed in.
    SurfacePtr source(SDL_CreateRGBSurfaceWithFormat(0, 2, 1, 32, SDL_PIXELFORMAT_ARGB8888));
    static_cast<Uint32*>(source->pixels)[0] = 0xFFFF0000u;
    static_cast<Uint32*>(source->pixels)[1] = 0x00000000u;
    TurnedSize size;
    std::vector<Uint32> turned = Turn(*source, 4, 1, 0, {255, 255, 255, 255}, size);
    ASSERT_EQ(size.width, 6);
    const Uint32 nearer = turned[static_cast<size_t>(size.width + 2)];
    const Uint32 farther = turned[static_cast<size_t>(size.width + 3)];
    for (const Uint32 p : {nearer, farther}) {
        EXPECT_EQ(Channel(p, 16), 255);
        EXPECT_EQ(Channel(p, 8), 0);
    }
    EXPECT_NEAR(Channel(nearer, 24), 191, 1);
    EXPECT_NEAR(Channel(farther, 24), 64, 1);
    turned = Turn(*source, 4, 1, 0, {128, 255, 255, 64}, size);
    const Uint32 tinted = turned[static_cast<size_t>(size.width + 2)];
    EXPECT_NEAR(Channel(tinted, 16), 128, 1);
    EXPECT_NEAR(Channel(tinted, 24), 48, 1);
    // Nothing is left of what the buffer held before.
    for (const Uint32 p : turned) EXPECT_NE(p, 0xDEADBEEFu);
}

TEST(TurnedPictureTest, OnlyTheNamedPartIsWrittenAndAsIfWhole) {
    const SurfacePtr source = NoisePicture(30, 20);
    for (const float degrees : {0.0f, 23.5f, -71.0f}) {
        TurnedSize size;
        const std::vector<Uint32> whole = Turn(*source, 45, 31, degrees, {200, 255, 90, 180}, size);
        // Cut at the left and the bottom (as by the screen's edge), with a hole in the middle.
        const TurnedPart part{{3, -4, size.width, size.height - 2},
                              {5, 7, size.width / 2, size.height / 3}};
        std::vector<Uint32> some(whole.size(), 0xDEADBEEFu);
        TurnPicture(*source, 45, 31, degrees, {200, 255, 90, 180}, some.data(), size.width * 4,
                    part);
        int wrong = 0;
        for (int y = 0; y < size.height; ++y) {
            for (int x = 0; x < size.width; ++x) {
                const SDL_Point p{x, y};
                const bool written =
                    SDL_PointInRect(&p, &part.within) && !SDL_PointInRect(&p, &part.skip);
                const size_t i = static_cast<size_t>(y * size.width + x);
                if (some[i] != (written ? whole[i] : 0xDEADBEEFu)) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0) << degrees << " degrees";
    }
}

TEST(TurnedPictureTest, APictureOnTheMoveLooksAsItsKeptCopyDoes) {
    auto painter = MakePainter(300, 300);
    ASSERT_TRUE(painter);
    const SurfacePtr noise = NoisePicture(64, 48);
    ASSERT_TRUE(painter->RegisterImage("noise", *noise));
    struct Case {
        Rect rect;
        Color tint;
        float rotation;
    };
    const std::vector<Case> cases = {
        {{40.3f, 50.6f, 150, 110}, Color::White(), 17},
        {{60, 60, 90, 70}, {0.2f, 0.6f, 1, 0.4f}, -33.5f},
        {{30, 30, 200, 150}, {1, 1, 1, 0.1f}, 0},  // larger, faint, not turned
    };
    for (const Case& c : cases) {
        // The first time it is turned for this frame only, then kept and drawn from the copy.
        std::vector<SurfacePtr> shots;
        for (int time = 0; time < 3; ++time) {
            painter->Clear({0.1f, 0.4f, 0.2f, 1});
            painter->DrawImage("noise", c.rect, c.tint, 1, c.rotation);
            shots.push_back(painter->Capture());
        }
        for (int time = 1; time < 3; ++time) {
            int differing = 0;
            for (int y = 0; y < 300; ++y) {
                for (int x = 0; x < 300; ++x) {
                    if (!(PixelOf(*shots[0], x, y) ==
                          PixelOf(*shots[static_cast<size_t>(time)], x, y))) {
                        ++differing;
                    }
                }
            }
            EXPECT_EQ(differing, 0) << c.rotation << " degrees, time " << time;
        }
        EXPECT_FALSE(Near(PixelOf(*shots[0], static_cast<int>(c.rect.Center().x),
                                  static_cast<int>(c.rect.Center().y)),
                          {0.1f, 0.4f, 0.2f, 1}, 0.01f))
            << "drawn at all";
    }
}

}  // namespace
}  // namespace torva::test
