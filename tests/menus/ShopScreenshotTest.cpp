// The coin screen, the house advert and the help viewer drawn headless with the game's own
// pictures, saved for people to look at and checked at the places that must read well.
#include <vector>

#include <gtest/gtest.h>

#include "engine/Image.h"
#include "engine/Label.h"
#include "menus/PlaceIconLegend.h"
#include "table/PlayerIconGUI.h"
#include "table/art/CardArt.h"
#include "tests/menus/ScreenChecks.h"
#include "tests/menus/ShopWorld.h"
#include "tests/support/DrawSupport.h"

namespace torva::test {
namespace {

// Draws the game's screens to surfaces and measures them both as pictures and as layouts. SetUp
// prepares a 720 by 1280 painter and restarts the world with coins waiting and an advert loaded,
// so a test only has to open its screen. Shoot then draws the scene, and the tests count pixels of
// a given colour inside one node's rectangle. The fit and overlap checks read the live nodes
// instead, so they can go on after the language has changed, while pixel counts belong to the
// state in which the picture was taken.
class ShopScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        painter = MakePainter(720, 1280);
        ASSERT_TRUE(painter);
        ASSERT_TRUE(CardArt::DrawAll(*painter));
        // The measure is set before Restart, so the rebuilt screens have it from their first
        // layout.
        w.scene.SetTextMeasure(painter.get());
        w.store().SetInt("add_try", 3);
        w.Restart();
        // Restart built a new advert whose loading began at its Start, so the clock has to pass
        // the whole loading time again before the offer is ready.
        w.Advance(HouseAdvert::kLoadSeconds + 0.1);
    }
    SurfacePtr Shoot(const std::string& file) { return test::Shoot(w.scene, *painter, file); }
    SDL_Rect PixelsOf(const Node& node) const { return test::PixelsOf(w.scene, node); }
    void ExpectFits(const Label& label) { test::ExpectFits(*painter, label); }
    // Every shown label and button of the column fits, in both languages, and no two overlap.
    void ExpectColumnReadsWell(Node& column, const std::function<void()>& refresh) {
        for (int lang : {Language::kRussian, Language::kEnglish}) {
            w.language.SetLanguage(lang);
            // The caller's refresh runs after the switch and before anything is measured: the shop
            // opens its panel again, the advert lets time pass.
            refresh();
            std::vector<const Node*> shown;
            for (const auto& child : column.children()) {
                // A hidden child is not drawn, so its text and place must not count in either
                // check.
                if (!child->activeSelf()) continue;
                shown.push_back(child.get());
                if (auto* label = dynamic_cast<Label*>(child.get())) ExpectFits(*label);
                // Only direct children are visited. A button is not a Label, so its caption is
                // measured through the button, which must also be at least 80 high.
                if (auto* button = dynamic_cast<Button*>(child.get())) {
                    ExpectFits(button->label());
                    EXPECT_GE(button->Size().y, 80) << button->name();
                }
            }
            ExpectApart(shown);
        }
        w.language.SetLanguage(Language::kRussian);
    }

    ShopWorld w;
    std::unique_ptr<SdlPainter> painter;
};

bool IsGold(Color c) {
    return Near(c, {0.95f, 0.76f, 0.26f, 1}, 0.05f);
}
// Blue is bounded on both sides: white (1, 1, 1) fails for too much blue, and gold (0.95, 0.76,
// 0.26) fails on both green and blue.
bool IsCream(Color c) {
    return c.r > 0.9f && c.g > 0.85f && c.b > 0.6f && c.b < 0.85f;
}

TEST_F(ShopScreenshotTest, TheShopReadsWell) {
    MenuShop& shop = *w.shop;
    shop.ShowPanelShop(true);
    // The picture is taken before the column check switches languages, so the counted rectangles
    // still match what was drawn.
    SurfacePtr shot = Shoot("shop.png");
    ASSERT_TRUE(shot);
    // The 3 is the waiting amount from SetUp, credited to an empty balance at the restart.
    EXPECT_EQ(shop.CoinTextShop.text, "3");
    EXPECT_GT(CountPixels(*shot, PixelsOf(shop.CoinTextShop), IsCream), 1000) << "the balance";
    EXPECT_GT(CountPixels(*shot, PixelsOf(*shop.CoinTextShop.parent()->Find("coin")), IsGold), 5000)
        << "the coin";
    EXPECT_GT(CountPixels(*shot, PixelsOf(shop.button_onecoin), IsGold), 20000)
        << "an advert is ready";
    for (const Button* button : shop.helpButtons()) {
        if (!button->activeSelf()) continue;  // the online topics wait for online play
        EXPECT_GT(CountPixels(*shot, PixelsOf(*button), IsDark), 150) << button->name();
    }
    Node& column = *shop.PanelShop.Find("column");
    ExpectColumnReadsWell(column, [&] { shop.ShowPanelShop(true); });
    ExpectFits(shop.CoinTextShop);
}

TEST_F(ShopScreenshotTest, TheHelpViewerShowsTheRulesInEnglish) {
    w.language.SetLanguage(Language::kEnglish);
    w.shop->ActionShowTutorialByIndex(Tutorial::kRules);
    Tutorial& help = w.shop->tutorial();
    SurfacePtr shot = Shoot("help-rules-english.png");
    ASSERT_TRUE(shot);
    EXPECT_GT(CountPixels(*shot, PixelsOf(help.Sub), IsDark), 5000) << "the text is drawn";
    EXPECT_GT(CountPixels(*shot, PixelsOf(help.page), IsCream), 200) << "the counter";
    EXPECT_EQ(help.page.text, "1/4");
    ExpectFits(help.page);
    ExpectFits(help.next.label());
    EXPECT_GE(help.next.Size().y, 80);
    ExpectApart({&help.Sub, &help.page, &help.next});
}

// The worked examples of both variants and the legend of the place marks, in both languages: the
// text is printed on the sheet, and each legend row shows its badge in the badge's own colour
// beside a line that fits.
TEST_F(ShopScreenshotTest, TheRulesExamplesAndTheLegendReadWell) {
    Tutorial& help = w.shop->tutorial();
    const char* pages[] = {"torva", "krevel", "legend"};
    for (const char* lang : {"ru", "en"}) {
        w.language.SetLanguage(std::string(lang) == "ru" ? Language::kRussian : Language::kEnglish);
        w.shop->ActionShowTutorialByIndex(Tutorial::kRules);
        // Declared outside the page loop because the legend rows below are counted on the last
        // picture taken, that of the legend page.
        SurfacePtr shot;
        // The rules open on their first page and each round turns before it looks, so page 0 lands
        // on "2/4" and page 2 on "4/4", the legend.
        for (size_t page = 0; page < 3; ++page) {
            SCOPED_TRACE(std::string(pages[page]) + " " + lang);
            help.ActionNext();
            const std::string name =
                page < 2 ? std::string("help-rules-") + pages[page] : std::string("help-legend");
            shot = Shoot(name + "-" + lang + ".png");
            ASSERT_TRUE(shot);
            EXPECT_GT(CountPixels(*shot, PixelsOf(help.Sub), IsDark), 5000) << "the text";
            EXPECT_EQ(help.page.text, std::to_string(page + 2) + "/4");
            ExpectApart({&help.Sub, &help.page, &help.next});
        }
        PlaceIconLegend& legend = help.legend();
        for (size_t row = 0; row < PlaceIconLegend::kRows.size(); ++row) {
            const std::string mark = PlaceIconLegend::kRows[row].mark;
            SCOPED_TRACE(mark);
            // A reference cast throws std::bad_cast when the node is not an Image, so the test
            // fails here and needs no null check.
            const auto& badge = dynamic_cast<const Image&>(*legend.icon(row).node().Find(mark));
            // The ring is thin: only part of its square is coloured.
            const int least = mark == "turn" ? 800 : 300;
            EXPECT_GT(CountPixels(*shot, PixelsOf(badge),
                                  [&](Color c) { return Near(c, badge.color, 0.08f); }),
                      least);
            ExpectFits(legend.text(row));
            ExpectApart({&legend.icon(row).node(), &legend.text(row)});
        }
    }
}

TEST_F(ShopScreenshotTest, TheHouseAdvertReadsWell) {
    w.shop->ShowPanelShop(true);
    w.advert->ShowRewardedAd();
    ASSERT_TRUE(w.advert->shown());
    w.Advance(1);
    SurfacePtr shot = Shoot("house-advert.png");
    ASSERT_TRUE(shot);
    EXPECT_GT(CountPixels(*shot, PixelsOf(*w.advert->panel().Find("column/title")), IsGold), 3000);
    Node& column = *w.advert->panel().Find("column");
    // The refresh lets the whole watching time pass, so the column is measured after the countdown
    // has run out.
    ExpectColumnReadsWell(column, [&] { w.Advance(HouseAdvert::kWatchSeconds); });
}

}  // namespace
}  // namespace torva::test
