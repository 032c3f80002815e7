// The configuration panel and the names panel drawn headless in Russian and in English with the
// game's own pictures, saved for people to look at and checked where they must read well.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Label.h"
#include "table/art/CardArt.h"
#include "tests/menus/ConfigWorld.h"
#include "tests/menus/ScreenChecks.h"
#include "tests/support/DrawSupport.h"

namespace torva::test {
namespace {

// Runs each test once in Russian and once in English, through the parameter suite at the end.
// SetUp prepares a 720 x 1280 painter and the card art, starts the world and then switches its
// language. A test opens a panel, shoots it to a picture file named after the language, and checks
// the same screen in two ways: by the rectangles of its nodes and by counting pixels of certain
// colours inside them. The pixel checks need the picture from Shoot, so a missing one ends the
// test.
struct LanguageCase {
    int language;
    const char* file;
};

class ConfigScreenshotTest : public ::testing::TestWithParam<LanguageCase> {
protected:
    // The painter must exist before the card art is drawn and before the scene measures text with
    // it. The language is chosen last, on panels that have already started. A failed assertion
    // here keeps the test body from running.
    void SetUp() override {
        painter = MakePainter(720, 1280);
        ASSERT_TRUE(painter);
        ASSERT_TRUE(CardArt::DrawAll(*painter));
        world.scene.SetTextMeasure(painter.get());
        world.Start();
        world.panels->AskSelectLang(GetParam().language);
    }
    SurfacePtr Shoot(const std::string& file) { return test::Shoot(world.scene, *painter, file); }
    SDL_Rect PixelsOf(const Node& node) const { return test::PixelsOf(world.scene, node); }
    void ExpectFits(const Label& label) { test::ExpectFits(*painter, label); }
    // Every node lies inside the 720 x 1280 canvas.
    static void ExpectOnCanvas(const Node& node) {
        // The right and bottom edges get half a pixel of slack for rounding: a node at x 600 with
        // width 120.4 passes, one with width 121 fails. The left and top edges get none.
        const Rect r = node.WorldBounds();
        EXPECT_GE(r.x, 0) << node.name();
        EXPECT_GE(r.y, 0) << node.name();
        EXPECT_LE(r.x + r.w, 720.5f) << node.name();
        EXPECT_LE(r.y + r.h, 1280.5f) << node.name();
    }

    // Declared before the world, so it is destroyed after it: the scene holds a plain pointer to
    // this painter for measuring text.
    std::unique_ptr<SdlPainter> painter;
    ConfigWorld world;
};

TEST_P(ConfigScreenshotTest, TheConfigurationPanelReadsWell) {
    world.panels->ActionShowConfig();
    ConfigPanel& panel = world.config();
    SurfacePtr shot = Shoot(std::string("config-panel-") + GetParam().file + ".png");
    ASSERT_TRUE(shot);
    std::vector<const Node*> controls = {
        &panel.title(),       &panel.ButBack(),  &panel.shirtCaption(), &panel.faceCaption(),
        &panel.ButLanguage(), &panel.ButNames(), &panel.ButDropDict()};
    for (CheckBox* box :
         {&panel.togglesfx(), &panel.togglemusic(), &panel.togglevibro(), &panel.ToggleRobotInTop(),
          &panel.ToggleMyTurnFX(), &panel.ToggleMarkCards()}) {
        controls.push_back(box);
        ExpectFits(box->label());
    }
    controls.push_back(&panel.speedCaption());
    ExpectFits(panel.speedCaption());
    for (int i = 0; i < 2; ++i) {
        Button& choice = panel.speedButton(i);
        controls.push_back(&choice);
        ExpectFits(choice.label());
        EXPECT_GT(CountPixels(*shot, PixelsOf(choice), IsDark), 150) << choice.name();
    }
    controls.push_back(&panel.selectedScrollShirt().node());
    controls.push_back(&panel.selectedScrollFace().node());
    ExpectApart(controls);
    for (const Node* node : controls) ExpectOnCanvas(*node);
    for (Button* button :
         {&panel.ButBack(), &panel.ButLanguage(), &panel.ButNames(), &panel.ButDropDict()}) {
        EXPECT_GE(button->Size().y, 80) << button->name();
        ExpectFits(button->label());
        EXPECT_GT(CountPixels(*shot, PixelsOf(*button), IsDark), 150) << button->name();
    }
    for (const Label* label : {&panel.title(), &panel.shirtCaption(), &panel.faceCaption()}) {
        ExpectFits(*label);
    }
    // The card backs are drawn in their picker, the chosen one inside the gold marker.
    const SelectedScroll& shirts = panel.selectedScrollShirt();
    for (int i = 0; i < shirts.Count(); ++i) {
        EXPECT_GT(CountPixels(*shot, PixelsOf(*shirts.GetItem(i)), [](Color c) { return c.a > 0; }),
                  5000);
    }
    EXPECT_GT(CountPixels(*shot, PixelsOf(*shirts.Checker),
                          [](Color c) {
                              return Near(c, {0.95f, 0.76f, 0.26f, 1}, 0.05f);
                          }),
              300);
}

TEST_P(ConfigScreenshotTest, TheNamesPanelKeepsLongNamesInTheirRows) {
    // Both names are set before the panel opens. Indexing adds no entry, so the default list must
    // already hold at least three names.
    ConfigSystem& config = world.core().configSystem;
    config.playernames[1] = "Константин Константинопольский-Длинноимённый";
    // Sixty wide letters without a space leave no place to break the line, unlike the Russian name
    // above.
    config.playernames[2] = std::string(60, 'W');
    world.panels->ActionShowConfig();
    world.panels->ShowListPlayersName();
    SurfacePtr shot = Shoot(std::string("player-names-") + GetParam().file + ".png");
    ASSERT_TRUE(shot);
    PlayerNamePanel& names = world.names();
    ExpectFits(names.title());
    EXPECT_GE(names.ButBack().Size().y, 80);
    for (const auto& row : names.prefPlayerNamescorelist()) {
        ExpectFits(*row.SubText);
        ExpectApart({row.SubText, row.InputField});
        ExpectOnCanvas(*row.InputField);
    }
    // Nothing of the long names is drawn right of their fields.
    const Rect field = names.prefPlayerNamescorelist()[2].InputField->WorldBounds();
    // The row's button gives the height of the strip to search and its right end, so it must reach
    // further right than the field.
    const SDL_Rect beyond = PixelsOf(*names.prefPlayerNamescorelist()[2].button);
    // The sum is cut to a whole pixel and one is added, which skips the field's own edge. A field
    // ending at 500.5 gives 501, and with a button ending at 680 the strip is 179 pixels wide.
    const int right = static_cast<int>(world.scene.CanvasToScreen(field).x +
                                       world.scene.CanvasToScreen(field).w) +
                      1;
    EXPECT_EQ(CountPixels(*shot, {right, beyond.y, beyond.x + beyond.w - right, beyond.h}, IsDark),
              0);
}

// The file field names both the picture and the test case, so it must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Languages, ConfigScreenshotTest,
                         ::testing::Values(LanguageCase{Language::kRussian, "ru"},
                                           LanguageCase{Language::kEnglish, "en"}),
                         [](const auto& tc) { return std::string(tc.param.file); });

}  // namespace
}  // namespace torva::test
