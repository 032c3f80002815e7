// The headless painter: shapes, images with tint, fill and rotation, text with wrapping,
// alignment and colour runs, labels that shrink to their box, the text cache, clipping, tiny
// surfaces and PNG output.
#include <cstdio>
#include <filesystem>
#include <string>

#include <SDL_image.h>
#include <gtest/gtest.h>

#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/TempFolder.h"
#include "tests/support/DrawSupport.h"

namespace torva::test {
namespace {

// Draws on a headless painter and reads the result back, either single points through ReadPixel or
// counts of pixels in a captured frame. The fixture gives each of its tests a new 400 x 300
// painter cleared to black, so black means untouched; tests that look for dark ink clear to white
// first. Measuring is checked along with drawing, because wrapping, shrinking labels and colour
// runs depend on measured widths. The tests at the end do without the fixture: one makes painters
// of odd sizes, and the others look up font files.
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};

class PainterTest : public ::testing::Test {
protected:
    void SetUp() override {
        painter = MakePainter(400, 300);
        ASSERT_TRUE(painter);
        painter->Clear(Color::Black());
    }

    // The picture is plain white so that a tint shows up as exactly the tint's colour. A failed
    // assertion in here leaves only this helper, and the calling test runs on.
    void RegisterWhite(const std::string& name, int w, int h) {
        SurfacePtr white(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
        SDL_FillRect(white.get(), nullptr, 0xFFFFFFFFu);
        ASSERT_TRUE(painter->RegisterImage(name, *white));
    }

    // Judges by the red channel alone, so it counts black ink on white but would miss red ink.
    // Each call captures the frame anew and so sees the latest drawing.
    int DarkIn(const SDL_Rect& area) {
        const SurfacePtr shot = painter->Capture();
        return CountPixels(*shot, area, [](Color c) { return c.r < 0.5f; });
    }

    std::unique_ptr<SdlPainter> painter;
};

TEST_F(PainterTest, FillsPlainAndTurnedRectangles) {
    painter->FillRect({10, 10, 20, 20}, kRed, 0);
    // A 40 x 40 square turned 45 degrees about (100, 100) is a diamond of half-diagonal 28.
    painter->FillRect({80, 80, 40, 40}, kBlue, 45);
    painter->FillRect({200, 10, 20, 20}, {1, 1, 1, 0.5f}, 0);
    EXPECT_TRUE(Near(painter->ReadPixel(15, 15), kRed));
    EXPECT_TRUE(Near(painter->ReadPixel(35, 35), Color::Black()));
    // This point is 25 above the centre: inside the diamond, but above the unturned square, which
    // starts at y = 80. Only a turned fill reaches it.
    EXPECT_TRUE(Near(painter->ReadPixel(100, 75), kBlue));          // tip of the diamond
    // The point is 17 left of and 17 above the centre. The two add up to 34, more than 28, so it
    // lies outside the diamond.
    EXPECT_TRUE(Near(painter->ReadPixel(83, 83), Color::Black()));  // corner of the unturned square
    EXPECT_TRUE(Near(painter->ReadPixel(210, 20), {0.5f, 0.5f, 0.5f, 1}, 0.03f));
}

TEST_F(PainterTest, DrawsImagesTintedFilledAndTurned) {
    RegisterWhite("white", 64, 16);
    EXPECT_TRUE(painter->HasImage("white"));
    EXPECT_FALSE(painter->HasImage("missing"));
    EXPECT_EQ(painter->ImageSize("white").x, 64);
    // A fill of 0.5 keeps the left 50 of the 100 pixels, so x = 25 is painted and x = 75 is not.
    painter->DrawImage("white", {0, 0, 100, 20}, kRed, 0.5f, 0);
    EXPECT_TRUE(Near(painter->ReadPixel(25, 10), kRed));
    EXPECT_TRUE(Near(painter->ReadPixel(75, 10), Color::Black()));
    // The left half turned a quarter clockwise about the whole rectangle's centre (150, 110)
    // stands above the centre.
    painter->DrawImage("white", {100, 100, 100, 20}, Color::White(), 0.5f, 90);
    // The turned half covers y from 60 to 110. The point at y = 140 is where the other half would
    // be if the fill were ignored.
    EXPECT_TRUE(Near(painter->ReadPixel(150, 80), Color::White()));
    EXPECT_TRUE(Near(painter->ReadPixel(150, 140), Color::Black()));
    // Whole and turned a quarter: a standing bar, tinted, the same when drawn again (the
    // software renderer keeps the turned picture).
    for (int again = 0; again < 2; ++again) {
        // Turned about its centre (300, 160), the bar covers x 290 to 310 and y 110 to 210. The
        // first two probes lie 6 pixels inside its ends, and (270, 160) would be blue only if the
        // bar had not been turned.
        painter->DrawImage("white", {250, 150, 100, 20}, kBlue, 1, 90);
        EXPECT_TRUE(Near(painter->ReadPixel(300, 116), kBlue));
        EXPECT_TRUE(Near(painter->ReadPixel(300, 204), kBlue));
        EXPECT_TRUE(Near(painter->ReadPixel(270, 160), Color::Black()));
    }
    // A see-through tint on a picture drawn larger than itself looks the same the first time
    // (drawn directly) as later (from the copy with the tint baked in).
    for (int again = 0; again < 3; ++again) {
        // The black base has to be laid again each time. Otherwise the second half-green would
        // blend over the first and give 0.75 instead of 0.5.
        painter->FillRect({0, 230, 140, 60}, Color::Black(), 0);
        painter->DrawImage("white", {10, 240, 120, 40}, {0, 1, 0, 0.5f}, 1, 0);
        EXPECT_TRUE(Near(painter->ReadPixel(70, 260), {0, 0.5f, 0, 1}, 0.03f)) << again;
        EXPECT_TRUE(Near(painter->ReadPixel(5, 260), Color::Black())) << again;
    }
    // Drawn small, the image still covers its rectangle (a smaller copy is used).
    painter->DrawImage("white", {300, 0, 10, 3}, kBlue, 1, 0);
    EXPECT_TRUE(Near(painter->ReadPixel(305, 1), kBlue));
    // Drawing a picture that was never registered leaves the frame as it was.
    painter->DrawImage("missing", {0, 200, 50, 50}, kRed, 1, 0);
    EXPECT_TRUE(Near(painter->ReadPixel(25, 225), Color::Black()));
}

TEST_F(PainterTest, RendersRussianLettersAndSuitSigns) {
    // A character the font lacks renders as its "missing" box; every needed one must differ.
    const SurfacePtr missing = painter->RenderText("\uE000", 40, false, Color::Black(), 0);
    ASSERT_TRUE(missing);
    for (const char* text : {"Ж", "я", "♠", "♥", "♦", "♣", "♤", "♧"}) {
        for (const bool bold : {false, true}) {
            const SurfacePtr glyph = painter->RenderText(text, 40, bold, Color::Black(), 0);
            ASSERT_TRUE(glyph) << text;
            // A different size settles it already. Pixels are compared only when the sizes match,
            // so each x, y is valid in both surfaces.
            bool differs = glyph->w != missing->w || glyph->h != missing->h;
            for (int y = 0; !differs && y < glyph->h; ++y) {
                for (int x = 0; !differs && x < glyph->w; ++x) {
                    // Both are drawn in black, so the shape shows in the alpha and not in the
                    // colour.
                    differs = PixelOf(*glyph, x, y).a != PixelOf(*missing, x, y).a;
                }
            }
            EXPECT_TRUE(differs) << text << (bold ? " bold" : "");
        }
    }
    painter->Clear(Color::White());
    painter->DrawText("Козырь ♥", {0, 0, 400, 100}, {.size = 40});
    EXPECT_GT(DarkIn({0, 0, 400, 100}), 200);
}

TEST_F(PainterTest, AlignsTextInsideItsRectangle) {
    // Each case names an area that must hold ink and one that must hold none, so text drawn in the
    // wrong place fails on both counts.
    struct Case {
        HAlign h;
        VAlign v;
        SDL_Rect inked;
        SDL_Rect empty;
    };
    const Case cases[] = {
        {HAlign::Left, VAlign::Top, {0, 0, 200, 150}, {200, 150, 200, 150}},
        {HAlign::Right, VAlign::Bottom, {200, 150, 200, 150}, {0, 0, 200, 150}},
        {HAlign::Center, VAlign::Middle, {150, 120, 100, 60}, {0, 0, 100, 300}},
    };
    for (const Case& c : cases) {
        painter->Clear(Color::White());
        TextStyle style{.size = 30, .halign = c.h, .valign = c.v};
        painter->DrawText("Дама", {0, 0, 400, 300}, style);
        EXPECT_GT(DarkIn(c.inked), 50) << static_cast<int>(c.h);
        EXPECT_EQ(DarkIn(c.empty), 0) << static_cast<int>(c.h);
    }
}

TEST_F(PainterTest, WrapsAtTheRectangleWidth) {
    const Vec2 one = painter->MeasureText("туз", 20, false, 0);
    const Vec2 line = painter->MeasureText("туз туз туз туз", 20, false, 0);
    // At two and a half words wide a line takes two words and the space between them but not a
    // third, so four words make two lines.
    const Vec2 wrapped = painter->MeasureText("туз туз туз туз", 20, false, one.x * 2.5f);
    EXPECT_EQ(line.y, one.y);
    EXPECT_EQ(wrapped.y, one.y * 2);
    EXPECT_LE(wrapped.x, one.x * 2.5f);
    // A word longer than the line is cut between characters; a forced break is kept.
    const Vec2 cut = painter->MeasureText("ВВВВВВВВ", 20, false, 30);
    EXPECT_LE(cut.x, 30);
    EXPECT_GE(cut.y, one.y * 3);
    EXPECT_EQ(painter->MeasureText("a\nb", 20, false, 0).y, one.y * 2);
    // Empty text measures zero in height as well, not the height of one line.
    EXPECT_EQ(painter->MeasureText("", 20, false, 0), Vec2{});
    // Bold is wider.
    EXPECT_GT(painter->MeasureText("туз туз", 20, true, 0).x,
              painter->MeasureText("туз туз", 20, false, 0).x);
}

TEST_F(PainterTest, ALabelWithALeastSizeShrinksToStayOnOneLineInItsBox) {
    Scheduler scheduler;
    Scene scene(scheduler, {400, 300});
    scene.SetScreenSize({400, 300});
    // `shrinks` tells whether the drawn size falls below the 40 asked for, and `fits` whether the
    // text at the drawn size is within the width. They differ where the least size stops the
    // shrinking too early.
    struct Case {
        const char* text;
        float width;
        float least;
        bool shrinks;
        bool fits;
    };
    const Case cases[] = {
        {"Туз", 300, 20, false, true},              // fits as it is
        {"Монеты и помощь", 200, 10, true, true},   // smaller, on one line in its box
        {"Монеты и помощь", 60, 36, true, false},   // never below its least size
        {"Монеты и помощь", 200, 0, false, false},  // no least size: drawn as it is
    };
    for (const Case& c : cases) {
        Label& label = scene.Root().Add<Label>("label", c.text, 40);
        label.sizeDelta = {c.width, 60};
        label.minFontSize = c.least;
        const float size = label.DrawnSize(*painter);
        EXPECT_EQ(size < 40, c.shrinks) << c.text << " in " << c.width;
        // A label that shrinks may not go below its least size, and one that does not must keep at
        // least the full 40.
        EXPECT_GE(size, c.shrinks ? c.least : 40) << c.text << " in " << c.width;
        // Measured with no wrap width, so this is the length on a single line. In the third case
        // the text at 36 or more is still wider than 60 and is allowed to run over.
        EXPECT_EQ(painter->MeasureText(c.text, size, false, 0).x <= c.width, c.fits)
            << c.text << " in " << c.width;
        // Destroy is followed by ApplyRemovals so that the next case does not find this label
        // still in the scene.
        label.Destroy();
        scene.ApplyRemovals();
    }
}

TEST_F(PainterTest, ColourRunsDrawInTheirColourAndHiddenRunsKeepTheirRoom) {
    const std::string text = "<color=#FF0000FF>WWW</color><color=#00000000>WWW</color>WWW";
    // Equal sizes show that the tags take no room and that the wholly transparent run is as wide
    // as a visible one.
    EXPECT_EQ(painter->MeasureText(text, 30, false, 0),
              painter->MeasureText("WWWWWWWWW", 30, false, 0));
    const float third = painter->MeasureText("WWW", 30, false, 0).x;
    painter->Clear(Color::White());
    painter->DrawText(text, {0, 0, 400, 100}, {.size = 30, .halign = HAlign::Left});
    const SurfacePtr shot = painter->Capture();
    const int t = static_cast<int>(third);
    EXPECT_GT(CountPixels(*shot, {0, 0, t, 100}, IsRed), 50);
    // Three pixels are left off at each end of the middle third, so the edges of neighbouring
    // letters are not counted. Both red and black ink have low green, so either would be found
    // here.
    EXPECT_EQ(CountPixels(*shot, {t + 3, 0, t - 6, 100}, [](Color c) { return c.g < 0.9f; }), 0);
    EXPECT_GT(CountPixels(*shot, {2 * t, 0, t, 100}, IsDark), 50);
    // Malformed markup stays as text.
    EXPECT_GT(painter->MeasureText("<color=#XYZ>a", 30, false, 0).x,
              painter->MeasureText("a", 30, false, 0).x);
}

TEST_F(PainterTest, UnchangedTextIsRenderedOnce) {
    TextStyle style{.size = 24};
    painter->DrawText("Пас", {0, 0, 200, 50}, style);
    // Read after the first drawing, so that only further renders count against the test.
    const int renders = painter->RenderedTextCount();
    painter->DrawText("Пас", {100, 100, 200, 50}, style);  // moved: same block
    style.color.a = 0.3f;                                  // fading: same block
    painter->DrawText("Пас", {0, 0, 200, 50}, style);
    EXPECT_EQ(painter->RenderedTextCount(), renders);
    // Unlike a change of alpha, a change of the colour itself needs a new render, and exactly one.
    style.color = kRed;
    painter->DrawText("Пас", {0, 0, 200, 50}, style);
    EXPECT_EQ(painter->RenderedTextCount(), renders + 1);
    // The numbers are all different texts, 20 more than the cache may hold, so old entries have to
    // be dropped along the way.
    for (std::size_t i = 0; i < SdlPainter::kTextCacheLimit + 20; ++i) {
        painter->DrawText(std::to_string(i), {0, 0, 200, 50}, style);
    }
    EXPECT_LE(painter->CachedTextCount(), SdlPainter::kTextCacheLimit);
}

TEST_F(PainterTest, ClipsNestByIntersection) {
    painter->PushClip({0, 0, 100, 100});
    painter->PushClip({50, 50, 100, 100});
    painter->FillRect({0, 0, 400, 300}, kRed, 0);
    // The two clips share only 50 to 100 on each axis. (75, 75) lies in both, (25, 25) only in the
    // first and (120, 120) only in the second.
    EXPECT_TRUE(Near(painter->ReadPixel(75, 75), kRed));
    EXPECT_TRUE(Near(painter->ReadPixel(25, 25), Color::Black()));
    EXPECT_TRUE(Near(painter->ReadPixel(120, 120), Color::Black()));
    painter->PopClip();
    painter->FillRect({0, 0, 400, 300}, kBlue, 0);
    // With the inner clip gone the first one holds again, so (25, 25) can be painted while (120,
    // 120) is still out of reach.
    EXPECT_TRUE(Near(painter->ReadPixel(25, 25), kBlue));
    EXPECT_TRUE(Near(painter->ReadPixel(120, 120), Color::Black()));
    painter->PopClip();
    painter->PopClip();  // one too many does nothing
    painter->FillRect({0, 0, 400, 300}, kRed, 0);
    EXPECT_TRUE(Near(painter->ReadPixel(300, 250), kRed));
}

TEST_F(PainterTest, SavesWhatWasDrawnAsPng) {
    painter->FillRect({0, 0, 50, 50}, kRed, 0);
    TempFolder folder("torva-draw");
    const std::string path = (folder.path() / "shot.png").string();
    ASSERT_TRUE(painter->SavePng(path));
    SurfacePtr loaded(IMG_Load(path.c_str()));
    ASSERT_TRUE(loaded);
    // The loader picks the surface format from the file, so the picture is brought to ARGB8888
    // before its pixels are read.
    SurfacePtr argb(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    EXPECT_EQ(argb->w, 400);
    EXPECT_EQ(argb->h, 300);
    EXPECT_TRUE(Near(PixelOf(*argb, 10, 10), kRed));
    EXPECT_TRUE(Near(PixelOf(*argb, 100, 100), Color::Black()));
    // Missing folders are not created; saving reports failure instead.
    EXPECT_FALSE(painter->SavePng((folder.path() / "no" / "such" / "x.png").string()));
}

TEST(TinyPainterTest, DrawsOnTinyAndResizedSurfaces) {
    // The last pair asks for a width of zero and a negative height, and must still give a painter
    // of at least 1 x 1.
    for (const auto& [w, h] : {std::pair{1, 1}, std::pair{20, 30}, std::pair{0, -5}}) {
        auto painter = MakePainter(w, h);
        ASSERT_TRUE(painter);
        EXPECT_GE(painter->ScreenSize().x, 1);
        EXPECT_GE(painter->ScreenSize().y, 1);
        painter->Clear(Color::White());
        painter->FillRect({-10, -10, 100, 100}, kRed, 30);
        painter->DrawText("Длинная строка ♣ текста", {0, 0, 1, 1}, {.size = 30});
        // An empty box and a font size of zero must both be accepted.
        painter->DrawText("x", {0, 0, 0, 0}, {.size = 0});
        // A clip of negative size must be taken without harm, and popped like any other.
        painter->PushClip({5, 5, -3, -3});
        painter->FillRect({0, 0, 10, 10}, kBlue, 0);
        painter->PopClip();
        // Reading off the surface gives transparent black. A row of 100 is beyond the tallest
        // surface here, which is 30 high.
        EXPECT_EQ(painter->ReadPixel(-1, 0), (Color{0, 0, 0, 0}));
        EXPECT_EQ(painter->ReadPixel(0, 100), (Color{0, 0, 0, 0}));
        painter->Present();
        // Resizing to nothing is raised to 1 x 1 as well, and the painter can then grow again:
        // (63, 31) is the last pixel of the 64 x 32 surface.
        painter->Resize(0, 0);
        EXPECT_EQ(painter->ScreenSize(), (Vec2{1, 1}));
        painter->Resize(64, 32);
        EXPECT_EQ(painter->ScreenSize(), (Vec2{64, 32}));
        painter->Clear(kBlue);
        EXPECT_TRUE(Near(painter->ReadPixel(63, 31), kBlue));
    }
}

// Depends on the machine running the tests having the DejaVu fonts installed.
TEST(FontLocatorTest, FindsDejaVuWithBoldFace) {
    const FontSearch fonts = LocateFonts();
    ASSERT_TRUE(fonts.found) << fonts.message;
    EXPECT_NE(fonts.files.regular.find("DejaVuSans"), std::string::npos) << fonts.files.regular;
    EXPECT_NE(fonts.files.bold.find("Bold"), std::string::npos) << fonts.files.bold;
    EXPECT_TRUE(std::filesystem::is_regular_file(fonts.files.regular));
    EXPECT_TRUE(std::filesystem::is_regular_file(fonts.files.bold));
    EXPECT_TRUE(fonts.message.empty());
}

TEST(FontLocatorTest, NamesThePackageWhenNoFontFits) {
    TempFolder folder("torva-fonts");
    const std::filesystem::path config = folder.path() / "fonts.conf";
    {
        // The configuration names a single font folder that does not exist, so the search comes up
        // empty whatever the machine has installed. The file is closed before the search reads it.
        std::FILE* file = std::fopen(config.c_str(), "w");
        ASSERT_TRUE(file);
        std::fprintf(file,
                     "<?xml version=\"1.0\"?><fontconfig><dir>%s/none</dir>"
                     "<cachedir>%s/cache</cachedir></fontconfig>\n",
                     folder.path().c_str(), folder.path().c_str());
        std::fclose(file);
    }
    const char* before = std::getenv("FONTCONFIG_FILE");
    // The text is copied because setenv may invalidate the pointer that getenv returned. Later,
    // `before` is used only to tell whether the variable was set.
    const std::string saved = before ? before : "";
    setenv("FONTCONFIG_FILE", config.c_str(), 1);
    const FontSearch fonts = LocateFonts();
    // The environment is put back before any expectation is checked, so later tests search with
    // the machine's own settings. A variable that was not set is removed, since an empty value is
    // not the same as none.
    if (before) {
        setenv("FONTCONFIG_FILE", saved.c_str(), 1);
    } else {
        unsetenv("FONTCONFIG_FILE");
    }
    EXPECT_FALSE(fonts.found);
    EXPECT_TRUE(fonts.files.regular.empty());
    EXPECT_NE(fonts.message.find("fonts-dejavu-core"), std::string::npos) << fonts.message;
}

}  // namespace
}  // namespace torva::test
