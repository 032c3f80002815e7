// Tests of the turn timer: the reports of a countdown, a hold of it, their classification and the
// time text, and the timer's part in a game: the warnings, the closing of input and the automatic
// move.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "flow/TimerController.h"
#include "tests/flow/FlowWorld.h"

namespace torva::test {
namespace {

// Runs a TimerController on a scheduler moved by hand, so minutes of countdown pass without real
// waiting. The fixture tests drive the timer alone and compare the seconds its listeners were
// told, while the TimerInGame tests open a timed game through FlowWorld and read the observer's
// calls and the committed step. A countdown reports its full time at once, then one number a
// second past 0 down to -2, the end of the grace. The length must be set with SetSecondsTimer
// before StarTimer when the timer is driven alone.
constexpr int kFifteenSeconds = 1;  // index of 15 in the timer list

class TimerFixture : public ::testing::Test {
protected:
    TimerFixture() {
        world.state().gameSettings.indextimerstarted = kFifteenSeconds;
        // This listener is added before one a test adds itself, so a report is already in the list
        // when the later listener reacts to it.
        timer.TimerControllerLocalData.Add([this](int s) { reports.push_back(s); });
    }

    TestWorld world;
    Scheduler scheduler;
    TimerController timer{world.core(), scheduler};
    std::vector<int> reports;
};

TEST_F(TimerFixture, FifteenSecondsReportDownToTheEndOfTheGraceAndStop) {
    timer.SetSecondsTimer(15);
    timer.StarTimer();
    EXPECT_EQ(reports, std::vector<int>{15}) << "the first report comes at once";
    // The report of 15 has reached the listeners, yet timestream still reads 0 right after the
    // start.
    EXPECT_EQ(timer.dataTimer.timestream, 0);
    scheduler.Advance(30.0, 0.05f);
    std::vector<int> expected;
    // 15 down to -2 makes 18 reports, the last one 17 seconds after the start; the 30 seconds
    // above leave ample room for a report too many to show up.
    for (int s = 15; s >= -2; --s) expected.push_back(s);
    EXPECT_EQ(reports, expected);
    EXPECT_FALSE(timer.Running());
    EXPECT_TRUE(timer.dataTimer.flagEndDelayTimer);
    EXPECT_EQ(scheduler.PendingTasks(), 0u);
}

TEST_F(TimerFixture, ARestartReplacesTheRunningCountdownAndAStopEndsIt) {
    timer.SetSecondsTimer(15);
    timer.StarTimer();
    // Just over three seconds give 14, 13 and 12 after the immediate 15. The restart then reports
    // 15 anew, and one more second gives 14: six reports in all, the count that must still hold
    // after the stop.
    scheduler.Advance(3.02, 0.05f);
    timer.StarTimer();
    scheduler.Advance(1.0, 0.05f);
    EXPECT_EQ(reports, (std::vector<int>{15, 14, 13, 12, 15, 14}));
    timer.StopTimer();
    scheduler.Advance(20.0, 0.05f);
    EXPECT_EQ(reports.size(), 6u);
    EXPECT_FALSE(timer.dataTimer.isTimer);
}

TEST_F(TimerFixture, ARestartFromAReportHandsOverEvenInALongFrame) {
    // As the automatic move does: the report -2 ends the move and the next move's time starts.
    timer.TimerControllerLocalData.Add([this](int s) {
        // The size limit ends the chain: the first -2 is the sixth report and restarts the timer,
        // while a second -2 would be the twelfth and would not.
        if (s == TimerController::kGraceEnd && reports.size() < 10) timer.StarTimer();
    });
    timer.SetSecondsTimer(3);
    timer.StarTimer();
    // One frame of four seconds has to deliver 2, 1, 0 and -1. The second frame reaches -2 after
    // its first second, and the restart reports 3. The three seconds left of that frame are not
    // charged to the new countdown, so the next report, 2, comes a full second later.
    scheduler.Tick(4.0f);
    scheduler.Tick(4.0f);
    EXPECT_EQ(reports, (std::vector<int>{3, 2, 1, 0, -1, -2, 3}))
        << "the old countdown must not go on counting the new one";
    scheduler.Tick(1.0f);
    EXPECT_EQ(reports.back(), 2);
}

TEST_F(TimerFixture, AHeldCountdownWaitsWithItsSecondsLeftAndGoesOnWhenReleased) {
    timer.SetSecondsTimer(15);
    timer.StarTimer();
    scheduler.Advance(3.5, 0.05f);  // half a second into the fourth
    timer.Hold(true);
    scheduler.Advance(60.0, 0.05f);
    EXPECT_EQ(reports, (std::vector<int>{15, 14, 13, 12}));
    EXPECT_EQ(timer.countDownValue, 12);
    timer.Hold(false);
    // Half a second had passed since the report of 12 when the hold began, so 0.6 seconds after
    // the release are enough for 11. A hold that restarted the second would still show 12 here.
    scheduler.Advance(0.6, 0.05f);
    EXPECT_EQ(reports.back(), 11) << "the half second already gone counts";

    // A move started during a hold shows its full time and waits for the release.
    timer.Hold(true);
    timer.StarTimer();
    scheduler.Advance(60.0, 0.05f);
    EXPECT_EQ(reports.back(), 15);
    timer.Hold(false);
    scheduler.Advance(1.02, 0.05f);
    EXPECT_EQ(reports.back(), 14);

    // A move ended during a hold stays ended after it.
    timer.Hold(true);
    timer.StopTimer();
    // The release must not revive a countdown that was stopped while held; both the unchanged
    // report count and the empty scheduler show it.
    timer.Hold(false);
    const size_t made = reports.size();
    scheduler.Advance(20.0, 0.05f);
    EXPECT_EQ(reports.size(), made);
    EXPECT_EQ(scheduler.PendingTasks(), 0u);
}

TEST_F(TimerFixture, ANoLimitTimerNeverReports) {
    timer.SetSecondsTimer(0);
    timer.StarTimer();
    scheduler.Advance(400.0, 0.5f);
    EXPECT_TRUE(reports.empty());
    // isTimer is true although nothing is counted, so it does not tell that reports will come.
    EXPECT_TRUE(timer.dataTimer.isTimer);
}

struct FlagCase {
    int seconds;
    int timestream;  // after the report, from 7 before it
    bool end, ten, delay;
};

TEST_F(TimerFixture, ClassifiesEachReport) {
    // The edges matter here: 0 alone sets the end flag, 1 and 9 set the ten-second flag but 10
    // does not, and -2 alone sets the delay flag. Negative reports leave timestream at the 7 put
    // in before.
    const std::vector<FlagCase> cases = {
        {-3, 7, false, false, false},  {-2, 7, false, false, true},
        {-1, 7, false, false, false},  {0, 0, true, false, false},
        {1, 1, false, true, false},    {9, 9, false, true, false},
        {10, 10, false, false, false}, {300, 300, false, false, false},
    };
    for (const FlagCase& c : cases) {
        timer.dataTimer.timestream = 7;
        // Both flags go in as true, so a false in the result shows that the call cleared them and
        // did not merely leave them alone.
        timer.dataTimer.flagEndTimer = timer.dataTimer.flagEndTenSecond = true;
        const auto data = timer.SetFlagsAtTimer(c.seconds);
        EXPECT_EQ(data.timestream, c.timestream) << c.seconds;
        EXPECT_EQ(data.flagEndTimer, c.end) << c.seconds;
        EXPECT_EQ(data.flagEndTenSecond, c.ten) << c.seconds;
        EXPECT_EQ(data.flagEndDelayTimer, c.delay) << c.seconds;
    }
    // The fixture chose the 15-second entry, so 6 seconds left are 6 / 15 = 0.4 of the whole time.
    timer.dataTimer.timestream = 6;
    EXPECT_FLOAT_EQ(timer.GetRelativeTime(), 0.4f);
}

TEST(TimeFormat, MinutesAndSecondsWithLeadingZeros) {
    const std::vector<std::pair<int, std::string>> cases = {
        {65, "01:05"}, {600, "10:00"}, {0, "00:00"}, {59, "00:59"}, {9, "00:09"}, {3599, "59:59"}};
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(TimerController::GetTimeFormat(seconds), text) << seconds;
    }
}

// The names of the timer's warnings announced during one step, in order.
std::vector<std::string> WarningsAt(const RecordingObserver& observer, int step) {
    std::vector<std::string> names;
    for (const auto& call : observer.calls) {
        // Without the step filter, warnings from the moves before or after would mix into the
        // list, as the observer keeps the calls of the whole game.
        if (call.step != step) continue;
        if (call.name == "PlayTimerDown" || call.name == "PlayTimerEnd" ||
            call.name == "SetTextFast:index12/0") {
            names.push_back(call.name);
        }
    }
    return names;
}

// A Friend game of two with a 15-second limit, at its first open turn.
void OpenTimedGame(FlowWorld& w) {
    w.NewGame({.type = GameType::Friend, .seats = 2, .timerIndex = kFifteenSeconds});
    w.scheduler.Advance(1.02, 0.05f);
    // A failed ASSERT leaves this helper but not the test that called it; the macro also requires
    // the function to return void.
    ASSERT_EQ(w.turn().gameturnindex, 3);
    ASSERT_TRUE(w.game->timer().Running());
}

TEST(TimerInGame, WarnsClosesInputAndPlaysForThePlayerAtTheEndOfTheGrace) {
    FlowWorld w;
    OpenTimedGame(w);
    const int leader = w.turn().playerturnindex;
    // The hand is a reference, so its size is read after the move further down, while the first
    // card is copied because the move takes it out of the hand.
    const auto& hand = w.state().cardsonfield.cardshandlist[static_cast<size_t>(leader)].cardslist;
    const Card first = hand.front();

    w.scheduler.Advance(16.5, 0.05f);  // reports 14 ... 0, -1
    EXPECT_EQ(w.turn().gameturnindex, 3) << "no move before the grace ends";
    std::vector<std::string> expected = {"PlayTimerEnd"};
    // Nine calls for the reports 9 to 1, the same range that sets the ten-second flag; the pair
    // added after them belongs to the report 0.
    expected.insert(expected.end(), 9, "PlayTimerDown");
    expected.insert(expected.end(), {"PlayTimerEnd", "SetTextFast:index12/0"});
    EXPECT_EQ(WarningsAt(w.observer, 3), expected);
    EXPECT_EQ(w.observer.calls.back().name, "HideInGame") << "-1 adds nothing";

    w.scheduler.Advance(1.0, 0.05f);  // -2
    EXPECT_EQ(w.turn().gameturnindex, 4);
    ASSERT_FALSE(w.state().cardsonfield.fieldlist[0].cardslist.empty());
    // The automatic lead is the first card of the hand as it stood before the time ran out.
    EXPECT_TRUE(w.state().cardsonfield.fieldlist[0].cardslist.front().SameCard(first));
    EXPECT_EQ(hand.size(), 2u);
    EXPECT_NE(w.turn().playerturnindex, leader);
    EXPECT_TRUE(w.game->timer().Running()) << "the next player's time runs";
}

TEST(TimerInGame, AMoveEndedByThePlayerStopsTheTimer) {
    FlowWorld w;
    OpenTimedGame(w);
    const int leader = w.turn().playerturnindex;
    const Player& player = w.state().players.playerslist[static_cast<size_t>(leader)];
    auto& hand = w.state().cardsonfield.cardshandlist[static_cast<size_t>(leader)].cardslist;
    w.scheduler.Advance(3.02, 0.05f);  // 12 seconds left
    ASSERT_EQ(w.game->timer().dataTimer.timestream, 12);

    w.core().cardsController.SetThrowCardsByTurnType(player, {hand.front()});
    w.game->ActionSetTurn(true);
    EXPECT_FALSE(w.game->timer().Running());
    // From 12 the old countdown needed 14 more seconds to reach -2, so 15 pass its end. The next
    // player's own countdown needs 17, so it cannot have made a move yet, and step 4 proves a
    // single commit.
    w.scheduler.Advance(15.0, 0.05f);  // past where the old countdown would have ended

    EXPECT_TRUE(WarningsAt(w.observer, 3).empty());
    EXPECT_EQ(w.turn().gameturnindex, 4) << "only the player's own move was committed";
    EXPECT_EQ(hand.size(), 2u);
}

}  // namespace
}  // namespace torva::test
