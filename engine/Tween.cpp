// Restartable timed changes.
#include "engine/Tween.h"

#include <algorithm>
#include <cmath>

namespace torva {

namespace {

// The same slack as the scheduler's sequences: the frame durations add up in floating point.
constexpr double kSlack = 1e-6;
double SlackFor(double length) {
    return kSlack + 1e-7 * std::fabs(length);
}

}  // namespace

void Tween::Start(Scheduler& scheduler, const Node* owner, double wait, double seconds) {
    task_.Cancel();
    const unsigned run = ++run_;
    waiting_ = true;
    wait_ = std::max(0.0, wait);
    seconds_ = seconds;
    elapsed_ = 0;
    task_ = scheduler.EveryFrame([this, run](float dt) { return Step(run, dt); }, owner);
}

bool Tween::Step(unsigned run, float dt) {
    if (run != run_) return false;
    if (waiting_) {
        if (wait_ > kSlack) {
            elapsed_ += dt;
            // A wait that ends hands over at the next frame.
            if (elapsed_ + SlackFor(wait_) >= wait_) waiting_ = false, elapsed_ = 0;
            return true;
        }
        // No wait: the change takes this frame already.
        waiting_ = false;
    }
    if (seconds_ <= kSlack) {
        change_(1.0);
        return false;
    }
    elapsed_ += dt;
    const bool done = elapsed_ + SlackFor(seconds_) >= seconds_;
    change_(done ? 1.0 : elapsed_ / seconds_);
    // The change may have started another run, or ended this one by hiding the node.
    return !done && run == run_ && task_.Active();
}

}  // namespace torva
