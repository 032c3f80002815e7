// A game passed from hand to hand on the headless application, played by touches: before each
// person's move an opaque panel names who is to take the device and hides every hand; after the
// tap only the mover's hand lies face up, at the bottom and marked; a committed move turns it
// down again. With the setting off the hands show as they always did. Pictures of the panel in
// both languages and of the mover's table are saved.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/Application.h"
#include "app/GameScreen.h"
#include "core/CoreController.h"
#include "core/NewGame.h"
#include "engine/Button.h"
#include "engine/Label.h"
#include "flow/GameController.h"
#include "flow/ServerController.h"
#include "menus/MenuConfigSystem.h"
#include "menus/MenuController.h"
#include "menus/MenuGameSettings.h"
#include "menus/SubmenuPanel.h"
#include "table/DealSummaryPanel.h"
#include "table/GUIField.h"
#include "table/GUIPlacePlayers.h"
#include "table/GuiCard.h"
#include "table/HotSeatView.h"
#include "table/PassDevicePanel.h"
#include "tests/app/HeadlessApp.h"
#include "tests/e2e/TableDriver.h"
#include "tests/menus/ScreenChecks.h"
#include "tests/support/DrawSupport.h"
#include "ui/AskPanel.h"
#include "ui/Language.h"

namespace torva::test {
namespace {

class HotSeatTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        app = OpenHeadlessApp(data, error);
        ASSERT_TRUE(app) << error;
        game().config().AskSelectLang(Language::kRussian);
    }
    GameWorld& game() { return app->game(); }
    GameState& state() { return game().core().gameState; }
    PassDevicePanel& panel() { return game().table().passDevice(); }

    // A Krevel game of `people` on this screen (every seat a person), `timer` the setup's index.
    void Start(int people, int timer = 0) {
        MenuController& menu = game().menu();
        menu.menuGameSettings().ActionToggleGame(ToInt(GameName::Krevel));
        menu.ActionPreparePanelStartSetting(GameType::Friend);
        menu.menuGameSettings().ActionDropPlayersCount(people - 2);
        menu.menuGameSettings().ActionDropSelectTimer(timer);
        menu.ActionStartSettingGame();
    }
    void Save(const std::string& file) {
        app->Frame(1.0f / 60);
        EXPECT_TRUE(app->painter().SavePng((ArtefactFolder() / file).string()));
    }
    // The seats whose hand shows a face-up card now.
    std::vector<int> FaceUpHands() {
        std::vector<int> seats;
        for (int seat = 0; seat < state().players.Count(); ++seat) {
            const Cards* hand = state().cardsonfield.Hand(seat);
            if (hand == nullptr) continue;
            for (const Card& card : hand->cardslist) {
                const GuiCard* view = game().table().field().GetGuiCard(card);
                if (view != nullptr && view->IsFaceUp() && view->activeInHierarchy()) {
                    seats.push_back(seat);
                    break;
                }
            }
        }
        return seats;
    }
    bool WholeHandFaceUp(int seat) {
        const Cards* hand = state().cardsonfield.Hand(seat);
        if (hand == nullptr) return false;
        return std::all_of(hand->cardslist.begin(), hand->cardslist.end(), [&](const Card& card) {
            const GuiCard* view = game().table().field().GetGuiCard(card);
            return view != nullptr && view->IsFaceUp();
        });
    }
    // The lowest point of a seat's hand on the canvas.
    float HandBottom(int seat) {
        float lowest = 1e9f;
        for (const Card& card : state().cardsonfield.Hand(seat)->cardslist) {
            lowest = std::min(lowest, game().table().field().GetGuiCard(card)->WorldPosition().y);
        }
        return lowest;
    }
    bool AnyMarked(int seat) {
        const Cards* hand = state().cardsonfield.Hand(seat);
        return std::any_of(hand->cardslist.begin(), hand->cardslist.end(), [&](const Card& card) {
            const GuiCard* view = game().table().field().GetGuiCard(card);
            return view->shadow.color == GuiCard::kShadowPlayable ||
                   view->shadow.color == GuiCard::kShadowRefused;
        });
    }

    TempFolder data{"torva-hot-seat"};
    std::unique_ptr<Application> app;
};

TEST_F(HotSeatTest, EveryPersonSeesOnlyTheirOwnHandThroughADealAndMore) {
    ASSERT_TRUE(game().core().configSystem.hidehands) << "on by default";
    Start(3);
    TableDriver table(game());
    int panels = 0;
    int moves = 0;
    int summaries = 0;
    int holder = -1;
    bool englishSaved = false;
    for (int guard = 0; guard < 400 && !table.GameOver() && (summaries < 1 || moves < 30);
         ++guard) {
        ASSERT_TRUE(table.WaitForHumanTurn(60, false)) << "stuck at " << moves << " moves";
        if (table.GameOver()) break;
        const int mover = state().gameTurn.playerturnindex;
        SCOPED_TRACE("move " + std::to_string(moves) + " of seat " + std::to_string(mover));
        if (mover != holder) {
            // Someone else is to take the device: every hand hidden under the opaque panel.
            ASSERT_TRUE(panel().Shown());
            EXPECT_EQ(panel().title().text,
                      "Передайте устройство: " + state().players.At(mover)->dataplayer.playername);
            EXPECT_TRUE(FaceUpHands().empty());
            EXPECT_EQ(game().table().places().indexfirst, mover) << "the mover sits at the bottom";
            if (panels == 0) {
                Save("hotseat-pass-ru.png");
                ExpectTextsFit(app->painter(), panel().plate(), "pass panel ru");
            } else if (!englishSaved) {
                game().config().AskSelectLang(Language::kEnglish);
                EXPECT_EQ(panel().title().text,
                          "Pass the device to " + state().players.At(mover)->dataplayer.playername);
                EXPECT_EQ(panel().ready().text, "Tap when ready");
                Save("hotseat-pass-en.png");
                ExpectTextsFit(app->painter(), panel().plate(), "pass panel en");
                game().config().AskSelectLang(Language::kRussian);
                englishSaved = true;
            }
            ++panels;
            // The deal's summary still shows over the panel: a first tap takes it away.
            if (game().table().dealSummary().Shown()) ++summaries;
            ASSERT_TRUE(table.TakeDevice());
            table.Wait(0.5);
        }
        EXPECT_FALSE(panel().Shown());
        holder = mover;
        EXPECT_EQ(FaceUpHands(), std::vector<int>{mover});
        EXPECT_TRUE(WholeHandFaceUp(mover));
        EXPECT_TRUE(AnyMarked(mover)) << "the playable cards are marked";
        for (int seat = 0; seat < state().players.Count(); ++seat) {
            if (seat != mover) {
                EXPECT_LT(HandBottom(mover), HandBottom(seat)) << seat;
            }
        }
        if (moves == 0) Save("hotseat-mover-ru.png");
        ASSERT_TRUE(table.PlayHumanMove()) << "no touch made the move";
        ++moves;
        // Committed: nobody's hand stays face up, whoever is next.
        EXPECT_TRUE(FaceUpHands().empty());
        if (game().table().dealSummary().Shown()) ++summaries;
        for (int frame = 0; frame < 6; ++frame) {
            app->Frame(1.0f / 30);
            if (game().table().dealSummary().Shown()) ++summaries;
            EXPECT_TRUE(FaceUpHands().empty() || !panel().Shown());
        }
    }
    EXPECT_GE(summaries, 1) << "a whole deal was played";
    EXPECT_GE(panels, 3);
    EXPECT_TRUE(englishSaved);
}

TEST_F(HotSeatTest, WithTheSettingOffEveryPersonsHandShowsAsBefore) {
    game().config().SetHideHands(false);
    Start(3);
    TableDriver table(game());
    for (int move = 0; move < 6; ++move) {
        ASSERT_TRUE(table.WaitForHumanTurn(60, false));
        EXPECT_FALSE(panel().Shown());
        for (int seat = 0; seat < 3; ++seat) EXPECT_TRUE(WholeHandFaceUp(seat)) << seat;
        EXPECT_EQ(game().table().places().indexfirst, 0);
        ASSERT_TRUE(table.PlayHumanMove());
    }
}

// The clock of a timed move waits under the panel; the in-game menu opened over it and closed
// again does not let it go, and leaving through that menu still works.
TEST_F(HotSeatTest, ThePanelHoldsTheClockAndTheMenuStillLeaves) {
    Start(2, 1);  // 15 seconds a move
    TableDriver table(game());
    ASSERT_TRUE(table.WaitForHumanTurn(60, false));
    const int step = state().gameTurn.gameturnindex;
    const TimerController& timer = game().table().game().timer();
    ASSERT_TRUE(panel().Shown());
    table.Wait(25);
    EXPECT_EQ(state().gameTurn.gameturnindex, step) << "the move timed out under the panel";
    EXPECT_FALSE(timer.Running());

    table.Click(game().table().menuButton());
    ASSERT_TRUE(game().config().submenu().PanelSubmenu().activeInHierarchy());
    table.Click(game().config().submenu().ButResume());
    table.Wait(25);
    EXPECT_EQ(state().gameTurn.gameturnindex, step) << "the menu let the held clock go";
    EXPECT_TRUE(panel().Shown());

    // Taken, the move's clock runs its whole time.
    ASSERT_TRUE(table.TakeDevice());
    table.Wait(10);
    EXPECT_TRUE(timer.Running());
    EXPECT_EQ(state().gameTurn.gameturnindex, step);
    table.Wait(8);
    EXPECT_GT(state().gameTurn.gameturnindex, step) << "the timed-out move was made";

    ASSERT_TRUE(table.WaitForHumanTurn(60, false));
    ASSERT_TRUE(panel().Shown());
    table.Click(game().table().menuButton());
    table.Click(game().config().submenu().ButLeave());
    ASSERT_TRUE(game().askPanel().shown());
    table.Click(*game().askPanel().buttons().front());  // "Yes"
    EXPECT_TRUE(game().core().flagslocal.stopgame);
    EXPECT_TRUE(game().menu().PanelGUIMenu().activeInHierarchy());
    EXPECT_FALSE(panel().Shown());
}

// A game left midway and continued in a new start shows the panel before any hand; with the
// setting switched off under it, the tap shows the hands as that table does.
TEST(HotSeatContinue, AContinuedGameShowsThePanelFirst) {
    TempFolder folder{"torva-hot-seat-continue"};
    {
        GameWorld world(HeadlessGame(folder, 5));
        TableDriver table(world);
        world.menu().ActionPreparePanelStartSetting(GameType::Friend);
        world.menu().menuGameSettings().ActionDropPlayersCount(1);
        world.menu().ActionStartSettingGame();
        for (int move = 0; move < 3; ++move) {
            ASSERT_TRUE(table.WaitForHumanTurn(60));
            ASSERT_TRUE(table.PlayHumanMove());
        }
        ASSERT_TRUE(table.WaitForHumanTurn(60));
        world.table().game().LeaveGame();
    }
    GameWorld world(HeadlessGame(folder, 6));
    TableDriver table(world);
    // The menu offers to continue games against robots only; the saved game is loaded as it
    // loads one.
    world.menu().ActionPreparePanelStartSetting(GameType::Friend);
    SaveController& saves = world.core().saveController;
    ASSERT_TRUE(saves.GameStateCheck());
    saves.GameStateLoad();
    world.server().ServerSendBegin();
    GameState& state = world.core().gameState;
    ASSERT_EQ(state.players.Count(), 3);
    ASSERT_TRUE(table.WaitForHumanTurn(60, false));
    ASSERT_TRUE(world.table().passDevice().Shown());
    for (int seat = 0; seat < 3; ++seat) {
        for (const Card& card : state.cardsonfield.Hand(seat)->cardslist) {
            EXPECT_FALSE(world.table().field().GetGuiCard(card)->IsFaceUp()) << seat;
        }
    }
    world.config().SetHideHands(false);
    ASSERT_TRUE(table.TakeDevice());
    table.Wait(0.5);
    for (int seat = 0; seat < 3; ++seat) {
        for (const Card& card : state.cardsonfield.Hand(seat)->cardslist) {
            EXPECT_TRUE(world.table().field().GetGuiCard(card)->IsFaceUp()) << seat;
        }
    }
    EXPECT_EQ(world.table().places().indexfirst, 0);
    EXPECT_TRUE(table.PlayHumanMove());
}

// One person among robots, on one screen or against robots, keeps the table as it always was.
TEST_F(HotSeatTest, OnePersonAmongRobotsGetsNoPanel) {
    for (const GameType mode : {GameType::Friend, GameType::Single}) {
        SCOPED_TRACE(ToInt(mode));
        GameSetup setup;
        setup.mode = mode;
        setup.seats = {{PlayerType::Human, "№1"}, {PlayerType::CPU, "R1"}, {PlayerType::CPU, "R2"}};
        ASSERT_TRUE(NewGame(game().core()).Start(setup));
        game().server().ServerSendBegin();
        TableDriver table(game());
        for (int move = 0; move < 4; ++move) {
            ASSERT_TRUE(table.WaitForHumanTurn(60, false));
            EXPECT_FALSE(panel().Shown());
            EXPECT_FALSE(game().table().hotSeat().Active());
            EXPECT_EQ(FaceUpHands(), std::vector<int>{0});
            ASSERT_TRUE(table.PlayHumanMove());
        }
        game().table().game().LeaveGame();
    }
}

}  // namespace
}  // namespace torva::test
