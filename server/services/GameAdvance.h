// Storing a running game's state with the referee's steps that are due after it: every step goes to
// the game's log, the last one is stored with its seats' views and the time its next step falls
// due. The table poll runs the due steps of a game through here when games.next_due has come; a
// player's accepted move is stored through here too.
#pragma once

#include <optional>

#include "core/GameState.h"

namespace torva::server {

class Database;
class DbSession;
class RulesWorldPool;

// A state as it was stored: what the seats see of it is worked out from it.
struct StoredGame {
    GameState state;
    long long stepTime = 0;
};

class GameAdvance {
public:
    // Makes the steps of the game that are due at `now`, in one transaction that finds the game
    // still due (of several threads or processes polling at once, one makes them; the others find
    // nothing due and read what it stored). False when nothing was due or stored.
    static bool RunDue(Database& db, RulesWorldPool& worlds, long long gameId, long long now);

    // Inside the caller's transaction, once the game's row is locked: logs `made` (a step just
    // made, at `stepTime`) unless `logMade` is false, makes and logs the steps due after it at
    // `now`, and stores the last with the seats' views; the stored game, none when the database
    // failed.
    static std::optional<StoredGame> StoreWithDueSteps(DbSession& db, RulesWorldPool& worlds,
                                                       long long gameId, const GameState& made,
                                                       long long stepTime, long long now,
                                                       bool logMade);
    // The game's status once `state` is stored.
    static int StatusAfter(const GameState& state);
    // Appends one stored step to the game's log.
    static bool LogStep(DbSession& db, long long gameId, const GameState& state, long long now);
};

}  // namespace torva::server
