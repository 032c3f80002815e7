// Every screen and panel of the menus (and the table's pass-the-device panel) opened on the
// headless application, in both languages, at the default window size and at a small phone's: each
// text drawn must fit its box, and its button when it sits on one, with a little room to spare. The
// screens are saved as pictures.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/Application.h"
#include "app/GameScreen.h"
#include "core/CoreController.h"
#include "engine/DropDown.h"
#include "menus/ConfigPanel.h"
#include "menus/HouseAdvert.h"
#include "menus/MainMenuPanel.h"
#include "menus/MenuConfigSystem.h"
#include "menus/MenuController.h"
#include "menus/MenuGameSettings.h"
#include "menus/MenuScore.h"
#include "menus/MenuShop.h"
#include "menus/MenuStatistics.h"
#include "menus/MenuThemes.h"
#include "menus/PlayerNamePanel.h"
#include "menus/SubmenuPanel.h"
#include "menus/Tutorial.h"
#include "table/PassDevicePanel.h"
#include "tests/app/HeadlessApp.h"
#include "tests/e2e/TableDriver.h"
#include "tests/menus/ScreenChecks.h"
#include "tests/support/DrawSupport.h"
#include "ui/AskPanel.h"
#include "ui/Language.h"
#include "ui/LocalizationText.h"

namespace torva::test {
namespace {

// One run of the suite: a language with a window size. Each test of the fixture is repeated for
// each such case.
struct FitCase {
    int language;
    int width;
    int height;
    // Names both the test run and its pictures, as in "en_480x800". Only letters, digits and
    // underscores are used, as GoogleTest requires of parameter names; a language other than
    // English gives "ru".
    std::string Name() const {
        return std::string(language == Language::kEnglish ? "en" : "ru") + "_" +
               std::to_string(width) + "x" + std::to_string(height);
    }
};

// The tests open one screen after another and hand each to Check, closing what they opened before
// the next, so that the panels do not cover one another.
class TextsFitTest : public ::testing::TestWithParam<FitCase> {
protected:
    void SetUp() override {
        std::string error;
        app = OpenHeadlessApp(data, error, GetParam().width, GetParam().height);
        ASSERT_TRUE(app) << error;
        // The window size is fixed when the application opens, but the language is switched on the
        // running one, so the screens already built have to take on the new texts.
        game().config().AskSelectLang(GetParam().language);
        Settle(0.5);
    }

    GameWorld& game() { return app->game(); }
    // Runs frames of 1/30 second until the given time is reached; a part of a frame counts as a
    // whole one. Settle(0.5) is thus about 15 frames.
    void Settle(double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 30) app->Frame(1.0f / 30);
    }
    // The screen under `root` drawn once its animations are over, saved, and its texts checked.
    void Check(const Node& root, const std::string& screen) {
        // The picture and the text check both use the painter after this second, so a caller only
        // has to open its screen and need not wait itself.
        Settle(1);
        // The case's name is part of the file name, as in "texts-fit-settings-en_720x1280.png", so
        // the four runs do not overwrite one another's pictures.
        EXPECT_TRUE(app->painter().SavePng(
            (ArtefactFolder() / ("texts-fit-" + screen + "-" + GetParam().Name() + ".png"))
                .string()));
        ExpectTextsFit(app->painter(), root, screen + " (" + GetParam().Name() + ")");
    }
    // `ask` runs at once and must open the shared question panel. The question is hidden
    // afterwards without any answer being pressed, leaving the panel free for the next one.
    void Ask(const std::string& screen, const std::function<void()>& ask) {
        ask();
        Check(game().askPanel().root(), screen);
        game().askPanel().Hide();
    }
    // A short game against two robots, Krevel to 6 penalty points, played to its results.
    void PlayGame() {
        MenuController& menu = game().menu();
        menu.menuGameSettings().ActionToggleGame(ToInt(GameName::Krevel));
        menu.ActionPreparePanelStartSetting(GameType::Single);
        // Position 1 in the drop-down means three players: the person and two robots.
        menu.menuGameSettings().ActionDropPlayersCount(1);
        menu.menuGameSettings().ActionDropPenaltyCount(0);
        menu.ActionStartSettingGame();
        TableDriver table(game());
        // The limit on moves turns a game that never ends into a failure of the assertion after
        // the loop.
        for (int moves = 0; moves < 2000 && !table.GameOver(); ++moves) {
            ASSERT_TRUE(table.WaitForHumanTurn(120));
            // The game may finish during the wait, and a move must not be tried then.
            if (table.GameOver()) break;
            ASSERT_TRUE(table.PlayHumanMove());
        }
        ASSERT_TRUE(table.GameOver());
        table.Wait(3);  // the results have scaled in
    }

    TempFolder data{"torva-texts-fit"};
    std::unique_ptr<Application> app;
};

TEST_P(TextsFitTest, TheMenuScreensAndTheirQuestions) {
    MenuController& menu = game().menu();
    Check(menu.mainMenu().root(), "main-menu");

    MenuGameSettings& setup = menu.menuGameSettings();
    setup.ActionToggleGame(ToInt(GameName::Torva));
    menu.ActionPreparePanelStartSetting(GameType::Friend);
    setup.ShowPanelStartSetting(true);  // as the button does
    Check(setup.PanelStartSetting(), "setup-torva-friends");
    // Each drop-down is paired with the word that names its picture; pointers are used because the
    // loop opens and closes the real controls.
    for (const auto& [drop, screen] : {std::pair{&setup.DropSelectPlayers(), "players"},
                                       std::pair{&setup.DropSelectTimer(), "timer"}}) {
        drop->Open();
        // The open list is looked up from the scene's root by the drop-down's name with "-list"
        // added. It is checked by itself, apart from the setup panel.
        const Node* list = app->scene().Root().Find(drop->name() + "-list");
        ASSERT_NE(list, nullptr) << screen;
        Check(*list, std::string("setup-list-") + screen);
        drop->Close();
    }
    setup.ShowPanelStartSetting(false);
    setup.ActionToggleGame(ToInt(GameName::Krevel));
    menu.ActionPreparePanelStartSetting(GameType::Single);
    Check(setup.PanelStartSetting(), "setup-krevel-robots");
    setup.ShowPanelStartSetting(false);

    MenuConfigSystem& config = game().config();
    config.ActionShowConfig();
    Check(config.configPanel().PanelConfig(), "settings");
    config.ShowListPlayersName();
    Check(config.namesPanel().PanelPlayerName(), "player-names");
    // The list of names was opened from the settings, so it is hidden first and the settings last,
    // after the two questions asked from them.
    config.namesPanel().Hide();
    Ask("question-language", [&] { config.ActionSelectLang(); });
    Ask("question-erase", [&] { config.ActionDropDict(); });
    config.HideConfig();

    game().themes().Show();
    Check(game().themes().PanelThemes(), "look");
    game().themes().Hide();

    MenuShop& shop = game().shop();
    shop.ShowPanelShop(true);
    Check(shop.PanelShop, "coins");
    // Online play is closed, so the online topics are not offered; the rules are.
    for (size_t i = 0; i < 3; ++i) EXPECT_FALSE(shop.helpButtons()[i]->activeSelf()) << i;
    EXPECT_TRUE(shop.helpButtons()[3]->activeInHierarchy());
    Ask("question-advert", [&] { shop.AskAdsShow(); });
    // The loading time is run off in frames before the advert is asked for; the assertion on
    // shown() stops the test if it did not come up, as there would be no texts to check.
    Settle(HouseAdvert::kLoadSeconds);
    game().advert().ShowRewardedAd();
    ASSERT_TRUE(game().advert().shown());
    Check(game().advert().panel(), "advert");
    game().advert().Close();
    const LocalizationText& texts = game().texts();
    Ask("question-continue", [&] {
        // The handlers are empty because the question is opened only for its look; its long text
        // and its two answers are what has to fit.
        game().askPanel().SetAskPanel([](int) {}, [] {}, texts.index25(), texts.index1(),
                                      {texts.index26(), texts.index37()},
                                      AskPanel::BackdropTap::Ignored);
    });
    for (int topic :
         {Tutorial::kRegistration, Tutorial::kPasswordReset, Tutorial::kSocial, Tutorial::kRules}) {
        shop.ActionShowTutorialByIndex(topic);
        Check(shop.PanelTutorial, "help-" + std::to_string(topic));
        // The later pages of a topic (the rules' examples and legend) fit as well.
        for (size_t page = 1; page < shop.tutorial().tutorialInfo.size(); ++page) {
            // Page 0 was checked above, so ActionNext runs once less than there are pages: three
            // pages give the pictures "help-N-1" and "help-N-2", and a topic with one page skips
            // the loop.
            shop.tutorial().ActionNext();
            Check(shop.PanelTutorial, "help-" + std::to_string(topic) + "-" + std::to_string(page));
        }
        shop.tutorial().HideTutorial();
    }
    shop.ShowPanelShop(false);
}

TEST_P(TextsFitTest, TheScreensOfAFinishedGame) {
    PlayGame();
    // A failed assertion inside PlayGame returns only from that method; without this check the
    // screens of an unfinished game would be examined.
    if (HasFatalFailure()) return;
    MenuScore& score = game().table().menuScore();
    Check(score.PanelResult, "results");
    Ask("question-quit", [&] {
        const LocalizationText& texts = game().texts();
        game().askPanel().SetAskPanel([](int) {}, [] {}, texts.index24(), texts.index1(),
                                      {texts.index2()}, AskPanel::BackdropTap::Cancels);
    });
    // The statistics are opened for a player of the game just finished, passed by address from the
    // state's own list.
    game().statistics().PlayerLogoClickShowStatistics(
        &game().core().gameState.players.playerslist.front());
    Check(game().statistics().PanelNetScore, "statistics");
    game().statistics().Hide();
    score.HidePanelResult();  // as its close button does: the end controls stay
    Check(game().config().submenu().PanelEndMenu(), "end-menu");

    // The submenu is switched on by a direct call and off again before the best-players screen is
    // opened.
    game().config().SetActiveSubmenu(true);
    Check(game().config().submenu().PanelSubmenu(), "game-menu");
    game().config().SetActiveSubmenu(false);

    score.ActionShowBestScore();
    Check(score.PanelResultScore, "best-players");
}

// A game passed from hand to hand: the panel that waits for the next person to take the device.
TEST_P(TextsFitTest, ThePassTheDevicePanel) {
    MenuController& menu = game().menu();
    menu.menuGameSettings().ActionToggleGame(ToInt(GameName::Torva));
    menu.ActionPreparePanelStartSetting(GameType::Friend);
    menu.menuGameSettings().ActionDropPlayersCount(1);
    menu.ActionStartSettingGame();
    TableDriver table(game());
    // The assertion that follows needs the panel to be still up when the wait returns, so the wait
    // is called with false here, unlike in the other games.
    ASSERT_TRUE(table.WaitForHumanTurn(60, false));
    ASSERT_TRUE(game().table().passDevice().Shown());
    Check(game().table().passDevice().plate(), "pass-device");
}

// Four cases with the three tests above make twelve runs, each named by Name(); two equal cases
// would give the same name twice, which GoogleTest rejects.
INSTANTIATE_TEST_SUITE_P(LanguagesAndSizes, TextsFitTest,
                         ::testing::Values(FitCase{Language::kRussian, 720, 1280},
                                           FitCase{Language::kEnglish, 720, 1280},
                                           FitCase{Language::kRussian, 480, 800},
                                           FitCase{Language::kEnglish, 480, 800}),
                         [](const auto& tc) { return tc.param.Name(); });

}  // namespace
}  // namespace torva::test
