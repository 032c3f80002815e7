// The result of every seat of a finished game, computed by the game's own scoring rules from the
// game's last stored state, never taken from what a player sends.
#pragma once

#include <vector>

#include "core/GameState.h"

namespace torva::server {

struct SeatResult {
    ScoreResultat resultat = ScoreResultat{-1};
    int exp = 0;  // experience gained in this game
    int win = 0;  // 1 when the game counts as won
};

class GameResultScorer {
public:
    // One entry per seat of the state, in seat order. Runs the rules on a world of its own, so
    // it is safe from every thread; the standings the seats carry in the state are ignored.
    static std::vector<SeatResult> Score(const GameState& finalState, int variant);
};

}  // namespace torva::server
