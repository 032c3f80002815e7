// The themes' pictures: every picture a theme names is drawn, and the three backgrounds differ.
#include <gtest/gtest.h>

#include "tests/support/DrawSupport.h"
#include "ui/ThemeController.h"
#include "ui/art/ThemeArt.h"

namespace torva::test {
namespace {

// Draws the pictures of all themes into a small painter, then looks up each name used by the
// default themes and compares the centre pixels of their backgrounds.
TEST(ThemeArtTest, EveryPictureAThemeNamesIsDrawnAndTheBackgroundsDiffer) {
    auto painter = MakePainter(90, 160);
    ASSERT_TRUE(painter);
    ASSERT_TRUE(ThemeArt::DrawAll(*painter));
    const auto themes = ThemeController::DefaultThemes();
    // A theme added on one side only, in the list or in the drawing code, fails here.
    ASSERT_EQ(static_cast<int>(themes.size()), ThemeArt::kThemes);
    std::vector<Color> middles;
    for (const auto& theme : themes) {
        for (const std::string& name :
             {theme.bgimage, theme.subbgimage, theme.buttonimage, theme.arrowimage,
              theme.fastmessageimage, theme.typedwordimage, theme.chatimage, theme.dropimage,
              theme.inputimage}) {
            EXPECT_TRUE(painter->HasImage(name)) << name;
        }
        // Clearing first keeps the previous background from showing through and spoiling the
        // sample.
        painter->Clear(Color::Black());
        painter->DrawImage(theme.bgimage, {0, 0, 90, 160}, Color::White(), 1, 0);
        middles.push_back(painter->ReadPixel(45, 80));
    }
    // All three pairs are compared, since being near is not transitive.
    EXPECT_FALSE(Near(middles[0], middles[1]));
    EXPECT_FALSE(Near(middles[1], middles[2]));
    EXPECT_FALSE(Near(middles[0], middles[2]));
}

}  // namespace
}  // namespace torva::test
