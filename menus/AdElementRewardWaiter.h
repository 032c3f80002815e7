// Keeps the advert button tappable only while an advert is ready: it follows every availability
// report of the advertising platform.
#pragma once

#include "engine/Geometry.h"
#include "engine/Node.h"
#include "engine/Subscription.h"

namespace torva {

class Button;
class RewardedAdvert;

class AdElementRewardWaiter : public Component {
public:
    // `node` must be a Button; its colours now are its colours when tappable.
    AdElementRewardWaiter(Node& node, RewardedAdvert& advert);

    void SetTappable(bool ready);

private:
    Button* button_;
    Color face_;
    Color caption_;
    Subscription reports_;  // the platform may outlive the button, and the button it
};

}  // namespace torva
