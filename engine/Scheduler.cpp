// The frame loop's clock and tasks.
#include "engine/Scheduler.h"

#include <algorithm>
#include <cmath>

namespace torva {

namespace {

// Frame durations add up in floating point; a wait of 0.5 at 50 frames a second must end on the
// 25th frame, not the 26th. A float duration is off by up to 3e-8 of itself, so the error of a
// sum grows with its length: the slack grows with it (at an hour still far below one frame).
constexpr double kSlack = 1e-6;
double SlackFor(double length) { return kSlack + 1e-7 * std::fabs(length); }

}  // namespace

TaskHandle Scheduler::EveryFrame(Step step, const Node* owner) {
    auto alive = std::make_shared<bool>(true);
    tasks_.push_back(Task{alive, std::move(step), owner});
    return TaskHandle(alive);
}

TaskHandle Scheduler::After(double seconds, std::function<void()> action, const Node* owner) {
    const double due = now_ + seconds;
    return EveryFrame(
        [this, due, action = std::move(action)](float) {
            if (now_ + SlackFor(due) < due) return true;
            action();
            return false;
        },
        owner);
}

void Scheduler::CancelOwnedBy(const Node* owner) {
    for (Task& task : tasks_) {
        if (task.owner == owner) *task.alive = false;
    }
}

size_t Scheduler::PendingTasks() const {
    return static_cast<size_t>(std::count_if(tasks_.begin(), tasks_.end(),
                                             [](const Task& t) { return *t.alive; }));
}

void Scheduler::Tick(float seconds) {
    delta_ = std::max(0.0f, seconds);
    now_ += delta_;
    ++frames_;
    const size_t due = tasks_.size();
    for (size_t i = 0; i < due; ++i) {
        // Copied out: a step may add tasks, which can move the list.
        std::shared_ptr<bool> alive = tasks_[i].alive;
        if (!*alive) continue;
        Step step = tasks_[i].step;
        if (!step(delta_)) *alive = false;
    }
    std::erase_if(tasks_, [](const Task& t) { return !*t.alive; });
}

void Scheduler::Advance(double seconds, float step) {
    if (step <= 0) return;
    const double end = now_ + seconds;
    while (now_ + SlackFor(end) < end) Tick(static_cast<float>(std::min<double>(step, end - now_)));
}

// --- sequences ---------------------------------------------------------------------------------

Sequence& Sequence::Do(std::function<void()> action) {
    steps_.push_back([action = std::move(action)](float, StepState&) {
        action();
        return Outcome::Done;
    });
    instant_.push_back(true);
    return *this;
}

Sequence& Sequence::Wait(double seconds) {
    return WaitFor([seconds] { return seconds; });
}

Sequence& Sequence::WaitFor(std::function<double()> seconds) {
    steps_.push_back([seconds = std::move(seconds)](float dt, StepState& state) {
        if (state.length < 0) state.length = std::max(0.0, seconds());
        if (state.length <= kSlack) return Outcome::Done;
        state.elapsed += dt;
        return state.elapsed + SlackFor(state.length) >= state.length ? Outcome::DoneThisFrame
                                                                       : Outcome::Continue;
    });
    instant_.push_back(false);
    return *this;
}

Sequence& Sequence::NextFrame() {
    steps_.push_back([](float, StepState&) { return Outcome::DoneThisFrame; });
    instant_.push_back(false);
    return *this;
}

Sequence& Sequence::Over(double seconds, std::function<void(double)> change) {
    steps_.push_back([seconds, change = std::move(change)](float dt, StepState& state) {
        if (seconds <= kSlack) {
            change(1.0);
            return Outcome::Done;
        }
        state.elapsed += dt;
        const bool done = state.elapsed + SlackFor(seconds) >= seconds;
        change(done ? 1.0 : state.elapsed / seconds);
        return done ? Outcome::DoneThisFrame : Outcome::Continue;
    });
    instant_.push_back(false);
    return *this;
}

Sequence& Sequence::While(Scheduler::Step step) {
    steps_.push_back([step = std::move(step)](float dt, StepState&) {
        return step(dt) ? Outcome::Continue : Outcome::DoneThisFrame;
    });
    instant_.push_back(false);
    return *this;
}

TaskHandle Sequence::Start(Scheduler& scheduler, const Node* owner) {
    struct Progress {
        std::vector<Runner> steps;
        std::vector<bool> instant;
        size_t index = 0;
        StepState state;
        std::shared_ptr<bool> alive;
    };
    auto progress = std::make_shared<Progress>(Progress{steps_, instant_, 0, {}, nullptr});
    TaskHandle handle = scheduler.EveryFrame(
        [progress](float dt) {
            while (progress->index < progress->steps.size()) {
                // Copied: an action may cancel this task and so free the list.
                Runner runner = progress->steps[progress->index];
                const Outcome outcome = runner(dt, progress->state);
                if (!*progress->alive) return false;  // the step ended its own task
                if (outcome == Outcome::Continue) return true;
                ++progress->index;
                progress->state = StepState{};
                if (outcome == Outcome::DoneThisFrame) {
                    // Instant steps that follow still belong to this frame.
                    while (progress->index < progress->steps.size() &&
                           progress->instant[progress->index]) {
                        Runner action = progress->steps[progress->index++];
                        action(dt, progress->state);
                        if (!*progress->alive) return false;
                    }
                    return progress->index < progress->steps.size();
                }
            }
            return false;
        },
        owner);
    progress->alive = handle.flag();
    return handle;
}

}  // namespace torva
