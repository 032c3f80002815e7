// The one-second countdown of a move and the classification of its reports.
#include "flow/TimerController.h"

#include <string>

#include "core/CoreController.h"

namespace torva {

namespace {

// Counts a move's seconds down in a frame task that sums frame times and, for each whole second,
// lowers countDownValue and reports it. A report first rewrites the flags in dataTimer and then
// invokes the event, so listeners find flags that match the number they get. SetSecondsTimer has
// to come before StarTimer, which copies setingtimer into the countdown. Starts and cancels raise
// generation_, by which a running task notices that its own report stopped or replaced it.
std::string TwoDigits(int value) {
    return (value <= 9 ? "0" : "") + std::to_string(value);
}

}  // namespace

TimerController::TimerController(CoreController& core, Scheduler& scheduler)
    : coreController(core), scheduler_(scheduler) {}

TimerController::~TimerController() {
    CancelCountdown();
}

void TimerController::SetSecondsTimer(int seconds) {
    dataTimer.setingtimer = seconds;
    dataTimer.timestream = 0;
    dataTimer.flagEndTimer = dataTimer.flagEndTenSecond = dataTimer.flagEndDelayTimer = false;
}

void TimerController::StarTimer() {
    dataTimer.isTimer = true;
    countDownValue = dataTimer.setingtimer;
    // A setting below 1 begins no countdown and sends no report.
    if (dataTimer.setingtimer >= 1) StartCountdown();
    dataTimer.flagEndTimer = dataTimer.flagEndTenSecond = dataTimer.flagEndDelayTimer = false;
    dataTimer.timestream = 0;
}

void TimerController::StopTimer() {
    CancelCountdown();
    dataTimer.isTimer = false;
}

void TimerController::ResetTimer() {
    dataTimer.timestream = 0;
    dataTimer.isTimer = true;
    dataTimer.flagEndTimer = dataTimer.flagEndTenSecond = dataTimer.flagEndDelayTimer = false;
}

void TimerController::PauseTimer() {
    dataTimer.isTimer = false;
    CancelCountdown();
}

void TimerController::ResumeTimer() {
    dataTimer.isTimer = true;
    StartCountdown();
}

// For example 12 sets only timestream, 9 also raises flagEndTenSecond, 0 raises flagEndTimer, and
// -1 raises nothing and leaves timestream alone.
TimerController::DataTimer TimerController::SetFlagsAtTimer(int seconds) {
    dataTimer.flagEndTimer = dataTimer.flagEndTenSecond = dataTimer.flagEndDelayTimer = false;
    if (seconds == kGraceEnd) {
        dataTimer.flagEndDelayTimer = true;
    } else if (seconds == 0) {
        dataTimer.flagEndTimer = true;
        dataTimer.timestream = 0;
    } else if (seconds >= 1 && seconds <= 9) {
        dataTimer.flagEndTenSecond = true;
        dataTimer.timestream = seconds;
    } else if (seconds >= 10) {
        dataTimer.timestream = seconds;
    }
    return dataTimer;
}

float TimerController::GetRelativeTime() const {
    const int limit = coreController.gameState.gameSettings.CountTimer();
    if (limit <= 0) return 0.0f;
    return static_cast<float>(dataTimer.timestream) / static_cast<float>(limit);
}

std::string TimerController::GetTimeFormat(int second) {
    return TwoDigits(second / 60) + ":" + TwoDigits(second % 60);
}

void TimerController::Hold(bool held) {
    if (held == held_) return;
    held_ = held;
    if (held) {
        // Read before the cancel, which ends the task; waiting_ is set after it because the cancel
        // clears that too.
        const bool running = countdown_.Active();
        CancelCountdown();
        waiting_ = running;
    } else if (waiting_) {
        waiting_ = false;
        // Not StartCountdown, which would zero elapsed_ and report the same second twice.
        RunCountdown();
    }
}

void TimerController::CancelCountdown() {
    countdown_.Cancel();
    ++generation_;
    // Without this, a timer stopped during a hold would start again at the release.
    waiting_ = false;
}

void TimerController::StartCountdown() {
    CancelCountdown();
    elapsed_ = 0.0;
    if (held_) {
        waiting_ = true;
    } else {
        RunCountdown();
    }
    Report();
}

void TimerController::RunCountdown() {
    const long long mine = generation_;
    // Counted on the frame clock rather than by chained waits, so late frames never add drift.
    countdown_ = scheduler_.EveryFrame([this, mine](float dt) {
        elapsed_ += dt;
        // A loop, since one long frame can span several seconds: 2.3 s gives two reports and keeps
        // 0.3.
        while (elapsed_ >= 1.0) {
            elapsed_ -= 1.0;
            --countDownValue;
            Report();
            // The report may have stopped or restarted the timer: that countdown is not ours.
            if (generation_ != mine) return false;
            if (countDownValue <= kGraceEnd) {
                countdown_ = TaskHandle();
                return false;
            }
        }
        return true;
    });
}

void TimerController::Report() {
    SetFlagsAtTimer(countDownValue);
    TimerControllerLocalData.Invoke(countDownValue);
}

}  // namespace torva
