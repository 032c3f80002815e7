// Staggered fades of a node's children.
#include "ui/AnimeFadeGroup.h"

namespace torva {

void AnimeFadeGroup::StartFade() {
    pending_.Cancel();
    // A task runs in the next frame at the earliest: children added during this one are there.
    pending_ = Sequence().Do([this] { FadeChildren(); }).Start(scheduler(), &node());
}

void AnimeFadeGroup::CancelFades() {
    for (TaskHandle& fade : fades_) fade.Cancel();
    fades_.clear();
}

void AnimeFadeGroup::FadeChildren() {
    group.clear();
    CancelFades();
    int k = 0;
    for (const auto& owned : node().children()) {
        Node& child = *owned;
        if (!child.activeInHierarchy()) continue;
        // Every node carries its own group opacity, so there is none to add.
        group.push_back(child.Ref());
        child.alpha = 0;
        Node* c = &child;  // the fade is the child's task: it cannot outlive it
        fades_.push_back(Sequence()
                             .Wait(static_cast<double>(k) * waitinginterval)
                             .NextFrame()
                             .Over(duration, [c](double f) { c->alpha = static_cast<float>(f); })
                             .Start(scheduler(), c));
        ++k;
    }
}

}  // namespace torva
