// The advert button's availability.
#include "menus/AdElementRewardWaiter.h"

#include "engine/Button.h"
#include "menus/MenuLook.h"
#include "menus/RewardedAdvert.h"

namespace torva {

// Saves the button's colours when attached, then disables or restores the button with each advert
// availability report. On a node that is not a Button it subscribes to nothing and stays idle.
AdElementRewardWaiter::AdElementRewardWaiter(Node& node, RewardedAdvert& advert)
    : Component(node), button_(dynamic_cast<Button*>(&node)) {
    if (button_ == nullptr) return;
    face_ = button_->color;
    caption_ = button_->label().color;
    reports_ = advert.AdElementRewardCallBack.Subscribe([this](bool ready) { SetTappable(ready); });
}

void AdElementRewardWaiter::SetTappable(bool ready) {
    if (button_ == nullptr) return;
    if (!ready) {
        menulook::Disable(*button_);
        return;
    }
    // Restored from the copies taken at construction, so repeated reports give the same look.
    button_->color = face_;
    button_->label().color = caption_;
    button_->interactable = true;
    button_->raycastTarget = true;
}

}  // namespace torva
