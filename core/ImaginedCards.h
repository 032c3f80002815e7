// The cards one seat of an online game imagines where its view holds placeholders. Before a
// received view is applied, every placeholder gets the identity of a card the seat has not seen,
// so the table and every check below it see a whole deck. An unseen card keeps the place it was
// imagined in before where it can; a card that turns up where the seat sees, having been imagined
// elsewhere, changes places with one imagined where it really came from, so the table moves it
// from there. Nothing imagined ever leaves the client: it masks its state again before sending.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/GameState.h"

namespace torva {

class ImaginedCards {
public:
    // Two imagined cards that changed places: `shown` turned up where the seat sees it and came
    // from where `other` was imagined; `other` takes the place where `shown` was imagined.
    struct Swap {
        int shown = -1;
        int other = -1;
    };
    struct Filled {
        GameState state;
        std::vector<Swap> swaps;
    };

    // Whether every placeholder of `state` lies where `seat` may not see (none in the trump list,
    // the seat's own hand or a line laid face up).
    static bool PlaceholdersUnseen(const GameState& state, long long seat);

    // `received`, the view of `seat`, with every placeholder filled. `last` is the whole state this
    // client shows now: where it imagined the unseen cards so far (any state will do; an empty one
    // remembers nothing). None, and `why`, when the placeholders cannot be filled: a card outside
    // the deck or twice, a placeholder where the seat sees, or not as many placeholders as unseen
    // cards.
    static std::optional<Filled> Fill(const GameState& received, const GameState& last,
                                      long long seat, std::string* why = nullptr);
};

}  // namespace torva
