// Fades the active children of its node in one after another, `waitinginterval` apart.
#pragma once

#include <vector>

#include "engine/Node.h"
#include "engine/Scheduler.h"

namespace torva {

class AnimeFadeGroup : public Component {
public:
    explicit AnimeFadeGroup(Node& node) : Component(node) {}

    float waitinginterval = 0.1f;
    float duration = 2;
    std::vector<NodeRef> group;  // the children being faded, in order

    // Runs at the end of the current frame, so children made during it take part.
    void StartFade();

private:
    void FadeChildren();
    void CancelFades();

    TaskHandle pending_;
    std::vector<TaskHandle> fades_;
};

}  // namespace torva
