// The mascot icon's frame animation: plays the frames, then waits for a random restart.
#pragma once

#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Scheduler.h"

namespace torva {

class Image;
class Random;

class AnimateIcon : public Component {
public:
    AnimateIcon(Node& node, Random& source);

    std::vector<std::string> animpimmo;  // frame image names, e.g. "pimmo/0" ... "pimmo/5"
    Image* spriteIcon = nullptr;
    int random = 5;  // one chance in `random` per tick to start a new cycle
    int indexframe = 0;
    bool awaiting = true;  // a cycle is playing

    void StartBlinking();
    void StopBlinking();

    // One tick of the animation (every 0.1 s while blinking).
    void Tick();

private:
    void ShowFrame(int index);

    Random& random_;
    TaskHandle task_;
};

}  // namespace torva
