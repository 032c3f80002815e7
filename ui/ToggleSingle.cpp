// A radio button with its mark and flash.
#include "ui/ToggleSingle.h"

#include "engine/Button.h"
#include "engine/Image.h"
#include "ui/AnimeFaderGUI.h"

namespace torva {

ToggleSingle::ToggleSingle(Node& node) : Component(node), button(dynamic_cast<Button*>(&node)) {
    checkmark = &node.Add<Image>("checkmark");
    checkmark->Stretch();
    checkmark->SetSiblingIndex(0);  // drawn before the caption, so the caption stays on top
    checkmark->SetActive(false);

    // A light veil that fades out each time it is shown again.
    LayerAffect = &node.Add<Image>("LayerAffect");
    LayerAffect->Stretch();
    LayerAffect->color = {1, 1, 1, 0.6f};
    auto& fader = LayerAffect->AddComponent<AnimeFaderGUI>();
    fader.autofadeout = true;
    fader.durationFadeOut = kFlashSeconds;
    LayerAffect->SetActive(false);
}

void ToggleSingle::SetMark(bool on) {
    IsOn = on;
    checkmark->SetActive(on);
}

void ToggleSingle::Layer() {
    LayerAffect->SetActive(false);
    LayerAffect->SetActive(true);
}

}  // namespace torva
