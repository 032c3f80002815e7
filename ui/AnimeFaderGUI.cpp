// Opacity fades of one node's group.
#include "ui/AnimeFaderGUI.h"

namespace torva {

AnimeFaderGUI::AnimeFaderGUI(Node& node)
    : Component(node),
      fadeIn_([this](double fraction) { FadeInStep(fraction); }),
      fadeOut_([this](double fraction) { FadeOutStep(fraction); }) {}

void AnimeFaderGUI::OnEnable() {
    if (autofadein) FadeIn();
    if (autofadeout) FadeOut();
    if (autofadeinout) FadeInOut();
}

bool AnimeFaderGUI::Restart() {
    task_.Cancel();
    fadeIn_.Cancel();
    fadeOut_.Cancel();
    return node().activeInHierarchy();
}

// End values are set in the timed step's last call (its fraction is exactly 1): a step after it
// would only run in the next frame.
// The Over step counts elapsed time, which is the same as adding frame / duration every frame
// but without drift, so a fade of d seconds ends on the frame where d seconds have passed.
void AnimeFaderGUI::FadeIn() {
    if (!Restart()) return;
    Node& n = node();
    n.alpha = 0;
    if (withinteractiblebefor) n.interactable = false;
    fadeIn_.Start(scheduler(), &n, waitdelayfadein, durationFadeIn);
}

void AnimeFaderGUI::FadeInStep(double f) {
    Node& n = node();
    n.alpha = static_cast<float>(f);
    if (f >= 1 && withinteractiblebefor) n.interactable = true;
}

void AnimeFaderGUI::FadeOut() {
    if (!Restart()) return;
    Node& n = node();
    n.alpha = 1;
    fadeOut_.Start(scheduler(), &n, waitdelayfadeout, durationFadeOut);
}

void AnimeFaderGUI::FadeInOut() {
    if (!Restart()) return;
    Node& n = node();
    n.alpha = 0;
    task_ = Sequence()
                .Wait(waitdelayfadein)
                .Over(durationFadeIn, [&n](double f) { n.alpha = static_cast<float>(f); })
                .Wait(waitdelayfadein + waitdelayfadeout)
                .Over(durationFadeOut, [this](double f) { FadeOutStep(f); })
                .Start(scheduler(), &n);
}

void AnimeFaderGUI::FadeOutStep(double fraction) {
    Node& n = node();
    n.alpha = static_cast<float>(1 - fraction);
    if (fraction < 1) return;
    // Deactivating ends this task; removal is deferred, so this component is still alive here.
    n.SetActive(false);
    if (DestroyAfterOut) n.Destroy();
}

}  // namespace torva
