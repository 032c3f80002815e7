// The main menu and the setup panel drawn headless through SDL's dummy driver with the game's own
// pictures, saved for people to look at and checked at the places that must read well.
#include <vector>

#include <gtest/gtest.h>

#include "engine/Label.h"
#include "table/art/CardArt.h"
#include "tests/menus/MenuWorld.h"
#include "tests/menus/ScreenChecks.h"
#include "tests/support/DrawSupport.h"

namespace torva::test {
namespace {

class MainMenuScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        painter = MakePainter(720, 1280);
        ASSERT_TRUE(painter);
        ASSERT_TRUE(CardArt::DrawAll(*painter));
        world.scene.SetTextMeasure(painter.get());
        world.Start();
    }
    SurfacePtr Shoot(const std::string& file) { return test::Shoot(world.scene, *painter, file); }
    SDL_Rect PixelsOf(const Node& node) const { return test::PixelsOf(world.scene, node); }
    void ExpectFits(const Label& label) { test::ExpectFits(*painter, label); }

    std::unique_ptr<SdlPainter> painter;
    MenuWorld world{MenuWorld::RussianLocale};
};

bool IsCream(Color c) {
    return c.r > 0.9f && c.g > 0.85f && c.b > 0.6f && c.b < 0.85f;
}
bool IsGold(Color c) {
    return Near(c, {0.95f, 0.76f, 0.26f, 1}, 0.05f);
}

TEST_F(MainMenuScreenshotTest, TheMainMenuReadsWell) {
    SurfacePtr shot = Shoot("main-menu.png");
    ASSERT_TRUE(shot);
    MainMenuPanel& menu = world.mainMenu();
    EXPECT_GT(CountPixels(*shot, PixelsOf(menu.title()), IsCream), 2000) << "the title is drawn";
    // The chosen variant is gold, the other is not; each caption is drawn dark on its button.
    const auto& variants = menu.ToggleSelectGame().toggles();
    EXPECT_GT(CountPixels(*shot, PixelsOf(*variants[0]->button), IsGold), 10000);
    EXPECT_EQ(CountPixels(*shot, PixelsOf(*variants[1]->button), IsGold), 0);
    for (const Button* button : {variants[0]->button, variants[1]->button, &menu.ButSingle(),
                                 &menu.ButFriend(), &menu.ButNet()}) {
        EXPECT_GT(CountPixels(*shot, PixelsOf(*button), IsDark), 150) << button->name();
        EXPECT_GE(button->Size().y, 80) << button->name();
    }
    const auto& column = menu.title().parent()->children();
    std::vector<const Node*> shown;
    for (const auto& child : column) {
        if (child->name().rfind("logo", 0) != 0) shown.push_back(child.get());
    }
    ExpectApart(shown);
    // Every label fits, and the faces of the fan are drawn.
    for (const Label* label : {&menu.title(), &menu.netNote(), &menu.versionthis()}) {
        ExpectFits(*label);
        EXPECT_GE(label->fontSize, 32);
    }
    EXPECT_GT(CountPixels(*shot, {240, 300, 240, 200}, [](Color c) { return c.r > 0.95f; }), 5000);
}

TEST_F(MainMenuScreenshotTest, TheSetupPanelReadsWell) {
    world.Tap(world.mainMenu().ButFriend());
    ASSERT_TRUE(world.SetupShown());
    SurfacePtr shot = Shoot("setup-panel.png");
    ASSERT_TRUE(shot);
    MenuGameSettings& setup = world.setup();
    EXPECT_GT(CountPixels(*shot, PixelsOf(setup.title()), IsCream), 1500);
    EXPECT_GT(CountPixels(*shot, PixelsOf(setup.ButStart()), IsGold), 20000);
    for (const DropDown* drop :
         {&setup.DropSelectPlayers(), &setup.DropSelectRubber(), &setup.DropSelectTimer()}) {
        EXPECT_GT(CountPixels(*shot, PixelsOf(*drop), IsDark), 100) << drop->name();
        EXPECT_GE(drop->Size().y, 80);
    }
    ExpectApart({&setup.title(), &setup.DropSelectPlayers(), &setup.DropSelectRubber(),
                 &setup.DropSelectTimer(), &setup.ButStart(), &setup.ButBack()});
}

}  // namespace
}  // namespace torva::test
