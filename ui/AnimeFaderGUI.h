// Fades its node's group opacity in, out, or in-hold-out; optionally hides and destroys the node
// after fading out.
#pragma once

#include "engine/Node.h"
#include "engine/Scheduler.h"
#include "engine/Tween.h"

namespace torva {

class AnimeFaderGUI : public Component {
public:
    explicit AnimeFaderGUI(Node& node);

    bool withinteractiblebefor = false;  // block input while fading in
    bool autofadeinout = false;
    bool autofadein = false;
    float waitdelayfadein = 0;
    float durationFadeIn = 2;
    bool autofadeout = false;
    float waitdelayfadeout = 0;
    float durationFadeOut = 2;
    bool DestroyAfterOut = false;

    // Each cancels the running fade; none does anything while the node is inactive.
    void FadeIn();
    void FadeOut();
    void FadeInOut();

    void OnEnable() override;

private:
    bool Restart();
    void FadeInStep(double fraction);
    void FadeOutStep(double fraction);

    // The single fades restart without building anything; the fade in and out is a sequence.
    Tween fadeIn_;
    Tween fadeOut_;
    TaskHandle task_;
};

}  // namespace torva
