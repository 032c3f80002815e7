// Whole local games on the headless application: a game against robots played to its result by
// touches on the cards, a game on one screen whose timer moves for an idle player, whose clock
// waits while the player is in the in-game menu and whose leave question outlasts the move, and a
// game left midway and resumed by a new start of the program.
#include <vector>

#include <gtest/gtest.h>

#include "app/GameScreen.h"
#include "app/GameWorld.h"
#include "core/CoreController.h"
#include "core/StateValidator.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Json.h"
#include "engine/TempFolder.h"
#include "flow/GameController.h"
#include "input/ActionGUIButton.h"
#include "menus/ConfigPanel.h"
#include "menus/MenuConfigSystem.h"
#include "menus/MenuController.h"
#include "menus/MenuGameSettings.h"
#include "menus/MenuScore.h"
#include "menus/SubmenuPanel.h"
#include "table/GUIPlacePlayers.h"
#include "table/PlayerGUI.h"
#include "table/PlayerIconGUI.h"
#include "tests/e2e/TableDriver.h"
#include "ui/AskPanel.h"

namespace torva::test {
namespace {

// Chooses the variant and the mode as the menu's controls do, and starts a new game.
void StartGame(GameWorld& world, GameName variant, GameType mode, int playersIndex) {
    MenuController& menu = world.menu();
    menu.menuGameSettings().ActionToggleGame(ToInt(variant));
    menu.ActionPreparePanelStartSetting(mode);
    menu.menuGameSettings().ActionDropPlayersCount(playersIndex);
    menu.ActionStartSettingGame();
}

// A game of two on one screen with 15 seconds a move, at its first open move.
void StartTimedFriendGame(GameWorld& world, TableDriver& table) {
    MenuController& menu = world.menu();
    menu.menuGameSettings().ActionToggleGame(ToInt(GameName::Krevel));
    menu.ActionPreparePanelStartSetting(GameType::Friend);
    menu.menuGameSettings().ActionDropPlayersCount(0);
    menu.menuGameSettings().ActionDropSelectTimer(1);  // 15 seconds
    menu.ActionStartSettingGame();
    ASSERT_TRUE(table.WaitForHumanTurn(10));
}

TEST(LocalGameE2e, ASingleGameIsPlayedToItsResultByTouches) {
    TempFolder folder{"torva-e2e"};
    GameWorld world(HeadlessGame(folder, 11));
    TableDriver table(world);
    StartGame(world, GameName::Torva, GameType::Single, 1);
    GameState& state = world.core().gameState;
    ASSERT_EQ(state.players.Count(), 3);

    int humanMoves = 0;
    for (int guard = 0; guard < 5000 && !table.GameOver(); ++guard) {
        ASSERT_TRUE(table.WaitForHumanTurn(120))
            << "the game stopped at step " << state.gameTurn.gameturnindex;
        if (table.GameOver()) break;
        ASSERT_EQ(state.gameTurn.playerturnindex, 0) << "input opened for a robot";
        ASSERT_TRUE(table.PlayHumanMove())
            << "no touch made a move at step " << state.gameTurn.gameturnindex;
        ++humanMoves;
        std::string why;
        ASSERT_TRUE(StateValidator::IsPlayable(state, &why)) << why;
    }
    table.Wait(2);
    ASSERT_TRUE(table.GameOver());
    EXPECT_GT(humanMoves, 10);
    // The results are shown with play again and exit, the save is gone, the table is updated.
    EXPECT_TRUE(world.menu().menuGameSettings().PanelStartSetting().activeSelf() == false);
    EXPECT_TRUE(world.table().menuScore().PanelResult.activeInHierarchy());
    EXPECT_TRUE(world.config().submenu().PanelEndMenu().activeInHierarchy());
    EXPECT_TRUE(world.config().submenu().ButPlayAgain().activeInHierarchy());
    EXPECT_FALSE(world.core().saveController.GameStateCheck());
    EXPECT_FALSE(world.core().scoreController.GetLocalBestPlayers().players.empty());
}

// The turn ring leaves the person's place as soon as their move is made, also when the move's
// commit waits its half second: it goes to the next player, or to nobody while the trick is taken.
TEST(LocalGameE2e, TheTurnRingMovesWhenAPersonsMoveIsMade) {
    TempFolder folder{"torva-e2e"};
    GameWorld world(HeadlessGame(folder, 11));
    TableDriver table(world);
    StartGame(world, GameName::Torva, GameType::Single, 1);
    const GameState& state = world.core().gameState;
    auto ringed = [&] {
        std::vector<int> seats;
        for (int seat = 0; seat < state.players.Count(); ++seat) {
            PlayerGUI* place = world.table().places().GetPlayerGui(seat);
            if (place != nullptr && place->playerIconGUI.turn.activeSelf()) seats.push_back(seat);
        }
        return seats;
    };
    int waitingCommits = 0;
    for (int moves = 0; moves < 40 && !table.GameOver(); ++moves) {
        ASSERT_TRUE(table.WaitForHumanTurn(120));
        if (table.GameOver()) break;
        ASSERT_EQ(ringed(), std::vector<int>{0});
        ASSERT_TRUE(table.PlayHumanMove());
        if (!world.table().game().SendPending())
            continue;  // committed at once: the next turn is open
        ++waitingCommits;
        // Past the circle's last move the trick is taken before anybody moves again.
        const bool circleOver = state.gameTurn.gameturnevent != GameTurnEvent::turnplayers;
        SCOPED_TRACE(circleOver ? "the circle is over" : "the circle goes on");
        EXPECT_EQ(ringed(), circleOver ? std::vector<int>{}
                                       : std::vector<int>{state.gameTurn.playerturnindex});
    }
    EXPECT_GT(waitingCommits, 3);
}

TEST(LocalGameE2e, TheTimerMovesForAnIdlePlayerOnASharedScreen) {
    TempFolder folder{"torva-e2e"};
    GameWorld world(HeadlessGame(folder, 5));
    TableDriver table(world);
    StartTimedFriendGame(world, table);
    GameState& state = world.core().gameState;
    const int seat = state.gameTurn.playerturnindex;
    const int step = state.gameTurn.gameturnindex;
    const size_t hand = state.cardsonfield.Hand(seat)->cardslist.size();
    // Nobody touches anything: 15 seconds, then two of grace, then the move is made (the driver
    // has already waited half a second for the cards to settle).
    table.Wait(16.0);
    EXPECT_EQ(state.gameTurn.gameturnindex, step) << "moved before the grace ended";
    table.Wait(1.5);
    EXPECT_GT(state.gameTurn.gameturnindex, step);
    EXPECT_LT(state.cardsonfield.Hand(seat)->cardslist.size(), hand);
    std::string why;
    EXPECT_TRUE(StateValidator::IsPlayable(state, &why)) << why;
}

TEST(LocalGameE2e, TheClockWaitsWhileThePlayerIsInTheInGameMenuOrItsSettings) {
    TempFolder folder{"torva-e2e"};
    GameWorld world(HeadlessGame(folder, 5));
    TableDriver table(world);
    StartTimedFriendGame(world, table);
    const TimerController& timer = world.table().game().timer();
    const GameTurn& turn = world.core().gameState.gameTurn;
    const int step = turn.gameturnindex;
    table.Wait(3);
    const int left = timer.countDownValue;
    ASSERT_GT(left, 5);
    ASSERT_LT(left, 15);

    // Well past the whole move's time in each place: nothing moves and no second goes.
    SubmenuPanel& submenu = world.config().submenu();
    ConfigPanel& settings = world.config().configPanel();
    struct Visit {
        const char* where;
        Button* opens;
        bool settingsShown;
    };
    const std::vector<Visit> visits = {
        {"the in-game menu", &world.table().menuButton(), false},
        {"the settings over it", &submenu.ButConfig(), true},
        {"the in-game menu again", &settings.ButBack(), false},
    };
    for (const Visit& visit : visits) {
        table.Click(*visit.opens);
        ASSERT_TRUE(submenu.PanelSubmenu().activeInHierarchy()) << visit.where;
        ASSERT_EQ(settings.PanelConfig().activeInHierarchy(), visit.settingsShown) << visit.where;
        table.Wait(40);
        EXPECT_EQ(turn.gameturnindex, step) << "the move was made in " << visit.where;
        EXPECT_EQ(timer.countDownValue, left) << "the clock ran in " << visit.where;
    }

    // Back at the table the count goes on from where it stood: the move is made once the seconds
    // left and the two of grace have passed, not a whole move's time later.
    table.Click(submenu.ButResume());
    table.Wait(left + 0.9);
    EXPECT_EQ(turn.gameturnindex, step) << "moved before its time";
    EXPECT_LT(timer.countDownValue, left);
    table.Wait(1.2);
    EXPECT_GT(turn.gameturnindex, step) << "the count started again instead of going on";
}

TEST(LocalGameE2e, TheLeaveQuestionOutlastsATimedOutMoveAndIsStillAnswered) {
    struct Case {
        const char* answer;
        bool leaves;
    };
    for (const Case& c : {Case{"Yes", true}, Case{"Cancel", false}}) {
        SCOPED_TRACE(c.answer);
        TempFolder folder{"torva-e2e"};
        GameWorld world(HeadlessGame(folder, 5));
        TableDriver table(world);
        // Nobody takes the device: the next person's pass panel would hold the clock.
        world.config().SetHideHands(false);
        StartTimedFriendGame(world, table);
        const GameTurn& turn = world.core().gameState.gameTurn;
        const int step = turn.gameturnindex;
        table.Click(world.table().menuButton());
        table.Click(world.config().submenu().ButLeave());
        ASSERT_TRUE(world.askPanel().shown());

        // Nobody answers: the time runs out and the move is made for the player under the
        // question, which stays.
        table.Wait(18);
        ASSERT_GT(turn.gameturnindex, step) << "the timed-out move was not made";
        ASSERT_TRUE(world.askPanel().shown()) << "the question went with the move";

        const std::vector<Button*>& buttons = world.askPanel().buttons();
        ASSERT_EQ(buttons.size(), 2u);  // "Yes", then the cancel button
        table.Click(c.leaves ? *buttons.front() : *buttons.back());
        EXPECT_FALSE(world.askPanel().shown());
        EXPECT_EQ(world.core().flagslocal.stopgame, c.leaves);
        EXPECT_EQ(world.menu().PanelGUIMenu().activeInHierarchy(), c.leaves);
        const int answeredAt = turn.gameturnindex;
        table.Wait(20);
        if (c.leaves) {
            EXPECT_EQ(turn.gameturnindex, answeredAt) << "the left game went on";
        } else {
            EXPECT_GT(turn.gameturnindex, answeredAt) << "the game stopped after \"Cancel\"";
        }
    }
}

TEST(LocalGameE2e, ALeaveAnsweredAfterTheGameEndedUnderItLeavesNothingOfTheGameOverTheMenu) {
    TempFolder folder{"torva-e2e"};
    GameWorld world(HeadlessGame(folder, 5));
    TableDriver table(world);
    world.config().SetHideHands(false);  // nobody takes the device either
    StartTimedFriendGame(world, table);
    table.Click(world.table().menuButton());
    table.Click(world.config().submenu().ButLeave());
    // Nobody answers and nobody plays: the timer makes every move to the end of the game.
    for (int waits = 0; waits < 600 && !table.GameOver(); ++waits) table.Wait(10);
    ASSERT_TRUE(table.GameOver());
    table.Wait(2);
    ASSERT_TRUE(world.askPanel().shown());
    ASSERT_TRUE(world.table().menuScore().PanelResult.activeInHierarchy());

    table.Click(*world.askPanel().buttons().front());  // "Yes"
    EXPECT_TRUE(world.menu().PanelGUIMenu().activeInHierarchy());
    EXPECT_FALSE(world.table().menuScore().PanelResult.activeInHierarchy());
    EXPECT_FALSE(world.config().submenu().PanelEndMenu().activeInHierarchy());
    EXPECT_FALSE(world.table().buttons().button_result.activeInHierarchy());
}

TEST(LocalGameE2e, ALeftSingleGameResumesAtItsLastStepInANewStart) {
    TempFolder folder{"torva-e2e"};
    CardsOnField left;
    GameTurnEvent leftStage = GameTurnEvent::turnplayers;
    {
        GameWorld world(HeadlessGame(folder, 3));
        TableDriver table(world);
        StartGame(world, GameName::Torva, GameType::Single, 2);
        for (int moves = 0; moves < 4; ++moves) {
            ASSERT_TRUE(table.WaitForHumanTurn(60));
            ASSERT_TRUE(table.PlayHumanMove());
        }
        ASSERT_TRUE(table.WaitForHumanTurn(60));
        // Quit through the in-game menu and its question.
        table.Click(world.table().menuButton());
        ASSERT_TRUE(world.config().submenu().PanelSubmenu().activeInHierarchy());
        table.Click(world.config().submenu().ButLeave());
        ASSERT_TRUE(world.askPanel().shown());
        table.Click(*world.askPanel().buttons().front());
        EXPECT_TRUE(world.core().flagslocal.stopgame);
        left = world.core().gameState.cardsonfield;
        leftStage = world.core().gameState.gameTurn.gameturnevent;
    }
    GameWorld world(HeadlessGame(folder, 4));
    TableDriver table(world);
    world.menu().ActionPreparePanelStartSetting(GameType::Single);
    ASSERT_TRUE(world.askPanel().shown()) << "the saved game was not offered";
    table.Click(*world.askPanel().buttons().front());  // "Continue"
    const GameState& state = world.core().gameState;
    EXPECT_EQ(state.gameTurn.gameturnevent, leftStage);
    EXPECT_EQ(json::Write(state.cardsonfield), json::Write(left));
    std::string why;
    EXPECT_TRUE(StateValidator::IsPlayable(state, &why)) << why;
    // And the game goes on from there.
    ASSERT_TRUE(table.WaitForHumanTurn(60));
    EXPECT_TRUE(table.PlayHumanMove());
}

}  // namespace
}  // namespace torva::test
