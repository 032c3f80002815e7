// The frame loop's clock and tasks: time since start, the last frame's duration, timed waits and
// per-frame tasks. Every task returns a handle that cancels it; a task bound to a node ends when
// the node is deactivated or destroyed. Tests and headless tools drive it with a virtual clock.
#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace torva {

class Node;

// Cancels its task on request; copies refer to the same task. Outliving the task is harmless.
class TaskHandle {
public:
    TaskHandle() = default;
    explicit TaskHandle(std::shared_ptr<bool> alive) : alive_(std::move(alive)) {}
    void Cancel() {
        if (alive_) *alive_ = false;
    }
    bool Active() const { return alive_ && *alive_; }
    const std::shared_ptr<bool>& flag() const { return alive_; }

private:
    std::shared_ptr<bool> alive_;
};

class Scheduler {
public:
    // A per-frame step gets the frame's duration and answers whether it wants more frames.
    using Step = std::function<bool(float)>;

    double Now() const { return now_; }
    float DeltaTime() const { return delta_; }
    long long FrameCount() const { return frames_; }

    // Called once every frame from the next frame on, until it answers false.
    TaskHandle EveryFrame(Step step, const Node* owner = nullptr);
    // Called once, at the first frame at least `seconds` after now.
    TaskHandle After(double seconds, std::function<void()> action, const Node* owner = nullptr);
    // Ends every task bound to the node.
    void CancelOwnedBy(const Node* owner);
    size_t PendingTasks() const;

    // One frame of `seconds`: the clock moves on, then every task due runs. Tasks added during
    // the frame first run in the next one.
    void Tick(float seconds);
    // Runs frames of `step` seconds until `seconds` have passed (the virtual clock of tests).
    void Advance(double seconds, float step = 1.0f / 60);

private:
    struct Task {
        std::shared_ptr<bool> alive;
        Step step;
        const Node* owner = nullptr;
    };
    // Moves the tasks that ended into the spares, keeping the order of the rest.
    void Compact();

    // Each task stays where it is in memory while the list grows, so a step runs in place rather
    // than from a copy of it, however many tasks it adds.
    std::vector<std::unique_ptr<Task>> tasks_;
    // Ended tasks, their steps let go, taken again by new tasks: an animation restarted at every
    // step of a game allocates nothing for its task.
    std::vector<std::unique_ptr<Task>> spare_;
    // Frames within frames (a step that runs frames itself) leave the list to the outermost one.
    int ticking_ = 0;
    double now_ = 0;
    float delta_ = 0;
    long long frames_ = 0;
};

// Steps that run one after another, frame by frame: waits, timed changes, instant actions.
// A timed step that ends hands over to the next timed step at the next frame, so "wait a, then
// change over b" ends exactly a + b after the start; instant steps run at once, also in the frame
// in which the timed step before them ended.
class Sequence {
public:
    Sequence& Do(std::function<void()> action);
    Sequence& Wait(double seconds);
    Sequence& NextFrame();
    // Called every frame with the elapsed fraction (0, 1]; the last call gets exactly 1.
    Sequence& Over(double seconds, std::function<void(double)> change);
    // Called every frame with the frame's duration until it answers false.
    Sequence& While(Scheduler::Step step);
    // A wait whose length is read when the step begins.
    Sequence& WaitFor(std::function<double()> seconds);

    TaskHandle Start(Scheduler& scheduler, const Node* owner = nullptr);

private:
    enum class Outcome { Continue, Done, DoneThisFrame };
    // A step's state while it runs: the time it has counted and the length it read at its start.
    struct StepState {
        double elapsed = 0;
        double length = -1;
    };
    using Runner = std::function<Outcome(float, StepState&)>;
    struct Steps {
        std::vector<Runner> runners;
        std::vector<bool> instant;
    };
    // Adds a step; the steps are shared with the runs started so far, so they are copied first.
    void Add(Runner runner, bool instant);

    // Every run started reads the same steps; none is copied for a run.
    std::shared_ptr<Steps> steps_ = std::make_shared<Steps>();
};

}  // namespace torva
