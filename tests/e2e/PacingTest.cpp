// The pace of a robots' game on the headless application at each game speed: how long a taken
// trick stays on the table before it is gathered, and when the first move opens after the start
// notice.
#include <vector>

#include <gtest/gtest.h>

#include "app/GameScreen.h"
#include "app/GameWorld.h"
#include "core/CoreController.h"
#include "core/NewGame.h"
#include "flow/GameController.h"
#include "flow/ServerController.h"
#include "tests/e2e/TableDriver.h"
#include "ui/PopupMessage.h"

namespace torva::test {
namespace {

GameWorldOptions AtSpeed(const TempFolder& folder, GameSpeed speed) {
    GameWorldOptions options = HeadlessGame(folder, 9);
    options.gamespeed = speed;
    return options;
}

// A Torva game of three robots begun as self-play begins one; its first step has set the table
// up and shown the start notice.
void BeginRobotGame(GameWorld& world) {
    GameSetup setup;
    setup.mode = GameType::Single;
    setup.variant = GameName::Torva;
    for (int seat = 0; seat < 3; ++seat) {
        setup.seats.push_back({PlayerType::CPU, "CPU" + std::to_string(seat)});
    }
    ASSERT_TRUE(NewGame(world.core()).Start(setup));
    world.server().ServerSendBegin();
}

std::vector<Vec2> Places(TableDriver& table, const std::vector<Card>& cards) {
    std::vector<Vec2> places;
    for (const Card& card : cards) places.push_back(table.CardOnCanvas(card).value_or(Vec2{}));
    return places;
}

struct SpeedCase {
    GameSpeed speed;
    bool relaxed;
};
const SpeedCase kSpeeds[] = {{GameSpeed::Relaxed, true}, {GameSpeed::Fast, false}};

TEST(Pacing, ATakenTrickStaysOnTheTableAboutASecondWhenRelaxed) {
    for (const SpeedCase& c : kSpeeds) {
        SCOPED_TRACE(c.relaxed ? "relaxed" : "fast");
        TempFolder folder{"torva-pacing"};
        GameWorld world(AtSpeed(folder, c.speed));
        TableDriver table(world);
        BeginRobotGame(world);
        GameState& state = world.core().gameState;
        // Until the first trick is taken: its cards have gone to the taker's pile in the state.
        for (int frame = 0; frame < 3000 && state.gameTurn.gameturnevent != GameTurnEvent::trick;
             ++frame) {
            table.Wait(1.0 / 30);
        }
        ASSERT_EQ(state.gameTurn.gameturnevent, GameTurnEvent::trick);
        const Cards* pile = state.cardsonfield.Trick(state.gameTurn.playertrickindex);
        ASSERT_NE(pile, nullptr);
        const std::vector<Card> trick = pile->cardslist;
        ASSERT_GE(trick.size(), 3u);

        const std::vector<Vec2> taken = Places(table, trick);
        table.Wait(0.8);
        const std::vector<Vec2> settled = Places(table, trick);
        table.Wait(0.25);
        const std::vector<Vec2> atASecond = Places(table, trick);
        table.Wait(2.0);
        const std::vector<Vec2> gathered = Places(table, trick);
        for (size_t i = 0; i < trick.size(); ++i) {
            SCOPED_TRACE(i);
            // Relaxed: still lying where it was laid a second on; Fast: already gone by then.
            EXPECT_EQ(atASecond[i] == settled[i] && atASecond[i] != gathered[i], c.relaxed);
        }
        EXPECT_NE(taken, gathered) << "the trick is gathered in the end";
    }
}

TEST(Pacing, TheFirstMoveWaitsForTheStartNoticeWhenRelaxed) {
    for (const SpeedCase& c : kSpeeds) {
        SCOPED_TRACE(c.relaxed ? "relaxed" : "fast");
        TempFolder folder{"torva-pacing"};
        GameWorld world(AtSpeed(folder, c.speed));
        TableDriver table(world);
        BeginRobotGame(world);
        const double begun = world.scheduler().Now();
        ASSERT_FALSE(world.popup().messagelist().empty()) << "the start notice is up";
        const GameController& flow = world.table().game();
        for (int frame = 0; frame < 300 && !flow.RobotPending(); ++frame) table.Wait(1.0 / 30);
        ASSERT_TRUE(flow.RobotPending()) << "the first move opened";
        const double opened = world.scheduler().Now() - begun;
        if (c.relaxed) {
            EXPECT_GE(opened, kNoticeSeconds);
            EXPECT_TRUE(world.popup().messagelist().empty()) << "the notice has gone";
        } else {
            EXPECT_LT(opened, 1.5) << "two steps of half a second, as ever";
        }
    }
}

}  // namespace
}  // namespace torva::test
