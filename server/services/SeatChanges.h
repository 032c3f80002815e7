// Players taking and leaving seats: joining a waiting game, closing or signing out of a game, and
// the seats whose polls have stopped. Each function expects to run inside the caller's transaction
// (Database::Transaction), so the game's row lock holds for the whole change.
#pragma once

#include <optional>

#include "core/GameState.h"

namespace torva::server {

class DbSession;
struct GameRow;

// How long a seat may go without polling before it counts as left.
struct PollLimits {
    long long leftAfterSeconds = 15;
    long long waitingExpirySeconds = 60;  // the maker of a waiting game
};

class SeatChanges {
public:
    // The seat taken; none when the game is not waiting, is full, is only for the maker's
    // friends, or the database fails. A player already seated there gets its seat again.
    static std::optional<int> Join(DbSession& db, long long gameId, long long netindex,
                                   long long now);

    // The player leaves that game: in a waiting game the maker leaving ends it and a joiner's seat
    // becomes free; in a running game the seat is marked left and the game ends when nobody is
    // left in it. False when the player does not sit there (or has left already).
    static bool Leave(DbSession& db, long long gameId, long long netindex, long long now);

    // Leave for every game the player sits in that has not ended, but `exceptGame`.
    static bool LeaveAllGames(DbSession& db, long long netindex, long long now,
                              long long exceptGame = 0);

    // Marks left every seat of the game whose polls stopped too long ago.
    static bool LeaveStaleSeats(DbSession& db, long long gameId, long long now,
                                const PollLimits& limits);

    // The server's record of a seated player carrying the game's own per-seat fields of `sent`.
    static Player WithGameFields(Player server, const Player& sent);
    // The record of free seat `seat`, keeping the game's own fields of the seat's old record.
    static Player FreeSeatAt(int seat, const Player& old);

private:
    // Stores the state after seats left, with the time the referee's next step falls due.
    static bool StoreLeft(DbSession& db, const GameRow& row, const GameState& state);
    static bool LeaveSeat(DbSession& db, GameRow& row, GameState& state, int seat, long long now);
};

// What a new sign-in does: the player leaves every game it sits in that has not ended.
bool LeaveAllGames(DbSession& db, long long netindex, long long now);

}  // namespace torva::server
