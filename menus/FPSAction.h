// The display settings the application applies at start-up: no multi-touch, no vertical
// synchronisation, the screen kept from dimming, and a target frame rate. The app reads the fields.
#pragma once

#include "engine/Node.h"

namespace torva {

class FPSAction : public Component {
public:
    explicit FPSAction(Node& node) : Component(node) {}

    bool multiTouch = false;
    bool vsync = false;
    bool keepScreenOn = true;
    bool setTargetFrameRate = true;
    int targetFrameRate = 60;
};

}  // namespace torva
