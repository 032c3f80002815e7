// Tests of what a received online state changed: a deal's end told once with the points of the
// deal even when the next deal has begun, a combination told once, and the event marks the server
// keeps in every state announced only when they are news.
#include <gtest/gtest.h>

#include "core/CoreController.h"
#include "flow/StepChanges.h"
#include "tests/support/TestWorld.h"

namespace torva::test {
namespace {

class StepChangesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(PlayToMidTrick(world.core(), 3));
        mid = world.state();
        mid.gameTurn.netindex = "42";
        mid.gameTurn.gameturnindex = 10;
        mid.gameTurn.gameturnevent = GameTurnEvent::turnplayers;
        mid.gameTurn.gameHistory = GameHistory{};
        for (Player& player : mid.players.playerslist) player.datagamescore.score = 0;
        mid.players.playerslist[0].datagamescore.subscore = 33;
        mid.players.playerslist[1].datagamescore.subscore = 12;
    }

    // The next deal, dealt: the first seat won the last one with 31 points or more.
    GameState NextDeal(int step) const {
        GameState next = mid;
        next.gameTurn.gameturnindex = step;
        CardsOnField& field = next.cardsonfield;
        for (Cards& line : field.fieldlist) line.cardslist.clear();
        for (Cards& pile : field.cardstricklist) pile.cardslist.clear();
        for (Player& player : next.players.playerslist) player.datagamescore.subscore = 0;
        next.players.playerslist[0].datagamescore.score = 1;
        next.gameTurn.gameHistory.anyevent = GameHistoryEnyEvent::point31;
        next.gameTurn.gameHistory.anyeventcards = GameHistoryEnyEvent::prepare;
        return next;
    }

    TestWorld world{4};
    GameState mid;
    StepChanges changes;
};

TEST_F(StepChangesTest, ADealEndSeenOnlyInTheNextDealIsToldOnceWithTheDealsPoints) {
    GameState shown = mid;
    EXPECT_FALSE(changes.Take(shown).summary);
    GameState next = NextDeal(14);  // the trick, the end, the new deal: all at once
    const StepChanges::Changes told = changes.Take(next);
    ASSERT_TRUE(told.summary);
    EXPECT_EQ(told.summary->winner, 0);
    EXPECT_EQ(told.summary->seats[0].cardPoints, 33);
    EXPECT_EQ(told.summary->seats[1].cardPoints, 12);
    EXPECT_EQ(told.summary->seats[0].gained, 1);
    EXPECT_EQ(next.gameTurn.gameHistory.anyevent, GameHistoryEnyEvent::point31) << "news";
    EXPECT_EQ(next.gameTurn.gameHistory.anyeventcards, GameHistoryEnyEvent::prepare)
        << "the fresh deal gathers and spreads";

    // The first lead of the new deal: the server still carries both marks.
    GameState led = NextDeal(15);
    led.cardsonfield.fieldlist.front().cardslist.push_back(
        led.cardsonfield.cardshandlist[0].cardslist.back());
    led.cardsonfield.cardshandlist[0].cardslist.pop_back();
    EXPECT_FALSE(changes.Take(led).summary);
    EXPECT_EQ(led.gameTurn.gameHistory.anyevent, GameHistoryEnyEvent::none);
    EXPECT_EQ(led.gameTurn.gameHistory.anyeventcards, GameHistoryEnyEvent::none);
}

TEST_F(StepChangesTest, ACombinationIsToldOnceWithItsLead) {
    GameState shown = mid;
    changes.Take(shown);
    GameState laid = mid;
    laid.gameTurn.gameturnindex = 11;
    Player& holder = laid.players.playerslist[2];
    holder.datagamescore.combocount = 1;
    holder.datagamescore.messageevent = GameHistoryEnyEvent::moskva;
    laid.gameTurn.gameHistory.anyevent = GameHistoryEnyEvent::moskva;
    laid.gameTurn.playertrickindex = 2;
    laid.cardsonfield.throwline = 0;
    const StepChanges::Changes told = changes.Take(laid);
    ASSERT_EQ(told.combos.size(), 1u);
    EXPECT_EQ(told.combos[0].seat, 2);
    EXPECT_EQ(told.combos[0].combo, GameHistoryEnyEvent::moskva);
    EXPECT_EQ(told.comboCards.size(), laid.cardsonfield.fieldlist[0].cardslist.size());
    EXPECT_EQ(laid.gameTurn.gameHistory.anyevent, GameHistoryEnyEvent::moskva);

    GameState later = laid;
    later.gameTurn.gameturnindex = 12;
    later.gameTurn.gameHistory.anyevent = GameHistoryEnyEvent::moskva;
    EXPECT_TRUE(changes.Take(later).combos.empty());
    EXPECT_EQ(later.gameTurn.gameHistory.anyevent, GameHistoryEnyEvent::none);
}

TEST_F(StepChangesTest, AnotherGameOrAnOlderStepIsComparedWithNothing) {
    GameState shown = mid;
    changes.Take(shown);
    for (const char* game : {"42", "43"}) {
        SCOPED_TRACE(game);
        GameState next = NextDeal(std::string(game) == "42" ? 9 : 30);
        next.gameTurn.netindex = game;
        EXPECT_FALSE(changes.Take(next).summary);
        changes.Forget();
        GameState again = mid;
        changes.Take(again);
    }
}

}  // namespace
}  // namespace torva::test
