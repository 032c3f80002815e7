// The move a client of an online game would send for the player whose turn it is: the game's full
// state read from the test database, the robot's move made on a rules world holding it, and the
// mover's view of the result sent with the game's step index, as the game's own client sends it.
#pragma once

#include <optional>

#include "core/GameState.h"

namespace torva::server {

class DbSession;

struct LegalMove {
    int seat = -1;   // whose move it is
    GameState sent;  // what that seat's client sends: its view after the move
    GameState full;  // the whole state after the move, as the server should work it out
};

class LegalMoves {
public:
    // The game's full state as stored; none when there is no such game.
    static std::optional<GameState> FullState(DbSession& db, long long gameId);
    // The current player's move from `full`; none when it is no player's turn (a stage, the end).
    static std::optional<LegalMove> From(const GameState& full);
    static std::optional<LegalMove> Of(DbSession& db, long long gameId);
};

}  // namespace torva::server
