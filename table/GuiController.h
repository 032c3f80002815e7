// The game screen's head-up display: sets the table up when a game begins and refreshes it at
// every step; the game information, the timer field, the board colour and the mascot's lines.
#pragma once

namespace torva {

class GuiController {
public:
    // Whether the mascot may speak before the next robot move (1) or not (0); a new game silences
    // it.
    int ActivePimmoVoice = 0;
};

}  // namespace torva
