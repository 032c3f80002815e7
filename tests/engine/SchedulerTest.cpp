// The frame scheduler and sequences on the virtual clock: when waits fire, when per-frame tasks
// start and stop, cancelling, and the exact end times of chained timed steps.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Scheduler.h"
#include "engine/Tween.h"

namespace torva::test {
namespace {

// Runs frames of `dt` until `done` holds; answers the number of the frame it held at (0 = never
// within `limit` frames).
template <class Done>
long long FrameWhen(Scheduler& sched, float dt, Done done, int limit = 100000) {
    for (int i = 0; i < limit; ++i) {
        sched.Tick(dt);
        if (done()) return sched.FrameCount();
    }
    return 0;
}

struct AfterCase {
    double wait;
    float dt;
    long long frame;  // the frame it must fire on
};

TEST(SchedulerAfter, FiresOnTheFirstFrameAtOrPastItsTime) {
    const AfterCase cases[] = {
        {0.5, 0.02f, 25},      // 50 fps: the 25th frame, not the 26th
        {2.0, 0.02f, 100},     // a 2 s fade at 50 fps
        {1.0, 1.0f / 60, 60},  // 60 fps
        {0.03, 0.02f, 2},      // between frames: the first frame past it
        {0.0, 0.02f, 1},       // no wait: the next frame
        {-1.0, 0.02f, 1},      // a negative wait is no wait
        {60.0, 0.02f, 3000},   // a long wait: frame durations summed 3000 times
    };
    for (const AfterCase& c : cases) {
        Scheduler sched;
        bool fired = false;
        sched.After(c.wait, [&] { fired = true; });
        EXPECT_EQ(FrameWhen(sched, c.dt, [&] { return fired; }), c.frame)
            << "wait " << c.wait << " step " << c.dt;
    }
}

TEST(SchedulerAfter, RunsOnceAndThenLeavesTheList) {
    Scheduler sched;
    int calls = 0;
    TaskHandle handle = sched.After(0.1, [&] { ++calls; });
    sched.Advance(1.0, 0.02f);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(handle.Active());
    EXPECT_EQ(sched.PendingTasks(), 0u);
}

TEST(SchedulerEveryFrame, RunsFromTheNextFrameUntilItAnswersFalse) {
    Scheduler sched;
    std::vector<long long> frames;
    sched.Tick(0.02f);
    sched.EveryFrame([&](float dt) {
        EXPECT_FLOAT_EQ(dt, 0.02f);
        frames.push_back(sched.FrameCount());
        return frames.size() < 3;
    });
    EXPECT_TRUE(frames.empty());  // adding it runs nothing
    for (int i = 0; i < 6; ++i) sched.Tick(0.02f);
    EXPECT_EQ(frames, (std::vector<long long>{2, 3, 4}));
    EXPECT_EQ(sched.PendingTasks(), 0u);
}

TEST(SchedulerCancel, HandleStopsTheTaskBeforeOrWhileItRuns) {
    Scheduler sched;
    int before = 0, self = 0, later = 0;
    TaskHandle first = sched.EveryFrame([&](float) { return ++before, true; });
    first.Cancel();
    TaskHandle own;
    own = sched.EveryFrame([&](float) {
        ++self;
        own.Cancel();  // a task that ends itself
        return true;
    });
    TaskHandle victim;
    sched.EveryFrame([&](float) {
        victim.Cancel();  // ends a task that comes later in this very frame
        return false;
    });
    victim = sched.EveryFrame([&](float) { return ++later, true; });
    sched.Advance(0.1, 0.02f);
    EXPECT_EQ(before, 0);
    EXPECT_EQ(self, 1);
    EXPECT_EQ(later, 0);
    EXPECT_FALSE(first.Active());
    EXPECT_EQ(sched.PendingTasks(), 0u);
    TaskHandle().Cancel();  // an empty handle is harmless
    first.Cancel();         // and so is cancelling twice
}

TEST(SchedulerCancel, TasksAddedDuringAFrameStartInTheNextOne) {
    Scheduler sched;
    std::vector<std::string> log;
    sched.EveryFrame([&](float) {
        log.push_back("outer" + std::to_string(sched.FrameCount()));
        sched.EveryFrame([&](float) {
            log.push_back("inner" + std::to_string(sched.FrameCount()));
            return false;
        });
        sched.After(0, [&] { log.push_back("after" + std::to_string(sched.FrameCount())); });
        return false;
    });
    sched.Tick(0.02f);
    EXPECT_EQ(log, (std::vector<std::string>{"outer1"}));
    sched.Tick(0.02f);
    EXPECT_EQ(log, (std::vector<std::string>{"outer1", "inner2", "after2"}));
}

TEST(SchedulerCancel, CancelOwnedByEndsOnlyThatOwnersTasks) {
    Scheduler sched;
    // The owners are only compared, never used: any two addresses do.
    const int a = 0, b = 0;
    const auto* ownerA = reinterpret_cast<const Node*>(&a);
    const auto* ownerB = reinterpret_cast<const Node*>(&b);
    int runsA = 0, runsB = 0, runsFree = 0;
    TaskHandle ta = sched.EveryFrame([&](float) { return ++runsA, true; }, ownerA);
    sched.After(
        0.05, [&] { ++runsA; }, ownerA);
    sched.EveryFrame([&](float) { return ++runsB, true; }, ownerB);
    sched.EveryFrame([&](float) { return ++runsFree, true; });
    sched.Tick(0.02f);
    sched.CancelOwnedBy(ownerA);
    EXPECT_FALSE(ta.Active());
    sched.Advance(0.1, 0.02f);
    EXPECT_EQ(runsA, 1);
    EXPECT_EQ(runsB, 6);
    EXPECT_EQ(runsFree, 6);
    EXPECT_EQ(sched.PendingTasks(), 2u);
}

TEST(SchedulerReuse, AHandleOfAnEndedTaskNeverReachesTheTaskThatTakesItsPlace) {
    Scheduler sched;
    TaskHandle old = sched.EveryFrame([](float) { return false; });
    sched.Tick(0.02f);
    ASSERT_FALSE(old.Active());
    // Several new tasks: one of them reuses the ended one.
    int runs = 0;
    std::vector<TaskHandle> fresh;
    for (int i = 0; i < 3; ++i)
        fresh.push_back(sched.EveryFrame([&](float) { return ++runs, true; }));
    EXPECT_FALSE(old.Active());
    old.Cancel();
    sched.Tick(0.02f);
    EXPECT_EQ(runs, 3);
    for (const TaskHandle& handle : fresh) EXPECT_TRUE(handle.Active());

    // A task whose handle was dropped is reused with its flag, and its new handle works.
    sched.EveryFrame([](float) { return false; });
    sched.Tick(0.02f);
    TaskHandle reused = sched.EveryFrame([](float) { return true; });
    EXPECT_TRUE(reused.Active());
    reused.Cancel();
    sched.Tick(0.02f);
    EXPECT_EQ(sched.PendingTasks(), 3u);
}

TEST(SchedulerReuse, AStepRunsInPlaceWhileItAddsManyTasksAndEndsItself) {
    Scheduler sched;
    std::vector<int> seen;
    TaskHandle self;
    int added = 0;
    // What the step holds must stay alive through its own run.
    auto payload = std::make_shared<std::vector<int>>(std::vector<int>{1, 2, 3});
    self = sched.EveryFrame([&, payload](float) {
        for (int i = 0; i < 200; ++i) sched.EveryFrame([&](float) { return ++added, false; });
        self.Cancel();
        seen = *payload;  // read after the list has grown and the task has ended
        return true;
    });
    std::weak_ptr<std::vector<int>> watch = payload;
    payload.reset();
    sched.Tick(0.02f);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(watch.expired()) << "an ended step lets go of what it holds";
    sched.Tick(0.02f);
    EXPECT_EQ(added, 200);
    EXPECT_EQ(sched.PendingTasks(), 0u);
}

TEST(SchedulerClock, AdvanceRunsFixedFramesAndAShorterLastOne) {
    Scheduler sched;
    std::vector<float> steps;
    sched.EveryFrame([&](float dt) { return steps.push_back(dt), true; });
    sched.Advance(0.05, 0.02f);
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_FLOAT_EQ(steps[0], 0.02f);
    EXPECT_FLOAT_EQ(steps[1], 0.02f);
    EXPECT_NEAR(steps[2], 0.01f, 1e-6);
    EXPECT_NEAR(sched.Now(), 0.05, 1e-6);
    EXPECT_NEAR(sched.DeltaTime(), 0.01f, 1e-6);

    sched.Advance(1.0, 0.0f);  // no step: nothing runs, nothing hangs
    sched.Advance(-1.0);
    EXPECT_EQ(sched.FrameCount(), 3);

    sched.Tick(-0.5f);  // a clock never runs backwards
    EXPECT_EQ(sched.DeltaTime(), 0.0f);
    EXPECT_NEAR(sched.Now(), 0.05, 1e-6);
}

TEST(SchedulerClock, LongAdvanceRunsExactlyTheFramesOfItsLength) {
    // 0.02 is not exact in float; summed over minutes the error must not add a stray frame.
    Scheduler sched;
    sched.Advance(120.0, 0.02f);
    EXPECT_EQ(sched.FrameCount(), 6000);
    EXPECT_NEAR(sched.Now(), 120.0, 1e-3);
}

// --- sequences
// ------------------------------------------------------------------------------------

TEST(SequenceTiming, WaitThenOverEndsExactlyAtTheirSum) {
    struct Case {
        double wait, over;
        float dt;
    };
    const Case cases[] = {{0.5, 1.0, 0.02f},
                          {0.0, 2.0, 0.02f},
                          {1.0, 0.5, 1.0f / 60},
                          {0.1, 0.3, 0.02f},
                          {30.0, 60.0, 0.02f}};
    for (const Case& c : cases) {
        Scheduler sched;
        std::vector<double> fractions;
        double endedAt = -1;
        Sequence()
            .Wait(c.wait)
            .Over(c.over,
                  [&](double f) {
                      fractions.push_back(f);
                      if (f == 1.0) endedAt = sched.Now();
                  })
            .Start(sched);
        const long long expected = std::llround((c.wait + c.over) / c.dt);
        EXPECT_EQ(
            FrameWhen(sched, c.dt, [&] { return !fractions.empty() && fractions.back() == 1.0; }),
            expected)
            << c.wait << " + " << c.over;
        EXPECT_NEAR(endedAt, c.wait + c.over, 1e-4);
        // The change sees every frame of its span once: (0, 1], rising, the last exactly 1.
        EXPECT_EQ(static_cast<long long>(fractions.size()), std::llround(c.over / c.dt));
        EXPECT_GT(fractions.front(), 0.0);
        for (size_t i = 1; i < fractions.size(); ++i) EXPECT_GT(fractions[i], fractions[i - 1]);
    }
}

TEST(SequenceTiming, InstantStepsRunTogetherInTheFirstFrame) {
    Scheduler sched;
    std::vector<std::string> log;
    Sequence()
        .Do([&] { log.push_back("a" + std::to_string(sched.FrameCount())); })
        .Do([&] { log.push_back("b" + std::to_string(sched.FrameCount())); })
        .Over(0, [&](double f) { log.push_back("over" + std::to_string(f).substr(0, 3)); })
        .Wait(0)
        .Do([&] { log.push_back("c" + std::to_string(sched.FrameCount())); })
        .NextFrame()
        .Do([&] { log.push_back("d" + std::to_string(sched.FrameCount())); })
        .Start(sched);
    EXPECT_TRUE(log.empty());  // nothing runs before the first frame
    sched.Tick(0.02f);
    // The frame that NextFrame waits out is this one; the action after it shares it.
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "over1.0", "c1", "d1"}));
    sched.Advance(0.1, 0.02f);
    EXPECT_EQ(log.size(), 5u);
    EXPECT_EQ(sched.PendingTasks(), 0u);
}

TEST(SequenceTiming, AnActionAfterAWaitRunsWhenTheWaitEnds) {
    // Like After(0.1): letters shown every 0.1 s must not drift by a frame each.
    Scheduler sched;
    std::vector<long long> frames;
    Sequence sequence;
    for (int letter = 0; letter < 5; ++letter) {
        sequence.Wait(0.1).Do([&] { frames.push_back(sched.FrameCount()); });
    }
    sequence.Start(sched);
    sched.Advance(1.0, 0.02f);
    EXPECT_EQ(frames, (std::vector<long long>{5, 10, 15, 20, 25}));
}

TEST(SequenceTiming, WhileAndWaitForReadTheirInputWhenTheyBegin) {
    Scheduler sched;
    double length = 0.1;
    int whileCalls = 0;
    long long doneAt = 0;
    Sequence()
        .While([&](float) { return ++whileCalls < 3; })  // frames 1, 2, 3
        .WaitFor([&] { return length; })                 // read at frame 4: 0.3 -> frames 4 ... 18
        .Do([&] { doneAt = sched.FrameCount(); })
        .Start(sched);
    length = 0.3;
    sched.Advance(1.0, 0.02f);
    EXPECT_EQ(whileCalls, 3);
    EXPECT_EQ(doneAt, 18);  // an action after a timed wait runs in the frame the wait ends
}

TEST(SequenceState, ARestartedSequenceKeepsSeparateProgress) {
    Scheduler sched;
    std::vector<int> ends;
    Sequence seq;
    seq.Wait(0.1).Over(0.1, [](double) {}).Do([&] {
        ends.push_back(static_cast<int>(sched.FrameCount()));
    });
    seq.Start(sched);
    sched.Advance(0.06, 0.02f);  // the first run is 3 frames in
    seq.Start(sched);
    TaskHandle third = seq.Start(sched);
    sched.Advance(1.0, 0.02f);
    EXPECT_EQ(ends, (std::vector<int>{10, 13, 13}));  // wait 5 frames, change over the next 5
    EXPECT_FALSE(third.Active());
}

TEST(SequenceState, AStepThatCancelsItsOwnTaskStopsTheRest) {
    Scheduler sched;
    std::vector<std::string> log;
    TaskHandle handle;
    handle = Sequence()
                 .Do([&] { log.push_back("first"); })
                 .Do([&] { handle.Cancel(); })
                 .Do([&] { log.push_back("after cancel"); })
                 .Wait(0.1)
                 .Do([&] { log.push_back("later"); })
                 .Start(sched);
    sched.Advance(1.0, 0.02f);
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
    EXPECT_FALSE(handle.Active());

    // Cancelled from outside in the middle of a timed change: it is never finished.
    double last = 0;
    TaskHandle fade = Sequence().Over(1.0, [&](double f) { last = f; }).Start(sched);
    sched.Advance(0.5, 0.02f);
    fade.Cancel();
    sched.Advance(1.0, 0.02f);
    EXPECT_NEAR(last, 0.5, 1e-6);
    EXPECT_EQ(sched.PendingTasks(), 0u);
}

// --- restartable tweens --------------------------------------------------------------------------

// The fractions a change sees, frame by frame, with the frame each came in.
using Calls = std::vector<std::pair<long long, double>>;

void ExpectCalls(const Calls& actual, const Calls& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i].first, expected[i].first) << "call " << i;
        EXPECT_NEAR(actual[i].second, expected[i].second, 1e-6) << "call " << i;
    }
}

TEST(Tween, StepsExactlyAsAWaitThenAnOverSequence) {
    struct Case {
        double wait, seconds;
        float dt;
    };
    const Case cases[] = {{0, 0.3, 0.1f},    {0.2, 0.3, 0.1f},   {0, 0, 0.1f},    {0.5, 0, 0.02f},
                          {0, 1, 1.0f / 60}, {1e-7, 0.35, 0.1f}, {0.1, 2, 0.02f}, {-1, 0.3, 0.1f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.wait) + " + " + std::to_string(c.seconds));
        Scheduler sched;
        Calls bySequence, byTween;
        Sequence()
            .Wait(c.wait)
            .Over(c.seconds, [&](double f) { bySequence.emplace_back(sched.FrameCount(), f); })
            .Start(sched);
        Tween tween([&](double f) { byTween.emplace_back(sched.FrameCount(), f); });
        tween.Start(sched, nullptr, c.wait, c.seconds);
        sched.Advance(std::max(0.0, c.wait) + c.seconds + 0.5, c.dt);
        EXPECT_EQ(byTween, bySequence);
        ASSERT_FALSE(byTween.empty());
        EXPECT_EQ(byTween.back().second, 1.0);
        EXPECT_FALSE(tween.Running());
        EXPECT_EQ(sched.PendingTasks(), 0u);
    }
}

TEST(Tween, ARestartBeginsAfreshAndTheRunBeforeItStops) {
    Scheduler sched;
    Calls calls;
    Tween* self = nullptr;
    bool restarted = false;
    Tween tween([&](double f) {
        calls.emplace_back(sched.FrameCount(), f);
        // Restarted from its own change, halfway: the old run must not step on.
        if (!restarted && f > 0.4) {
            restarted = true;
            self->Start(sched, nullptr, 0, 0.04);
        }
    });
    self = &tween;
    tween.Start(sched, nullptr, 0, 0.08);
    sched.Advance(0.3, 0.02f);
    ExpectCalls(calls, {{1, 0.25}, {2, 0.5}, {3, 0.5}, {4, 1.0}});
    EXPECT_EQ(sched.PendingTasks(), 0u);

    // Restarted from outside: the count starts again from the new start.
    calls.clear();
    tween.Start(sched, nullptr, 0, 0.04);
    sched.Tick(0.02f);
    tween.Start(sched, nullptr, 0, 0.04);
    sched.Advance(0.1, 0.02f);
    ExpectCalls(calls, {{16, 0.5}, {17, 0.5}, {18, 1.0}});
}

TEST(Tween, EndsWithItsOwnerAndWhenCancelled) {
    Scheduler sched;
    const int owner = 0;
    const auto* node = reinterpret_cast<const Node*>(&owner);
    int calls = 0;
    Tween tween([&](double) { ++calls; });
    tween.Start(sched, node, 0, 1);
    sched.Tick(0.02f);
    sched.CancelOwnedBy(node);
    EXPECT_FALSE(tween.Running());
    sched.Advance(0.5, 0.02f);
    EXPECT_EQ(calls, 1);
    tween.Start(sched, node, 0, 1);
    tween.Cancel();
    sched.Advance(0.5, 0.02f);
    EXPECT_EQ(calls, 1);
    {
        // A tween that goes away first leaves no task behind that would call it.
        Tween gone([&](double) { ++calls; });
        gone.Start(sched, nullptr, 0, 1);
    }
    sched.Advance(0.5, 0.02f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(sched.PendingTasks(), 0u);
}

}  // namespace
}  // namespace torva::test
