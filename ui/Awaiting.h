// A waiting spinner: its element turns at a steady −360 degrees a second while shown.
#pragma once

#include "engine/Node.h"

namespace torva {

class Awaiting : public Component {
public:
    explicit Awaiting(Node& node) : Component(node) {}

    float degreesPerSecond = -360;

    void OnEnable() override;
};

}  // namespace torva
