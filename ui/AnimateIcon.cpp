// The mascot icon's frames.
#include "ui/AnimateIcon.h"

#include <memory>

#include "engine/Image.h"
#include "engine/Random.h"

namespace torva {

namespace {
constexpr double kFrameSeconds = 0.1;
constexpr double kSlack = 1e-6;  // frame times add up with rounding
}  // namespace

AnimateIcon::AnimateIcon(Node& node, Random& source) : Component(node), random_(source) {}

void AnimateIcon::ShowFrame(int index) {
    if (spriteIcon == nullptr || index < 0 || index >= static_cast<int>(animpimmo.size())) return;
    spriteIcon->sprite = animpimmo[static_cast<size_t>(index)];
}

void AnimateIcon::Tick() {
    if (!awaiting) {
        if (random_.Range(0, random) == 0) awaiting = true;
        return;
    }
    // The wrap to frame 0 takes its own tick, so the last frame is on screen for one too.
    if (indexframe >= static_cast<int>(animpimmo.size())) {
        indexframe = 0;
        ShowFrame(0);
        awaiting = false;
        return;
    }
    ShowFrame(indexframe);
    ++indexframe;
}

void AnimateIcon::StartBlinking() {
    task_.Cancel();
    Tick();
    auto since = std::make_shared<double>(0);
    task_ = scheduler().EveryFrame(
        [this, since](float dt) {
            *since += dt;
            while (*since + kSlack >= kFrameSeconds) {
                *since -= kFrameSeconds;
                Tick();
            }
            return true;
        },
        &node());
}

void AnimateIcon::StopBlinking() {
    task_.Cancel();
    if (!animpimmo.empty())
        ShowFrame(indexframe < static_cast<int>(animpimmo.size()) ? indexframe : 0);
    awaiting = true;
}

}  // namespace torva
