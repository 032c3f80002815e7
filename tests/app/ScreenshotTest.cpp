// The application drawn headless through SDL's dummy driver: every card face of both sets, the
// backs, the question panel with three answers and two queued notices, saved as a picture for
// people to look at and checked at known places; a timed move's seconds count down by the ring.
#include <SDL.h>
#include <gtest/gtest.h>

#include "app/Application.h"
#include "app/GameScreen.h"
#include "app/ShowcaseScreen.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/PreferenceStore.h"
#include "engine/TempFolder.h"
#include "flow/GameController.h"
#include "menus/ConfigPanel.h"
#include "menus/MenuConfigSystem.h"
#include "menus/MenuController.h"
#include "menus/MenuGameSettings.h"
#include "menus/MenuScore.h"
#include "menus/MenuThemes.h"
#include "menus/SubmenuPanel.h"
#include "table/GUIPlacePlayers.h"
#include "table/PlayerGUI.h"
#include "table/PlayerIconGUI.h"
#include "tests/app/HeadlessApp.h"
#include "tests/e2e/TableDriver.h"
#include "tests/support/DrawSupport.h"
#include "ui/AskPanel.h"
#include "ui/PopupMessage.h"
#include "ui/SelectedScroll.h"
#include "ui/ThemeController.h"

namespace torva::test {
namespace {

class ScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        app = OpenHeadlessApp(data, error);
        ASSERT_TRUE(app) << error;
    }

    // The screen rectangle of a face in the grid, in pixels (the canvas is 720 x 1280 here).
    static SDL_Rect CardAt(int column, int row) {
        return {static_cast<int>(ShowcaseScreen::kLeft +
                                 ShowcaseScreen::kStepX * static_cast<float>(column)),
                static_cast<int>(ShowcaseScreen::kTop +
                                 ShowcaseScreen::kStepY * static_cast<float>(row)),
                static_cast<int>(ShowcaseScreen::kCardWidth),
                static_cast<int>(ShowcaseScreen::kCardHeight)};
    }

    // A Torva game of four players, played until the person has to answer a lead with the stock
    // still out: the centre then holds cards.
    void PlayIntoADeal() {
        MenuController& menu = app->game().menu();
        menu.menuGameSettings().ActionToggleGame(ToInt(GameName::Torva));
        menu.ActionPreparePanelStartSetting(GameType::Single);
        menu.menuGameSettings().ActionDropPlayersCount(2);  // four players
        menu.ActionStartSettingGame();
        TableDriver table(app->game());
        const GameState& state = app->world().core().gameState;
        for (int moves = 0; moves < 40; ++moves) {
            ASSERT_TRUE(table.WaitForHumanTurn(60));
            const TurnPlayers* entry = state.gameTurn.turnPlayers.data();
            if (entry->turntype == PlayerTurnType::Cover &&
                state.cardsonfield.deck.cardslist.size() > 4) {
                break;
            }
            ASSERT_TRUE(table.PlayHumanMove());
        }
        for (int frame = 0; frame < 30; ++frame) app->Frame(1.0f / 60);
    }

    TempFolder data{"torva-screen"};
    std::unique_ptr<Application> app;
};

TEST_F(ScreenshotTest, EveryFaceOfBothSetsIsDrawnReadably) {
    ShowcaseScreen::Build(app->scene().Root());
    for (int frame = 0; frame < 300; ++frame) app->Frame(1.0f / 60);  // the greeting has gone
    SurfacePtr shot = app->painter().Capture();
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->w, 720);
    ASSERT_EQ(shot->h, 1280);
    EXPECT_TRUE(app->painter().SavePng((ArtefactFolder() / "start-screen.png").string()));

    // Rows 0 ... 3 are the Russian set, 4 ... 7 the English one, a suit a row: 0 and 2 black,
    // 1 and 3 red. Every face is mostly white, with its corner sign in its suit's colour.
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 9; ++column) {
            const SDL_Rect card = CardAt(column, row);
            const SDL_Rect corner{card.x + 2, card.y + 2, 24, 48};
            const bool red = row % 2 == 1;
            EXPECT_GT(CountPixels(*shot, corner, red ? IsRed : IsDark), 8)
                << "row " << row << " column " << column;
            EXPECT_GT(CountPixels(*shot, card, [](Color c) { return c.r > 0.9f && c.g > 0.9f; }),
                      card.w * card.h / 3)
                << "row " << row << " column " << column << " is blank or covered";
        }
    }
}

TEST_F(ScreenshotTest, QuestionWithThreeAnswersAndTwoNoticesAreDrawn) {
    app->askPanel().SetAskPanel([](int) {}, [] {}, "Выбор", "", {"Один", "Два", "Три"},
                                AskPanel::BackdropTap::Ignored);
    app->popup().SetTextFast("Первое сообщение", NoticeColour::Cyan);
    app->popup().SetTextFast("Second notice", NoticeColour::Yellow);
    for (int frame = 0; frame < 45; ++frame) app->Frame(1.0f / 60);  // the notices faded in
    SurfacePtr shot = app->painter().Capture();
    ASSERT_TRUE(shot);
    EXPECT_TRUE(app->painter().SavePng((ArtefactFolder() / "start-screen-question.png").string()));

    // The notices: pale cyan and yellow backgrounds with dark text on them.
    const SDL_Rect notices{40, 110, 640, 160};
    const auto paleCyan = [](Color c) { return Near(c, {0.851f, 0.998f, 1.0f, 1}); };
    const auto yellow = [](Color c) { return Near(c, {1.0f, 0.92f, 0.016f, 1}, 0.08f); };
    EXPECT_GT(CountPixels(*shot, notices, paleCyan), 2000);
    EXPECT_GT(CountPixels(*shot, notices, yellow), 2000);
    EXPECT_GT(CountPixels(*shot, notices, IsDark), 100) << "the notices' text is drawn";

    // The panel in the middle: a light face, its title's dark letters, the answers' light ones.
    const SDL_Rect title{160, 470, 400, 90};
    EXPECT_GT(CountPixels(*shot, title, [](Color c) { return c.r > 0.9f && c.g > 0.9f; }), 10000);
    EXPECT_GT(CountPixels(*shot, title, IsDark), 200);
    // The menu around the panel lies under its darkened backdrop.
    const SDL_Rect menu{40, 860, 640, 220};
    EXPECT_EQ(CountPixels(*shot, menu, [](Color c) { return c.r > 0.9f && c.g > 0.9f; }), 0);
}

TEST_F(ScreenshotTest, TheTableInTheMiddleOfADealShowsHandsTrumpCentreAndPlaces) {
    PlayIntoADeal();
    if (HasFatalFailure()) return;
    SurfacePtr shot = app->painter().Capture();
    ASSERT_TRUE(shot);
    EXPECT_TRUE(app->painter().SavePng((ArtefactFolder() / "table-mid-deal.png").string()));

    const auto white = [](Color c) { return c.r > 0.9f && c.g > 0.9f && c.b > 0.9f; };
    // The person's hand, face up, above its place at the bottom.
    EXPECT_GT(CountPixels(*shot, {120, 800, 480, 240}, white), 20000);
    // The centre's led cards, face up.
    EXPECT_GT(CountPixels(*shot, {160, 420, 400, 300}, white), 5000);
    // Three robots' places along the top, each with a white name plate.
    for (int x : {60, 300, 540}) {
        EXPECT_GT(CountPixels(*shot, {x, 100, 120, 220}, white), 500) << "place at " << x;
    }
}

TEST_F(ScreenshotTest, ANewCardBackChosenDuringADealCoversTheTableAtOnce) {
    PlayIntoADeal();
    if (HasFatalFailure()) return;
    GameWorld& game = app->game();
    TableDriver table(game);
    const auto blueBack = [](Color c) { return Near(c, {0.13f, 0.24f, 0.55f, 1}); };
    const auto redBack = [](Color c) { return Near(c, {0.62f, 0.09f, 0.14f, 1}); };
    const SDL_Rect screen{0, 0, 720, 1280};
    SurfacePtr before = app->painter().Capture();
    ASSERT_TRUE(before);
    ASSERT_GT(CountPixels(*before, screen, blueBack), 5000) << "the first back is the blue one";

    table.Click(game.table().menuButton());
    table.Click(game.config().submenu().ButConfig());
    table.Click(*game.config().configPanel().selectedScrollShirt().GetItem(1));
    table.Click(game.config().configPanel().ButBack());
    table.Click(game.config().submenu().ButResume());
    table.Wait(0.5);
    app->Frame(1.0f / 60);
    SurfacePtr shot = app->painter().Capture();
    ASSERT_TRUE(shot);
    EXPECT_TRUE(
        app->painter().SavePng((ArtefactFolder() / "table-after-back-change.png").string()));
    // The stock and the robots' hands turned red, and no card still shows the old back.
    EXPECT_EQ(CountPixels(*shot, screen, blueBack), 0);
    EXPECT_GT(CountPixels(*shot, screen, redBack), 5000);
}

TEST_F(ScreenshotTest, TheEndOfAGameShowsTheResultsOverTheTableAndTheEndControls) {
    MenuController& menu = app->game().menu();
    menu.menuGameSettings().ActionToggleGame(ToInt(GameName::Krevel));
    menu.ActionPreparePanelStartSetting(GameType::Single);
    menu.menuGameSettings().ActionDropPlayersCount(1);
    menu.menuGameSettings().ActionDropPenaltyCount(0);  // to 6 penalty points: a short game
    menu.ActionStartSettingGame();
    TableDriver table(app->game());
    for (int moves = 0; moves < 2000 && !table.GameOver(); ++moves) {
        ASSERT_TRUE(table.WaitForHumanTurn(120));
        if (!table.GameOver()) {
            ASSERT_TRUE(table.PlayHumanMove());
        }
    }
    table.Wait(3);  // the results cards have scaled in
    app->Frame(1.0f / 60);
    SurfacePtr shot = app->painter().Capture();
    ASSERT_TRUE(shot);
    EXPECT_TRUE(app->painter().SavePng((ArtefactFolder() / "table-game-over.png").string()));
    EXPECT_TRUE(app->game().table().menuScore().PanelResult.activeInHierarchy());
    EXPECT_TRUE(app->game().config().submenu().ButPlayAgain().activeInHierarchy());
    EXPECT_TRUE(app->game().config().submenu().ButExitToMenu().activeInHierarchy());
    // Closed, the results leave the table with the result, play again and the way to the menu.
    table.Click(app->game().table().menuScore().close);
    table.Wait(0.5);
    app->Frame(1.0f / 60);
    EXPECT_TRUE(app->painter().SavePng((ArtefactFolder() / "table-game-over-closed.png").string()));
    EXPECT_FALSE(app->game().table().menuScore().PanelResult.activeInHierarchy());
    EXPECT_TRUE(app->game().table().timerLabel().activeInHierarchy());
    EXPECT_FALSE(app->game().table().timerLabel().text.empty());
}

TEST_F(ScreenshotTest, ATimedMoveShowsItsSecondsLeftAndFlashesOverTheLastTen) {
    MenuController& menu = app->game().menu();
    menu.menuGameSettings().ActionToggleGame(ToInt(GameName::Krevel));
    menu.ActionPreparePanelStartSetting(GameType::Friend);
    menu.menuGameSettings().ActionDropPlayersCount(0);
    menu.menuGameSettings().ActionDropSelectTimer(1);  // 15 seconds
    menu.ActionStartSettingGame();
    TableDriver table(app->game());
    ASSERT_TRUE(table.WaitForHumanTurn(10));
    const int seat = app->game().core().gameState.gameTurn.playerturnindex;
    PlayerGUI* place = app->game().table().places().GetPlayerGui(seat);
    ASSERT_NE(place, nullptr);
    PlayerIconGUI& icon = place->playerIconGUI;
    const TimerController& timer = app->game().table().game().timer();
    const auto shown = [&] { return icon.seconds.activeInHierarchy() ? icon.seconds.text : ""; };

    // The count follows the clock of the move, second by second, in the clock's colour.
    table.Wait(2.2);
    EXPECT_EQ(shown(), std::to_string(timer.countDownValue));
    EXPECT_EQ(shown(), "13");
    EXPECT_EQ(icon.timesprite.color, PlayerIconGUI::kClockColour);
    EXPECT_FLOAT_EQ(icon.timesprite.alpha, 1);
    app->Frame(1.0f / 60);
    EXPECT_TRUE(app->painter().SavePng((ArtefactFolder() / "table-timed-move.png").string()));

    // From ten seconds the badge turns red and flashes with every second.
    while (timer.countDownValue > 10) table.Wait(1.0 / 30);
    table.Wait(0.1);
    EXPECT_EQ(shown(), "10");
    EXPECT_EQ(icon.timesprite.color, PlayerIconGUI::kWarnColour);
    const float early = icon.timesprite.alpha;
    table.Wait(0.6);
    EXPECT_LT(early, 0.5f);
    EXPECT_FLOAT_EQ(icon.timesprite.alpha, 1);
    table.Wait(0.4);
    EXPECT_EQ(shown(), "9");
    EXPECT_LT(icon.timesprite.alpha, 0.5f);
    table.Wait(0.5);  // the flash at its height
    app->Frame(1.0f / 60);
    EXPECT_TRUE(
        app->painter().SavePng((ArtefactFolder() / "table-timed-move-warning.png").string()));

    // The next move starts with a full count again.
    ASSERT_TRUE(table.PlayHumanMove());
    ASSERT_TRUE(table.WaitForHumanTurn(10));
    const int next = app->game().core().gameState.gameTurn.playerturnindex;
    PlayerIconGUI& nextIcon = app->game().table().places().GetPlayerGui(next)->playerIconGUI;
    EXPECT_EQ(nextIcon.seconds.text, std::to_string(timer.countDownValue));
    EXPECT_GE(timer.countDownValue, 14);
    EXPECT_EQ(nextIcon.timesprite.color, PlayerIconGUI::kClockColour);
}

TEST_F(ScreenshotTest, TheLookPanelChangesTheScreensThemeAndTheTableColour) {
    GameWorld& game = app->game();
    TableDriver table(game);
    table.Click(*game.scene().Root().Find("menus/PanelMenu/PanelGUIMenu/column/ButLook"));
    MenuThemes& look = game.themes();
    ASSERT_TRUE(look.PanelThemes().activeInHierarchy());
    table.Click(*look.themeButtons().at(2));
    table.Click(*look.boardSwatches().at(3));
    table.Wait(1);
    app->Frame(1.0f / 60);
    EXPECT_TRUE(app->painter().SavePng((ArtefactFolder() / "look-panel.png").string()));
    EXPECT_EQ(game.theme().themeindex, 2);
    EXPECT_EQ(app->world().core().configSystem.boardbgcolor, 3);
    EXPECT_EQ(look.PanelThemes().sprite, game.theme().themeDatas[2].bgimage);
    // Both choices outlive the program.
    EXPECT_EQ(app->world().preferences().GetInt(ThemeController::kBackgroundKey), 2);
}

TEST_F(ScreenshotTest, TinyAndOddWindowSizesDrawWithoutFailing) {
    for (const auto& [width, height] : {std::pair{1, 1}, {20, 30}, {1920, 1080}, {720, 1280}}) {
        app->platform().Resize(width, height);
        app->scene().SetScreenSize({static_cast<float>(width), static_cast<float>(height)});
        app->Frame(1.0f / 60);
        EXPECT_EQ(app->painter().ScreenSize().x, static_cast<float>(width));
    }
}

}  // namespace
}  // namespace torva::test
