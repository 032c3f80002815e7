// Whether a board state received from the server may be applied to this client's game. The server
// is trusted no more than a stored file: a state that play cannot reach, or whose seats, indexes
// or counters would send the rules out of range, is refused whole.
#pragma once

#include <string>

#include "core/ImaginedCards.h"

namespace torva {

class BoardStateCheck {
public:
    // No real game comes near this many steps; a counter beyond it could never be raised again,
    // and every later state would be dropped as old.
    static constexpr int kMostSteps = 1000000;

    // True when `received` may be applied to `current`, this client sitting at `seat` and having
    // applied steps up to `turnscount`; otherwise false, and `why` says what is wrong. A new step
    // may hold placeholders where the seat may not see, when it is the seat's view and nothing
    // more; it is playable once they are filled. `filled` (when given) then holds the cards to
    // apply: the step's own, or its placeholders filled from `current`'s memory.
    static bool Acceptable(const GameState& received, const GameState& current, int turnscount,
                           long long seat, std::string* why,
                           ImaginedCards::Filled* filled = nullptr);

private:
    // The seats of any state: a count a game can have, each seat's own index, an online game.
    static bool SeatsUsable(const GameState& received, std::string* why);
    // A state of an older step applies only its seats, which must be the seats of this game.
    static bool SameSeats(const GameState& received, const GameState& current, std::string* why);
    // A new step holding placeholders: the seat's view, filled and then playable.
    static bool FillsToPlayable(const GameState& received, const GameState& current, int turnscount,
                                long long seat, std::string* why, ImaginedCards::Filled* filled);
};

}  // namespace torva
