// Raises or lowers the fill amount of its image node towards `ToFill` at a constant rate.
#pragma once

#include "engine/Node.h"
#include "engine/Scheduler.h"

namespace torva {

class Image;

class AnimeFillGUI : public Component {
public:
    explicit AnimeFillGUI(Node& node);

    float durationFillIn = 2;
    float waitdelay = 0;
    bool autofill = false;
    float ToFill = 1;

    void FillIn();
    void FillOut();

    void OnEnable() override;

private:
    void Run(bool raise);

    Image* image_;
    TaskHandle task_;
};

}  // namespace torva
