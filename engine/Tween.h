// A wait and then a change spread over a span of time, frame by frame, for an animation that its
// holder starts again and again (a card view sent somewhere at every step of a game). It runs
// exactly as Sequence().Wait(wait).Over(seconds, change) does, but a restart reuses it: no steps
// are built and, with the scheduler's spare tasks, nothing is allocated.
#pragma once

#include <functional>

#include "engine/Scheduler.h"

namespace torva {

class Node;

class Tween {
public:
    // Called every frame of the change with the elapsed fraction (0, 1]; the last call gets
    // exactly 1.
    using Change = std::function<void(double)>;

    explicit Tween(Change change) : change_(std::move(change)) {}
    ~Tween() { Cancel(); }
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    // Ends the run still going, if any, and starts a new one from the next frame, bound to
    // `owner` as any task.
    void Start(Scheduler& scheduler, const Node* owner, double wait, double seconds);
    void Cancel() { task_.Cancel(); }
    bool Running() const { return task_.Active(); }

private:
    // One frame of run `run`; false when the run is over or a newer one has begun.
    bool Step(unsigned run, float dt);

    Change change_;
    TaskHandle task_;
    // Counts the runs, so a run that a change restarted knows it is no longer the current one.
    unsigned run_ = 0;
    bool waiting_ = false;
    double wait_ = 0;
    double seconds_ = 0;
    double elapsed_ = 0;
};

}  // namespace torva
