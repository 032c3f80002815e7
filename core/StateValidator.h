// Whether a game state read from outside (a saved game) is one that play can reach: its seats, its
// indexes and its cards hang together, so resuming it cannot go wrong in ways no rule expects.
#pragma once

#include <string>

namespace torva {

struct CardsOnField;
struct GameState;

class StateValidator {
public:
    // True when the state is playable; otherwise false, and `why` (when given) says what is wrong.
    // Checked: 2 ... kSeatLimit seats with a hand, a trick pile and a turn entry each; the seats of
    // the turn and of the trick; the throw and cover lines; the stage; and the cards.
    static bool IsPlayable(const GameState& state, std::string* why = nullptr);

    // Card conservation alone: every card of a deck of `maxcardsindeck` cards lies in exactly one
    // of the deck, the beaten-off pile, the field lines, the hands and the trick piles, no other
    // card lies anywhere, and every trump card is one of them.
    static bool CardsConserved(const CardsOnField& field, int maxcardsindeck,
                               std::string* why = nullptr);
};

}  // namespace torva
