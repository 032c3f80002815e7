// The waits of the game flow at one game speed: how long a robot thinks, the pause between two
// automatic steps, how long a taken trick stays in view, the pause before a forced pass shows and
// how long the first move waits for the start notice. Fast is the quick pace self-play and the
// step-counting tests keep.
#pragma once

#include "core/Enums.h"

namespace torva {

struct GamePace {
    float speedrobotturn = 0;  // seconds before a robot moves
    float speednext = 0;       // seconds between two automatic steps
    float trickshown = 0;      // seconds a taken trick stays on the table before it is gathered
    float forcedpass = 0;      // seconds before a player with nothing to play is passed for
    float startnotice = 0;     // seconds the first move waits for the start notice

    // Any value that is not Fast (a damaged store, say) is the Relaxed pace.
    static GamePace Of(GameSpeed speed);
};

}  // namespace torva
