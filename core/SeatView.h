// What one seat of an online game may see of its state. The server sends every seat its own view;
// a card the seat may not see travels as the placeholder kHiddenCard, in its place and count, so
// the table draws the same piles and fans as with the whole state.
#pragma once

#include "core/GameState.h"

namespace torva {

// A card that names no card: cardindex -1, rank 0, suit -1, price 0.
inline constexpr Card kHiddenCard{-1, 0, -1, 0};

class SeatView {
public:
    static bool IsHidden(const Card& card) { return card.cardindex < 0; }

    // The state as `seat` sees it. Kept: the seat's own hand, the trump list, the trump cards
    // lying in the deck or in a hand (every seat saw them turned up), and the field lines laid
    // face up. Hidden: the rest of the deck, the other seats'
    // hands, the beaten-off pile, every trick pile (face down on every table; the points stay in
    // the players' subscores) and the lines laid face down in a pass. A seat outside the game sees
    // no hand. Applying it twice changes nothing more.
    static GameState Of(GameState state, long long seat);
    // Whether `state` shows `seat` nothing more than its view does.
    static bool ShowsOnlyView(const GameState& state, long long seat);
    // How many placeholders the state holds.
    static int HiddenCount(const GameState& state);

private:
    static void Hide(Cards& pile);
    static void HideAllButTrumps(Cards& pile, const Cards& trumps);
};

}  // namespace torva
