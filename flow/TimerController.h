// The turn timer: counts one move's seconds down on the frame loop and reports every second,
// down to two seconds of grace after the end.
#pragma once

#include <string>

#include "engine/Event.h"
#include "engine/Scheduler.h"

namespace torva {

class CoreController;

class TimerController {
public:
    // The timer's state as the last report left it.
    struct DataTimer {
        int setingtimer = 0;
        int timestream = 0;
        bool flagEndTimer = false;
        bool flagEndTenSecond = false;
        bool flagEndDelayTimer = false;
        bool isTimer = false;
    };

    // The last report of a countdown: two seconds after the time ran out.
    static constexpr int kGraceEnd = -2;

    TimerController(CoreController& core, Scheduler& scheduler);
    ~TimerController();
    TimerController(const TimerController&) = delete;
    TimerController& operator=(const TimerController&) = delete;

    void SetSecondsTimer(int seconds);
    void StarTimer();
    void StopTimer();
    void ResetTimer();
    void ReturnTimer() { dataTimer.isTimer = true; }
    void PauseTimer();
    void ResumeTimer();
    // Holds the clock where it stands while the person is away from the table: a running
    // countdown waits with its seconds left, one started meanwhile waits at its full time after
    // its first report; a release lets it go on.
    void Hold(bool held);
    DataTimer SetFlagsAtTimer(int seconds);
    // The part of the move's time left: 1 at its start, 0 at its end.
    float GetRelativeTime() const;
    static std::string GetTimeFormat(int second);

    // Whether a countdown is running.
    bool Running() const { return countdown_.Active(); }

    CoreController& coreController;
    DataTimer dataTimer;
    int countDownValue = 0;
    // One report a second with the seconds left.
    Event<int> TimerControllerLocalData;

private:
    // Reports the current value now and then once a second until the grace ends.
    void StartCountdown();
    // Counts on from the part of a second already gone.
    void RunCountdown();
    void CancelCountdown();
    void Report();

    Scheduler& scheduler_;
    TaskHandle countdown_;
    // The part of the current second gone, kept over a hold.
    double elapsed_ = 0.0;
    bool held_ = false;
    // A countdown waits for the hold's release.
    bool waiting_ = false;
    // Raised by every start and cancel, so a countdown restarted by its own report stops.
    long long generation_ = 0;
};

}  // namespace torva
