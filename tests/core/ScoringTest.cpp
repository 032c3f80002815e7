// Tests of the scoring: card points of a trick pile, the end of a deal and of the game in both
// variants, results and experience at the end, and the result orders with their date tie-breaks.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/CoreController.h"
#include "engine/DateTime.h"
#include "engine/Log.h"
#include "tests/support/TestWorld.h"

namespace torva::test {
namespace {

// Builds a table by hand, runs one step of ScoreController and compares the seats, the turn and
// the log with expected values. ScoringFixture owns the world; Table rebuilds its state, so it
// comes first in a test and the points, scores and results are set after it.
// CheckConditionScorePlayers turns the card points in subscore into score when a deal ends, and
// CalculateScores turns the final scores into results and standing entries. PreResultatPlayerScore
// ranks the seats by score and then by date. The ResultComparers tests need no table and call the
// static comparers on loose players.
constexpr ScoreResultat kWin = ScoreResultat::win;
constexpr ScoreResultat kLose = ScoreResultat::lose;
constexpr ScoreResultat kDraw = ScoreResultat::draw;
constexpr ScoreResultat kEndgame = ScoreResultat::endgame;
constexpr ScoreResultat kOut = ScoreResultat::outgame;
constexpr GameTurnEvent kFirstTurn = GameTurnEvent::firstturn;
// Expected after a counted deal in both variants: a Torva win and a Krevel deal that was played
// out.
constexpr GameHistoryEnyEvent kPoint31 = GameHistoryEnyEvent::point31;
constexpr GameHistoryEnyEvent kNoScore = GameHistoryEnyEvent::noscore;

// The world is a member, so each test gets its own log, clock and state.
class ScoringFixture : public ::testing::Test {
protected:
    // A table of `seats` in the variant; the deck is empty and so are the hands, so the deal is
    // played out unless a test puts a card into the deck.
    void Table(int seats, GameName variant) {
        // A fresh state lets a test call Table in a loop: scores, results and history of the pass
        // before are gone. The log belongs to the world and is not reset here.
        state() = GameState{};
        SetUpTable(state(), seats, ParseCards("6T")[0]);
        // The variant is written to the state and to the configuration so that the two agree. The
        // result order follows the copy in the state, as OtherVariantsKeepSeatOrder shows by
        // changing that one alone.
        state().gameSettings.indexgamename = variant;
        world.core().configSystem.indexgamename = variant;
        turn().rubber = 1;
    }
    // One card in the deck is enough to keep the deal from counting as played out, even with the
    // hands empty.
    void DealGoesOn() { state().cardsonfield.deck.cardslist = ParseCards("7S"); }
    // Values go to the seats from 0 upwards. There may be fewer values than seats, which leaves
    // the rest unchanged, but not more, because seat() does not check its index.
    void Subscores(const std::vector<int>& values) {
        for (size_t i = 0; i < values.size(); ++i)
            seat(static_cast<int>(i)).datagamescore.subscore = values[i];
    }
    void Scores(const std::vector<int>& values) {
        for (size_t i = 0; i < values.size(); ++i)
            seat(static_cast<int>(i)).datagamescore.score = values[i];
    }
    std::vector<int> ScoresNow() {
        std::vector<int> values;
        for (const Player& player : state().players.playerslist)
            values.push_back(player.datagamescore.score);
        return values;
    }
    std::vector<int> SubscoresNow() {
        std::vector<int> values;
        for (const Player& player : state().players.playerslist)
            values.push_back(player.datagamescore.subscore);
        return values;
    }
    std::vector<ScoreResultat> Results() {
        std::vector<ScoreResultat> values;
        for (const Player& player : state().players.playerslist)
            values.push_back(player.datagamescore.resultat);
        return values;
    }

    GameState& state() { return world.state(); }
    GameTurn& turn() { return state().gameTurn; }
    // The reference leads into the player list, so it must not be kept across a change of the
    // list's size or a new call of Table.
    Player& seat(int index) { return state().players.playerslist[static_cast<size_t>(index)]; }
    ScoreController& score() { return world.core().scoreController; }

    TestWorld world;
};

// The subscore is set from the pile each time, so repeated calls on the same pile give the same
// number. Seats that do not hold the trick keep theirs.
TEST_F(ScoringFixture, TrickPointsAreTheHoldersWholePile) {
    Table(3, GameName::Torva);
    turn().playertrickindex = 1;
    state().cardsonfield.cardstricklist[1].cardslist = ParseCards("10S AS KS 6H");
    Subscores({9, 7, 5});
    score().CalculateScorePlayerTrick();
    EXPECT_EQ(SubscoresNow(), (std::vector<int>{9, 25, 5}));  // recounted, not added to 7

    // The jack adds 2 to the pile's 25. Adding the new count to the old subscore would give 52
    // instead of 27.
    state().cardsonfield.cardstricklist[1].cardslist.push_back(ParseCards("JH")[0]);
    score().CalculateScorePlayerTrick();
    EXPECT_EQ(seat(1).datagamescore.subscore, 27);

    turn().playertrickindex = -1;  // no holder: nothing to count
    score().CalculateScorePlayerTrick();
    EXPECT_EQ(SubscoresNow(), (std::vector<int>{9, 27, 5}));
}

TEST_F(ScoringFixture, KrevelPenaltiesByCardPoints) {
    // The pairs sit on the edges of the bands: 0 points cost 6, 1 to 30 cost 4, 31 to 59 cost 2,
    // and 60 or more cost nothing. A negative count falls into no band and costs nothing either.
    const std::vector<std::pair<int, int>> cases = {{0, 6},  {1, 4},  {15, 4}, {30, 4}, {31, 2},
                                                    {59, 2}, {60, 0}, {90, 0}, {-1, 0}};
    for (const auto& [points, penalty] : cases) {
        Table(2, GameName::Krevel);
        // Starting from 1 shows that the penalty is added to the score and does not replace it: 0
        // points give 1 + 6 = 7.
        Scores({1, 1});
        Subscores({points, 60});
        score().CheckConditionScorePlayers();
        EXPECT_EQ(seat(0).datagamescore.score, 1 + penalty) << "points " << points;
    }
}

// One seat stands in each penalty band, so a single call shows all four. The deck and hands are
// empty, which is what makes the deal count as over.
TEST_F(ScoringFixture, KrevelDealPlayedOutScoresEveryoneAndStartsANewDeal) {
    Table(4, GameName::Krevel);
    Subscores({0, 15, 31, 60});
    turn().rubber = 3;
    score().CheckConditionScorePlayers();
    EXPECT_EQ(ScoresNow(), (std::vector<int>{6, 4, 2, 0}));
    EXPECT_EQ(SubscoresNow(), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(turn().gameFinishStatus.finishgame, 0);  // 6 is below the limit 12
    EXPECT_EQ(turn().gameturnevent, kFirstTurn);
    EXPECT_EQ(turn().rubber, 4);
    EXPECT_EQ(turn().gameHistory.anyevent, kPoint31);
}

// The subscores 0 and 15 would cost 6 and 4 in a finished deal. With a card left in the deck
// neither the scores nor the deal counter move.
TEST_F(ScoringFixture, KrevelDealNotPlayedOutChangesNothing) {
    Table(2, GameName::Krevel);
    DealGoesOn();
    Subscores({0, 15});
    score().CheckConditionScorePlayers();
    EXPECT_EQ(ScoresNow(), (std::vector<int>{0, 0}));
    EXPECT_EQ(SubscoresNow(), (std::vector<int>{0, 15}));
    EXPECT_EQ(turn().rubber, 1);
    EXPECT_EQ(turn().gameturnevent, GameTurnEvent::turnplayers);
}

// The new scores are 4 + 4 = 8, 0 + 6 = 6 and 1 + 2 = 3. The limit must not cut the loop over the
// seats short, or seats 1 and 2 would miss their penalties for the last deal.
TEST_F(ScoringFixture, KrevelLimitEndsTheGameAfterEveryoneGotTheirPenalty) {
    Table(4, GameName::Krevel);
    state().gameSettings.indexpenaltyscore = 0;  // limit 6
    // With 0 card points this seat would get 6 if it were still in the game, so its unchanged 0
    // proves that it is skipped.
    seat(3).datagamescore.resultat = kOut;
    Scores({4, 0, 1, 0});
    Subscores({15, 0, 31, 0});
    score().CheckConditionScorePlayers();
    // Seat 0 reaches 8 first; the players after it are scored all the same, the outgame one not.
    EXPECT_EQ(ScoresNow(), (std::vector<int>{8, 6, 3, 0}));
    EXPECT_EQ(turn().gameFinishStatus.finishgame, 1);
    // In Krevel the deal counter advances even when the game ends, while the Torva counter stays
    // at the last deal.
    EXPECT_EQ(turn().rubber, 2);
}

// Seat 0 with 30 stays one point below the mark and keeps its score. Seat 1 reaches it and goes
// from 1 to 2 at once, although the deck still holds a card.
TEST_F(ScoringFixture, TorvaExactly31WinsTheDeal) {
    Table(3, GameName::Torva);
    DealGoesOn();
    turn().rubber = 3;
    Subscores({30, 31, 12});
    Scores({2, 1, 0});
    // The fixed clock makes the winner's date predictable, and the older date set next shows that
    // the win overwrites it. That date later breaks ties in the result order.
    world.clock().SetFixed(datetime::Parse("2026/12/23 11:30:15"));
    seat(1).datagamescore.date = "2026/01/01 08:00:00";

    score().CheckConditionScorePlayers();

    EXPECT_EQ(ScoresNow(), (std::vector<int>{2, 2, 0}));
    EXPECT_EQ(seat(1).datagamescore.date, "2026/12/23 11:30:15");
    EXPECT_EQ(turn().gameHistory.playerindex, 1);
    EXPECT_EQ(turn().gameHistory.anyevent, kPoint31);
    EXPECT_EQ(turn().gameturnevent, kFirstTurn);
    EXPECT_EQ(turn().rubber, 4);
    EXPECT_EQ(turn().gameFinishStatus.finishgame, 0);
    EXPECT_EQ(SubscoresNow(), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(world.log().Lines().back(), "P1 0");
}

// 30 is the highest count that does not win. The missing history event and the empty log show that
// the check left no trace of a deal end.
TEST_F(ScoringFixture, TorvaBelowTheMarkWhileCardsRemainLetsTheDealGoOn) {
    Table(2, GameName::Torva);
    DealGoesOn();
    Subscores({30, 30});
    score().CheckConditionScorePlayers();
    EXPECT_EQ(SubscoresNow(), (std::vector<int>{30, 30}));
    EXPECT_EQ(turn().gameturnevent, GameTurnEvent::turnplayers);
    EXPECT_EQ(turn().gameHistory.anyevent, GameHistoryEnyEvent::none);
    EXPECT_TRUE(world.log().Lines().empty());
}

// One win in a given deal: the number-of-deals setting and the deal counter before, then the
// counter and finishgame expected after it.
struct RubberCase {
    int indexrubber;
    int rubber;
    int rubberAfter;
    int finish;
};

TEST_F(ScoringFixture, TorvaWinOfTheLastDealEndsTheGame) {
    // Setting 0 makes deal 11 the last and setting 1 makes it deal 21. A win before that moves the
    // counter on, as 10 to 11; a win in the last deal leaves it there and sets finishgame to 1.
    const std::vector<RubberCase> cases = {
        {0, 10, 11, 0}, {0, 11, 11, 1}, {1, 11, 12, 0}, {1, 21, 21, 1}};
    for (const auto& c : cases) {
        Table(2, GameName::Torva);
        DealGoesOn();
        state().gameSettings.indexrubber = c.indexrubber;
        turn().rubber = c.rubber;
        // 40 lies beyond the mark, so passing 31 wins just as hitting it does.
        Subscores({0, 40});
        score().CheckConditionScorePlayers();
        EXPECT_EQ(turn().rubber, c.rubberAfter) << c.indexrubber << "/" << c.rubber;
        EXPECT_EQ(turn().gameFinishStatus.finishgame, c.finish) << c.indexrubber << "/" << c.rubber;
        // The win of the last deal still earns its point before the game closes.
        EXPECT_EQ(seat(1).datagamescore.score, 1);
    }
}

// The deal closes like a won one, with the subscores cleared and the counter going from 5 to 6,
// but nobody gets a point and no event is recorded in the history.
TEST_F(ScoringFixture, TorvaOutgamePlayerReachingTheMarkScoresNothingButTheDealCounts) {
    Table(3, GameName::Torva);
    DealGoesOn();
    seat(0).datagamescore.resultat = kOut;
    Subscores({35, 31, 0});
    turn().rubber = 5;
    score().CheckConditionScorePlayers();
    // The outgame seat comes first in seat order, so seat 1 does not win either.
    EXPECT_EQ(ScoresNow(), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(turn().gameHistory.anyevent, GameHistoryEnyEvent::none);
    EXPECT_EQ(turn().rubber, 6);
    EXPECT_EQ(SubscoresNow(), (std::vector<int>{0, 0, 0}));
}

// Both seats stop at 30 with no cards left, so nobody can reach 31 any more. The card points are
// cleared for another try, while the scores and the deal number stay as they were.
TEST_F(ScoringFixture, TorvaCardsRunOutWithoutAWinnerReplaysTheDeal) {
    Table(2, GameName::Torva);
    turn().rubber = 4;
    Subscores({30, 30});
    Scores({2, 1});
    score().CheckConditionScorePlayers();
    EXPECT_EQ(world.log().Lines().back(), "ни у кого нет счёта");
    EXPECT_EQ(turn().gameHistory.anyevent, kNoScore);
    EXPECT_EQ(turn().gameturnevent, kFirstTurn);
    EXPECT_EQ(turn().rubber, 4);
    EXPECT_EQ(turn().gameFinishStatus.finishgame, 0);
    EXPECT_EQ(ScoresNow(), (std::vector<int>{2, 1}));
    EXPECT_EQ(SubscoresNow(), (std::vector<int>{0, 0}));
}

TEST_F(ScoringFixture, TorvaCardsRunOutAfterACountedDealDoesNothingMore) {
    Table(2, GameName::Torva);
    // The recorded event is what tells this case from a deal without a winner. If it were ignored,
    // the run-out would be taken for one, the event would become noscore and the subscores would
    // be cleared.
    turn().gameHistory.anyevent = kPoint31;
    Subscores({3, 4});
    score().CheckConditionScorePlayers();
    EXPECT_EQ(turn().gameHistory.anyevent, kPoint31);
    EXPECT_EQ(SubscoresNow(), (std::vector<int>{3, 4}));
    EXPECT_TRUE(world.log().Lines().empty());
}

// In Torva the highest score leads. Two seats share the 5, so both draw instead of the first one
// winning, and the seat with 3 loses.
TEST_F(ScoringFixture, TorvaResultsWithATieForTheLead) {
    Table(3, GameName::Torva);
    Scores({5, 3, 5});
    score().CalculateScores();
    EXPECT_EQ(Results(), (std::vector<ScoreResultat>{kDraw, kLose, kDraw}));
    for (int index = 0; index < 3; ++index) {
        const auto& standing = seat(index).datatopscore.datalist;
        // The size is asserted first because the following checks read entry 0, which does not
        // exist in an empty list.
        ASSERT_EQ(standing.size(), 1u);
        EXPECT_EQ(standing[0].win, 0) << index;  // a draw counts no win
        // In Torva the experience gained is the seat's own score, whatever its result.
        EXPECT_EQ(standing[0].exp, seat(index).datagamescore.score) << index;
        EXPECT_EQ(standing[0].field, 0);
    }
}

// In Krevel the lowest penalty wins, here seat 1 with 2.
TEST_F(ScoringFixture, KrevelResultsAndGainsFromTheOthersPenalties) {
    Table(3, GameName::Krevel);
    Scores({12, 2, 7});
    seat(1).datagamescore.date = "2026/11/02 09:15:00";
    score().CalculateScores();
    EXPECT_EQ(Results(), (std::vector<ScoreResultat>{kLose, kWin, kLose}));
    // Each gain is the sum of the other seats' penalties: 2 + 7 = 9, 12 + 7 = 19 and 12 + 2 = 14.
    const std::vector<int> gains = {9, 19, 14};
    for (int index = 0; index < 3; ++index) {
        const auto& standing = seat(index).datatopscore.datalist;
        ASSERT_EQ(standing.size(), 1u);
        EXPECT_EQ(standing[0].exp, gains[static_cast<size_t>(index)]) << index;
        EXPECT_EQ(standing[0].win, index == 1 ? 1 : 0) << index;
        EXPECT_EQ(standing[0].field, 1);
        EXPECT_EQ(standing[0].date, seat(index).datagamescore.date);
    }
}

// The entry is chosen by its field value, not by its position, so the one of the other variant is
// put first. It must keep its 50, while the Torva entry grows from 10 to 14 and its wins from 2 to
// 3.
TEST_F(ScoringFixture, StandingAccumulatesInTheEntryOfTheVariant) {
    Table(2, GameName::Torva);
    Scores({4, 1});
    Data other;
    other.field = 1;
    other.exp = 50;
    Data mine;
    mine.field = 0;
    mine.exp = 10;
    mine.win = 2;
    seat(0).datatopscore.datalist = {other, mine};
    score().CalculateScores();
    const auto& standing = seat(0).datatopscore.datalist;
    ASSERT_EQ(standing.size(), 2u);
    EXPECT_EQ(standing[0].exp, 50);
    EXPECT_EQ(standing[1].exp, 14);
    EXPECT_EQ(standing[1].win, 3);
}

// A seat left alone has nobody to beat, so with a score of 0 it gets endgame. Its standing entry
// is still created, with nothing gained.
TEST_F(ScoringFixture, OneRemainingPlayerAtZeroGetsEndgameAndNoWin) {
    Table(3, GameName::Torva);
    Scores({0, 3, 2});
    seat(1).datagamescore.resultat = kOut;
    seat(2).datagamescore.resultat = kOut;
    turn().gameFinishStatus.finishgame = 2;
    score().CalculateScores();
    EXPECT_EQ(Results(), (std::vector<ScoreResultat>{kEndgame, kOut, kOut}));
    ASSERT_EQ(seat(0).datatopscore.datalist.size(), 1u);
    EXPECT_EQ(seat(0).datatopscore.datalist[0].win, 0);
    EXPECT_EQ(seat(0).datatopscore.datalist[0].exp, 0);
    EXPECT_TRUE(seat(1).datatopscore.datalist.empty());  // players who left gain nothing
    EXPECT_TRUE(seat(2).datatopscore.datalist.empty());
}

// With two seats left the normal comparison applies, and equal zeros are a draw. The 4 of the seat
// that left does not count as the lead.
TEST_F(ScoringFixture, TwoRemainingPlayersAtZeroBothDraw) {
    Table(3, GameName::Torva);
    Scores({0, 4, 0});
    seat(1).datagamescore.resultat = kOut;
    score().CalculateScores();
    EXPECT_EQ(Results(), (std::vector<ScoreResultat>{kDraw, kOut, kDraw}));
}

// The 9 of the outgame seat is the highest score but neither takes the win nor lifts its rank, so
// seat 1 wins with 1.
TEST_F(ScoringFixture, OutgamePlayersKeepOutgameAndRankLast) {
    Table(3, GameName::Torva);
    Scores({9, 1, 0});
    seat(0).datagamescore.resultat = kOut;
    score().CalculateScores();
    EXPECT_EQ(Results(), (std::vector<ScoreResultat>{kOut, kWin, kLose}));
    const std::vector<Player*> order = score().PreResultatPlayerScore();
    ASSERT_EQ(order.size(), 3u);
    // The order holds pointers to the players in the state, not copies, so comparing addresses
    // identifies the seats.
    EXPECT_EQ(order[0], &seat(1));
    EXPECT_EQ(order[2], &seat(0));
}

// One ranking of three seats. Scores and dates are given by seat, outgame lists the seats that
// left, and the name labels a failure.
struct OrderCase {
    const char* name;
    GameName variant;
    std::vector<int> scores;
    std::vector<const char*> dates;
    std::vector<int> outgame;
    std::vector<int> expected;  // seats in result order
};

TEST_F(ScoringFixture, ResultOrders) {
    // In time c comes before b and b before a, so a tie between the three must come out as c, b,
    // a.
    const char* a = "2026/12/23 10:00:05";
    const char* b = "2026/12/23 09:59:59";
    const char* c = "2026/12/22 23:00:00";
    // An outgame seat is ranked by a substitute score at the bad end of its variant: -1 lies below
    // a Torva score of 0, and 100 lies above the Krevel penalty of 60. Its own 9 or 0 would have
    // put it first.
    const std::vector<OrderCase> cases = {
        {"torva by score", GameName::Torva, {1, 5, 3}, {a, a, a}, {}, {1, 2, 0}},
        {"torva tie: earlier date first", GameName::Torva, {4, 4, 4}, {a, b, c}, {}, {2, 1, 0}},
        {"torva outgame as -1", GameName::Torva, {9, 0, 2}, {a, a, a}, {0}, {2, 1, 0}},
        {"krevel by score", GameName::Krevel, {8, 2, 5}, {a, a, a}, {}, {1, 2, 0}},
        {"krevel tie: earlier date first", GameName::Krevel, {3, 3, 9}, {a, b, a}, {}, {1, 0, 2}},
        {"krevel outgame as 100", GameName::Krevel, {0, 60, 7}, {a, a, a}, {0}, {2, 1, 0}},
    };
    for (const auto& test : cases) {
        Table(3, test.variant);
        Scores(test.scores);
        for (int index = 0; index < 3; ++index) {
            seat(index).datagamescore.date = test.dates[static_cast<size_t>(index)];
        }
        for (int index : test.outgame) seat(index).datagamescore.resultat = kOut;
        std::vector<int> seats;
        for (const Player* player : score().PreResultatPlayerScore()) {
            // The pointer difference is the seat index. This needs the returned pointers to lead
            // into the player list itself.
            seats.push_back(static_cast<int>(player - &seat(0)));
        }
        EXPECT_EQ(seats, test.expected) << test.name;
    }
}

TEST_F(ScoringFixture, OtherVariantsKeepSeatOrder) {
    Table(3, GameName::Torva);
    // 7 stands for neither variant. The scores 1, 9, 5 would give the seats 1, 2, 0 in Torva and
    // 0, 2, 1 in Krevel, so seat order cannot be mistaken for either ranking.
    state().gameSettings.indexgamename = static_cast<GameName>(7);
    Scores({1, 9, 5});
    const std::vector<Player*> order = score().PreResultatPlayerScore();
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], &seat(0));
    EXPECT_EQ(order[1], &seat(1));
    EXPECT_EQ(order[2], &seat(2));
}

// The scores are equal, so the date alone decides. A negative result puts the first argument
// ahead, a positive one the second, and 0 means a full tie.
TEST(ResultComparers, DatesAreComparedAsMoments) {
    Player first;
    Player second;
    first.datagamescore.score = second.datagamescore.score = 3;
    // The same moment written two ways: the texts differ, the moments do not.
    first.datagamescore.date = "2026/12/23 10:01:00";
    // Second 60 carries over into the next minute, which makes this 10:01:00.
    second.datagamescore.date = "2026/12/23 10:00:60";
    EXPECT_EQ(ScoreController::SortBestScores(first, second), 0);
    EXPECT_EQ(ScoreController::SortDownBestScores(first, second), 0);
    second.datagamescore.date = "2026/12/23 10:00:59";
    // The earlier date goes ahead in both comparers, so the later first player gives a positive
    // result here.
    EXPECT_GT(ScoreController::SortBestScores(first, second), 0);
    EXPECT_LT(ScoreController::SortDownBestScores(second, first), 0);
    // Across a change of day and month the moments still decide.
    first.datagamescore.date = "2026/12/01 00:00:00";
    // Comparing the day numbers alone, 30 against 1, would turn this order round.
    second.datagamescore.date = "2026/11/30 23:59:59";
    EXPECT_GT(ScoreController::SortBestScores(first, second), 0);
}

TEST(ResultComparers, BestExpOrdersByExpThenEarlierDate) {
    // Builds a player with a single standing entry, the one whose experience and date the comparer
    // reads.
    auto entry = [](int exp, const char* date) {
        Player player;
        Data data;
        data.exp = exp;
        data.date = date;
        player.datatopscore.datalist.push_back(data);
        return player;
    };
    const Player strong = entry(40, "2026/12/23 10:00:00");
    // The weak player has the earlier date, which must not matter while the experience differs.
    const Player weak = entry(10, "2026/01/01 10:00:00");
    const Player strongEarlier = entry(40, "2026/12/22 10:00:00");
    EXPECT_LT(ScoreController::SortBestExp(strong, weak), 0);
    EXPECT_GT(ScoreController::SortBestExp(weak, strong), 0);
    EXPECT_GT(ScoreController::SortBestExp(strong, strongEarlier), 0);
    // 09:59:60 is the same moment as 10:00:00, so equal experience gives a full tie.
    EXPECT_EQ(ScoreController::SortBestExp(strong, entry(40, "2026/12/23 09:59:60")), 0);
}

// The search starts from 0, so negative scores never show: the highest here is -2 and the answer
// is still 0. An empty player list gives 0 in the same way.
TEST_F(ScoringFixture, HighestPenaltyIsAtLeastZero) {
    Table(3, GameName::Krevel);
    Scores({-5, -2, -9});
    EXPECT_EQ(score().GetMaxPenaltyPlayers(), 0);
    Scores({3, 9, 1});
    EXPECT_EQ(score().GetMaxPenaltyPlayers(), 9);
    state().players.RemoveAll();
    EXPECT_EQ(score().GetMaxPenaltyPlayers(), 0);
}

// Both parts must arrive, the score of the running game and the standing entries. The local player
// is kept in the core, apart from the players of the state.
TEST_F(ScoringFixture, CurrentScoreGoesToTheLocalPlayer) {
    Table(2, GameName::Torva);
    seat(1).datagamescore.score = 7;
    seat(1).datatopscore.datalist.push_back(Data{});
    seat(1).datatopscore.datalist[0].exp = 33;
    score().CurrentScoreToLocalplayer(seat(1));
    const Player& local = world.core().localplayer;
    EXPECT_EQ(local.datagamescore.score, 7);
    ASSERT_EQ(local.datatopscore.datalist.size(), 1u);
    EXPECT_EQ(local.datatopscore.datalist[0].exp, 33);
}

}  // namespace
}  // namespace torva::test
