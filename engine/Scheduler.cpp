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
double SlackFor(double length) {
    return kSlack + 1e-7 * std::fabs(length);
}

}  // namespace

TaskHandle Scheduler::EveryFrame(Step step, const Node* owner) {
    std::unique_ptr<Task> task;
    if (spare_.empty()) {
        task = std::make_unique<Task>();
    } else {
        task = std::move(spare_.back());
        spare_.pop_back();
    }
    // A flag that no handle holds any more is the task's own: it can serve again.
    if (task->alive && task->alive.use_count() == 1) {
        *task->alive = true;
    } else {
        task->alive = std::make_shared<bool>(true);
    }
    task->step = std::move(step);
    task->owner = owner;
    TaskHandle handle(task->alive);
    tasks_.push_back(std::move(task));
    return handle;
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
    for (const auto& task : tasks_) {
        if (task->owner == owner) *task->alive = false;
    }
}

size_t Scheduler::PendingTasks() const {
    return static_cast<size_t>(
        std::count_if(tasks_.begin(), tasks_.end(), [](const auto& t) { return *t->alive; }));
}

void Scheduler::Tick(float seconds) {
    delta_ = std::max(0.0f, seconds);
    now_ += delta_;
    ++frames_;
    ++ticking_;
    const size_t due = tasks_.size();
    for (size_t i = 0; i < due; ++i) {
        // Taken by address each time: a step may add tasks, which can move the list (not the
        // tasks). A task that ends during the frame stays in the list until the frame is over.
        Task& task = *tasks_[i];
        if (!*task.alive) continue;
        if (!task.step(delta_)) *task.alive = false;
    }
    if (--ticking_ == 0) Compact();
}

void Scheduler::Compact() {
    size_t kept = 0;
    for (size_t i = 0; i < tasks_.size(); ++i) {
        std::unique_ptr<Task>& task = tasks_[i];
        if (*task->alive) {
            if (kept != i) tasks_[kept] = std::move(task);
            ++kept;
            continue;
        }
        // What the step holds goes now, as it went with the task before.
        task->step = nullptr;
        task->owner = nullptr;
        spare_.push_back(std::move(task));
    }
    tasks_.resize(kept);
}

void Scheduler::Advance(double seconds, float step) {
    if (step <= 0) return;
    const double end = now_ + seconds;
    while (now_ + SlackFor(end) < end) Tick(static_cast<float>(std::min<double>(step, end - now_)));
}

// --- sequences ---------------------------------------------------------------------------------

void Sequence::Add(Runner runner, bool instant) {
    // A run already started keeps the steps it began with.
    if (steps_.use_count() > 1) steps_ = std::make_shared<Steps>(*steps_);
    steps_->runners.push_back(std::move(runner));
    steps_->instant.push_back(instant);
}

Sequence& Sequence::Do(std::function<void()> action) {
    Add(
        [action = std::move(action)](float, StepState&) {
            action();
            return Outcome::Done;
        },
        true);
    return *this;
}

Sequence& Sequence::Wait(double seconds) {
    return WaitFor([seconds] { return seconds; });
}

Sequence& Sequence::WaitFor(std::function<double()> seconds) {
    Add(
        [seconds = std::move(seconds)](float dt, StepState& state) {
            if (state.length < 0) state.length = std::max(0.0, seconds());
            if (state.length <= kSlack) return Outcome::Done;
            state.elapsed += dt;
            return state.elapsed + SlackFor(state.length) >= state.length ? Outcome::DoneThisFrame
                                                                          : Outcome::Continue;
        },
        false);
    return *this;
}

Sequence& Sequence::NextFrame() {
    Add([](float, StepState&) { return Outcome::DoneThisFrame; }, false);
    return *this;
}

Sequence& Sequence::Over(double seconds, std::function<void(double)> change) {
    Add(
        [seconds, change = std::move(change)](float dt, StepState& state) {
            if (seconds <= kSlack) {
                change(1.0);
                return Outcome::Done;
            }
            state.elapsed += dt;
            const bool done = state.elapsed + SlackFor(seconds) >= seconds;
            change(done ? 1.0 : state.elapsed / seconds);
            return done ? Outcome::DoneThisFrame : Outcome::Continue;
        },
        false);
    return *this;
}

Sequence& Sequence::While(Scheduler::Step step) {
    Add([step = std::move(step)](
            float dt, StepState&) { return step(dt) ? Outcome::Continue : Outcome::DoneThisFrame; },
        false);
    return *this;
}

TaskHandle Sequence::Start(Scheduler& scheduler, const Node* owner) {
    struct Progress {
        std::shared_ptr<const Steps> steps;
        size_t index = 0;
        StepState state;
        std::shared_ptr<bool> alive;
    };
    auto progress = std::make_shared<Progress>(Progress{steps_, 0, {}, nullptr});
    // The scheduler runs a step in place and keeps it until the frame is over, and the run holds
    // its steps: a step that ends its own task cannot free what is running.
    TaskHandle handle = scheduler.EveryFrame(
        [progress](float dt) {
            Progress& p = *progress;
            const Steps& steps = *p.steps;
            while (p.index < steps.runners.size()) {
                const Outcome outcome = steps.runners[p.index](dt, p.state);
                if (!*p.alive) return false;  // the step ended its own task
                if (outcome == Outcome::Continue) return true;
                ++p.index;
                p.state = StepState{};
                if (outcome == Outcome::DoneThisFrame) {
                    // Instant steps that follow still belong to this frame.
                    while (p.index < steps.runners.size() && steps.instant[p.index]) {
                        steps.runners[p.index++](dt, p.state);
                        if (!*p.alive) return false;
                    }
                    return p.index < steps.runners.size();
                }
            }
            return false;
        },
        owner);
    progress->alive = handle.flag();
    return handle;
}

}  // namespace torva
