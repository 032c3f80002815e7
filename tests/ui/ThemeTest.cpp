// The theme service on a headless scene and a real store: choices dress the registered elements,
// colours repeat in turn, every choice is stored and applied again by a new start, and a stored
// index beyond the themes gives the first one.
#include <vector>

#include <gtest/gtest.h>

#include "core/CoreController.h"
#include "engine/Image.h"
#include "engine/PreferenceStore.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "tests/support/TestWorld.h"
#include "ui/ThemeController.h"

namespace torva::test {
namespace {

class ThemeTest : public ::testing::Test {
protected:
    ThemeTest() {
        for (int i = 0; i < 5; ++i)
            images.push_back(&scene.Root().Add<Image>("i" + std::to_string(i)));
    }

    // A theme service over the images: the first is a background, the next three buttons, the
    // last the action button.
    ThemeController Make() {
        ThemeController theme(world.core(), ThemeController::DefaultThemes());
        theme.bgimage.push_back(images[0]->Ref());
        for (int i = 1; i <= 3; ++i) theme.buttons.push_back(images[static_cast<size_t>(i)]->Ref());
        theme.ActionButton.push_back(images[4]->Ref());
        return theme;
    }

    TestWorld world;
    Scheduler scheduler;
    Scene scene{scheduler};
    std::vector<Image*> images;
};

TEST_F(ThemeTest, AChoiceDressesItsElementsAndButtonColoursRepeatFromTheFirst) {
    ThemeController theme = Make();
    theme.ChangeThemeBG(1);
    theme.ChangeThemeWhiteButton(2);
    theme.ChangeThemeActButton(1);
    const auto& records = theme.themeDatas;
    EXPECT_EQ(images[0]->sprite, records[1].bgimage);
    EXPECT_EQ(theme.themeindex, 1);
    const std::vector<Color>& colours = records[2].buttoncolor;
    ASSERT_EQ(colours.size(), 2u);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(images[static_cast<size_t>(i)]->sprite, records[2].buttonimage);
        const Color want = colours[static_cast<size_t>(i - 1) % 2];
        EXPECT_FLOAT_EQ(images[static_cast<size_t>(i)]->color.r, want.r) << i;
        EXPECT_FLOAT_EQ(images[static_cast<size_t>(i)]->color.b, want.b) << i;
    }
    EXPECT_FLOAT_EQ(images[4]->color.r, records[1].ActionButColor.r);
    EXPECT_FLOAT_EQ(images[4]->color.g, records[1].ActionButColor.g);
}

TEST_F(ThemeTest, ChoicesAreStoredAndANewStartAppliesThem) {
    {
        ThemeController theme = Make();
        theme.ChangeThemeBG(2);
        theme.ChangeThemeWhiteButton(1);
        theme.ChangeThemeFillCells(1);
    }
    world.ReopenStore();
    EXPECT_EQ(world.preferences().GetInt(ThemeController::kBackgroundKey), 2);
    EXPECT_EQ(world.preferences().GetInt(ThemeController::kButtonKey), 1);
    EXPECT_EQ(world.preferences().GetInt(ThemeController::kFillCellsKey), 1);
    for (Image* image : images) image->sprite.clear();
    ThemeController theme = Make();
    theme.Start();
    EXPECT_EQ(theme.themeindex, 2);
    EXPECT_EQ(images[0]->sprite, theme.themeDatas[2].bgimage);
    EXPECT_EQ(images[1]->sprite, theme.themeDatas[1].buttonimage);
}

TEST_F(ThemeTest, AStoredThemeBeyondTheListGivesTheFirst) {
    world.preferences().SetInt(ThemeController::kBackgroundKey, 7);
    world.preferences().SetInt(ThemeController::kButtonKey, -3);
    ThemeController theme = Make();
    theme.Start();
    EXPECT_EQ(theme.themeindex, 0);
    EXPECT_EQ(images[0]->sprite, theme.themeDatas[0].bgimage);
    EXPECT_EQ(images[1]->sprite, theme.themeDatas[0].buttonimage);
    EXPECT_EQ(world.preferences().GetInt(ThemeController::kBackgroundKey), 0);
}

TEST_F(ThemeTest, AnOptionChoiceLightsItsButtonAndDimsTheOthers) {
    ThemeController theme = Make();
    for (Image* image : images) theme.SelectSizeWordButton.push_back(image->Ref());
    theme.ChangeThemeSizeWords(3);
    for (size_t i = 0; i < images.size(); ++i) {
        EXPECT_FLOAT_EQ(images[i]->color.a, i == 3 ? 1.0f : 0.2f) << i;
        EXPECT_FLOAT_EQ(images[i]->color.r, 1.0f);
    }
    // An element removed from the screen is skipped.
    images[2]->Destroy();
    scene.Frame(0.02f);
    theme.ChangeThemeSizeWords(1);
    EXPECT_FLOAT_EQ(images[1]->color.a, 1.0f);
}

}  // namespace
}  // namespace torva::test
