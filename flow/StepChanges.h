// What a state received from the game server changed since the one this client showed before, for
// the notices the stage machine gives where it runs the stages itself: a combination laid, a
// deal's end with its summary, a fresh deal to gather and spread. Online the server runs those
// stages, and a client polling once a second may receive several of them at once.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/DealSummary.h"
#include "core/GameState.h"

namespace torva {

class StepChanges {
public:
    struct Changes {
        // The combinations laid since the last state, and the cards of the last one still on the
        // table (none when it is gone).
        std::vector<DealSummary::Combo> combos;
        std::vector<Card> comboCards;
        // The deal shown last ended: what it gave every seat.
        std::optional<DealSummary> summary;
    };

    // Compares `now` with the state shown last and remembers it for the next time; a state of
    // another game, or of no later step, is compared with nothing. The game's event marks, which
    // the server keeps in every state until the next event, are cleared in `now` unless they are
    // news: the table announces what they say again at every redraw.
    Changes Take(GameState& now);
    // Nothing shown yet.
    void Forget();

private:
    struct Shown {
        std::optional<std::string> game;
        int step = 0;
        std::vector<Player> seats;
        GameTurnEvent stage = GameTurnEvent::firstturn;
        int finishgame = 0;
    };

    std::optional<DealSummary> DealEnded(const GameState& now);
    void FindCombos(const GameState& now, Changes& changes) const;

    std::optional<Shown> last_;
    // The combinations laid in the running deal, for its summary.
    std::vector<DealSummary::Combo> dealCombos_;
};

}  // namespace torva
