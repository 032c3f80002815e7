// Constant-rate fill of an image.
#include "ui/AnimeFillGUI.h"

#include <algorithm>

#include "engine/Image.h"

namespace torva {

// Raising and lowering share one task, so a new fill replaces the running one, waits, then steps
// the fill amount each frame up to the target. The node must itself be an image, or nothing runs.
AnimeFillGUI::AnimeFillGUI(Node& node) : Component(node), image_(dynamic_cast<Image*>(&node)) {}

void AnimeFillGUI::OnEnable() {
    if (autofill) FillIn();
}

void AnimeFillGUI::FillIn() {
    Run(true);
}

void AnimeFillGUI::FillOut() {
    Run(false);
}

void AnimeFillGUI::Run(bool raise) {
    task_.Cancel();
    if (image_ == nullptr || !node().activeInHierarchy()) return;
    Image* image = image_;
    // A target outside 0..1 is reached at the bound; otherwise the task would never end.
    const float target = std::clamp(ToFill, 0.0f, 1.0f);
    // Copied at the start: later changes wait for the next run.
    const float duration = durationFillIn;
    task_ = Sequence()
                .Wait(waitdelay)
                .While([image, target, duration, raise](float dt) {
                    // Zero or less ends the task, so lowering with ToFill at 1 changes nothing.
                    const float left =
                        raise ? target - image->fillAmount : image->fillAmount - target;
                    if (left <= 0) return false;
                    // The duration covers the whole 0..1 range: at 2 s, a 0.5 s frame moves 0.25.
                    const float step = duration > 0 ? dt / duration : 1.0f;
                    image->fillAmount =
                        std::clamp(image->fillAmount + (raise ? step : -step), 0.0f, 1.0f);
                    return true;
                })
                .Start(scheduler(), &node());
}

}  // namespace torva
