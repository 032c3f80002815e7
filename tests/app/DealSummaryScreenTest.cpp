// The deal summary panel on the whole application drawn headless: a person plays against robots
// until the first deal ends; the panel is drawn in both languages for both variants, saved as a
// picture for people to look at, and goes on after its seconds or on a tap.
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "app/Application.h"
#include "app/GameScreen.h"
#include "engine/Button.h"
#include "engine/Node.h"
#include "engine/TempFolder.h"
#include "menus/MenuConfigSystem.h"
#include "menus/MenuController.h"
#include "menus/MenuGameSettings.h"
#include "menus/MenuScore.h"
#include "menus/SubmenuPanel.h"
#include "table/DealSummaryPanel.h"
#include "tests/app/HeadlessApp.h"
#include "tests/e2e/TableDriver.h"
#include "tests/support/DrawSupport.h"
#include "ui/Language.h"

namespace torva::test {
namespace {

class DealSummaryScreenTest : public ::testing::Test {
protected:
    void SetUp() override { Open(); }

    // A fresh application on a fresh store.
    void Open() {
        app.reset();
        data = std::make_unique<TempFolder>("torva-deal-summary");
        std::string error;
        app = OpenHeadlessApp(*data, error);
        ASSERT_TRUE(app) << error;
    }

    DealSummaryPanel& Panel() { return app->game().table().dealSummary(); }

    // A short game of three against robots, the person's moves played, until its results show.
    void PlayToTheResults() {
        MenuController& menu = app->game().menu();
        menu.menuGameSettings().ActionToggleGame(ToInt(GameName::Krevel));
        menu.ActionPreparePanelStartSetting(GameType::Single);
        menu.menuGameSettings().ActionDropPlayersCount(1);
        menu.menuGameSettings().ActionDropPenaltyCount(0);  // to 6 penalty points: a short game
        menu.ActionStartSettingGame();
        TableDriver table(app->game());
        const Node& results = app->game().table().menuScore().PanelResult;
        for (int moves = 0; moves < 2000 && !results.activeInHierarchy(); ++moves) {
            for (int frame = 0;
                 frame < 600 && !results.activeInHierarchy() && !table.HumanTurnOpen(); ++frame) {
                app->Frame(1.0f / 30);
            }
            if (!results.activeInHierarchy()) {
                ASSERT_TRUE(table.PlayHumanMove());
            }
        }
    }

    // Starts a game of three against robots and plays the person's moves until the first deal's
    // summary shows.
    void PlayToTheFirstSummary(GameName variant) {
        MenuController& menu = app->game().menu();
        menu.menuGameSettings().ActionToggleGame(ToInt(variant));
        menu.ActionPreparePanelStartSetting(GameType::Single);
        menu.menuGameSettings().ActionDropPlayersCount(1);
        menu.ActionStartSettingGame();
        TableDriver table(app->game());
        for (int moves = 0; moves < 200 && !Panel().Shown(); ++moves) {
            for (int frame = 0; frame < 600 && !Panel().Shown() && !table.HumanTurnOpen();
                 ++frame) {
                app->Frame(1.0f / 30);
            }
            if (Panel().Shown()) break;
            ASSERT_TRUE(table.PlayHumanMove());
        }
        ASSERT_TRUE(Panel().Shown());
        app->Frame(1.0f / 60);
    }

    std::unique_ptr<TempFolder> data;
    std::unique_ptr<Application> app;
};

struct PictureCase {
    GameName variant;
    int language;
    const char* file;
    const char* title;
};

TEST_F(DealSummaryScreenTest, TheFirstDealsSummaryIsDrawnOverTheTableInBothLanguages) {
    const std::vector<PictureCase> cases = {
        {GameName::Torva, Language::kRussian, "deal-summary-torva-ru.png", "Сдача окончена"},
        {GameName::Torva, Language::kEnglish, "deal-summary-torva-en.png", "Deal over"},
        {GameName::Krevel, Language::kRussian, "deal-summary-krevel-ru.png", "Сдача окончена"},
        {GameName::Krevel, Language::kEnglish, "deal-summary-krevel-en.png", "Deal over"},
    };
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.file);
        Open();
        app->game().language().SetLanguage(c.language);
        PlayToTheFirstSummary(c.variant);
        ASSERT_FALSE(Panel().ShownLines().empty());
        EXPECT_EQ(Panel().ShownLines().front(), c.title);
        SurfacePtr shot = app->painter().Capture();
        ASSERT_TRUE(shot);
        EXPECT_TRUE(app->painter().SavePng((ArtefactFolder() / c.file).string()));
        // The title's gold letters are drawn in the panel's upper part.
        const SDL_Rect top{60, shot->h / 2 - 300, shot->w - 120, 300};
        EXPECT_GT(CountPixels(*shot, top,
                              [](Color p) { return p.r > 0.85f && p.g > 0.7f && p.b < 0.6f; }),
                  100);
    }
}

TEST_F(DealSummaryScreenTest, ThePanelGoesAfterItsSecondsOnATapOrForAMenu) {
    PlayToTheFirstSummary(GameName::Torva);
    TableDriver table(app->game());
    table.Wait(DealSummaryPanel::kShowSeconds - 1);
    EXPECT_TRUE(Panel().Shown()) << "shown for its seconds";
    table.Wait(1.2);
    EXPECT_FALSE(Panel().Shown()) << "nobody tapped: gone after its seconds";
    // Shown again, a tap on it closes it at once.
    DealSummary summary;
    summary.seats = {{"Anna", 40, 1}};
    summary.winner = 0;
    Panel().Show(summary);
    app->Frame(1.0f / 60);
    ASSERT_TRUE(Panel().Shown());
    table.Click(Panel().plate());
    EXPECT_FALSE(Panel().Shown());
    // Nor over the in-game menu when that is opened, nor over the main menu when the game is left.
    Panel().Show(summary);
    table.Click(app->game().table().menuButton());
    EXPECT_FALSE(Panel().Shown());
    EXPECT_TRUE(app->game().config().submenu().PanelSubmenu().activeInHierarchy());
    Panel().Show(summary);
    app->game().table().SetActiveMainMenuPanel(true);
    EXPECT_FALSE(Panel().Shown());
}

TEST_F(DealSummaryScreenTest, ANameTooLongForOneLineMakesThePlateTaller) {
    DealSummary summary;
    summary.kind = LengthKind::PenaltyLimit;
    summary.seats = {{"Anna", 40, 2}, {"Boris", 20, 4}};
    Panel().Show(summary);
    const float shortNames = Panel().plate().sizeDelta.y;
    summary.seats[1].name = "Борис Александрович Константинопольский-Старший";
    Panel().Show(summary);
    EXPECT_GT(Panel().plate().sizeDelta.y, shortNames + 20);
}

TEST_F(DealSummaryScreenTest, TheLastDealsSummaryShowsOverTheResultsUntilItGoes) {
    PlayToTheResults();
    TableDriver table(app->game());
    const Node& results = app->game().table().menuScore().PanelResult;
    ASSERT_TRUE(results.activeInHierarchy());
    EXPECT_TRUE(Panel().Shown()) << "the last deal's summary is up when the results come";
    const auto& panels = Panel().plate().parent()->children();
    EXPECT_EQ(panels.back().get(), &Panel().plate()) << "drawn over the results";
    app->Frame(1.0f / 60);
    EXPECT_TRUE(app->painter().SavePng((ArtefactFolder() / "deal-summary-last.png").string()));
    table.Wait(DealSummaryPanel::kShowSeconds);
    EXPECT_FALSE(Panel().Shown());
    EXPECT_TRUE(results.activeInHierarchy()) << "the results stay once the summary went";
}

TEST_F(DealSummaryScreenTest, LeavingTheResultsForTheMenuTakesTheLastDealsSummaryAlong) {
    PlayToTheResults();
    ASSERT_TRUE(app->game().table().menuScore().PanelResult.activeInHierarchy());
    ASSERT_TRUE(Panel().Shown());
    TableDriver table(app->game());
    table.Click(app->game().table().menuScore().close);
    table.Click(app->game().config().submenu().ButExitToMenu());
    EXPECT_TRUE(app->game().menu().PanelGUIMenu().activeInHierarchy());
    EXPECT_FALSE(Panel().Shown()) << "no summary over the main menu";
}

}  // namespace
}  // namespace torva::test
