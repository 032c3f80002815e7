// Counts the whole number shown on its label from the previous target to a new one.
#pragma once

#include "engine/Node.h"
#include "engine/Scheduler.h"

namespace torva {

class Label;

class SmoothDigit : public Component {
public:
    explicit SmoothDigit(Node& node);

    int becomemoney = 0;  // the target
    int wasmoney = 0;     // the value shown
    float seconds = 2;

    // `fast` sets both values first, so nothing counts.
    void SetSmooth(int _becomemoney, bool fast);

    void OnDisable() override;  // shows the target

private:
    void Show(int value);

    Label* label_;
    TaskHandle task_;
};

}  // namespace torva
