// The stored games: one row per game holding its full state as reply-ready text, and one row per
// seat holding what that seat sees of it (SeatView), written with every stored state; the full
// state never goes to a client. Every change of a game first locks its row (by raising its
// version), so changes of one game from several threads or processes happen one after another.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/GameState.h"
#include "server/storage/StateText.h"

namespace torva::server {

class DbSession;

// games.status
namespace game_status {
inline constexpr int kWaiting = 0;  // seats are free; listed in the lobby
inline constexpr int kRunning = 1;  // every seat was filled; steps are accepted
inline constexpr int kFinished =
    2;  // the last step finished the game; its final state is still served
inline constexpr int kEnded = 3;  // abandoned or expired: gone for everyone
}  // namespace game_status

// seats.left_game: whether the player of the seat has left the game (a free seat has not).
namespace left_game {
inline constexpr int kNotLeft = 0;
inline constexpr int kLeft = 1;
}  // namespace left_game

struct GameRow {
    long long id = 0;
    int status = game_status::kWaiting;
    long long step = 0;
    int seats = 0;
    long long maker = 0;
    bool onlyfriends = false;
    int variant = 0;
    long long created = 0;
    long long stepTime = 0;
    std::optional<long long> nextDue;
    StateText state;
};

// A waiting game as the lobby lists it.
struct WaitingGameRow {
    long long id = 0;
    std::optional<long long> created;  // none when it does not read
    long long makerPoll = 0;           // the last poll of seat 0, the maker's
    StateText state;
};

// A running game a player sits in, its seat there, and the game as read then.
struct RunningSeatRow {
    long long gameId = 0;
    long long seat = 0;
    bool left = true;  // the player has left the game
    long long step = 0;
    long long version = 0;
    std::optional<StateText> state;  // none when it does not read
};

// A taken seat that has not left its game, and its last poll.
struct SeatPollRow {
    long long seat = 0;
    long long lastPoll = 0;
};

class GameRows {
public:
    // Locks the game's row for the rest of the caller's transaction and reads it; none when there
    // is no such game (or the database fails).
    static std::optional<GameRow> Lock(DbSession& db, long long id);
    // The same, only when the game is running at step `step` and the player still sits in
    // `seat`: the one statement that decides which of several senders of one step wins.
    static std::optional<GameRow> LockAtStep(DbSession& db, long long id, long long step,
                                             long long seat, long long netindex);
    // Locks a running game whose next step no player chooses is due at `now` (games.next_due),
    // and reads it; none when it is not due (any more: another thread or process may have made
    // the step meanwhile), or there is no such game.
    static std::optional<GameRow> LockDue(DbSession& db, long long id, long long now);
    // Stores an accepted step's state (its step index from gameTurn.gameturnindex) and the seats'
    // views, only while the game is still at `version` (nothing changed it since it was read at
    // that version) and the player still sits in `seat`; false otherwise, and nothing changed.
    static bool StoreAtVersion(DbSession& db, long long id, long long version, long long seat,
                               long long netindex, const GameState& state, int status,
                               long long stepTime, std::optional<long long> nextDue);

    // A new waiting game with its seats (seat 0 the maker, the others free); its id.
    static std::optional<long long> Insert(DbSession& db, const std::string& gamename,
                                           const GameState& state, long long maker, long long now);
    // Stores the state (its step index from gameTurn.gameturnindex), the seats' views and the
    // status; `stepTime`, when given, becomes the time of the last accepted step; `nextDue` is when
    // the next step no player chooses falls due (none: the game waits for a player or is over).
    static bool Store(DbSession& db, long long id, const GameState& state, int status,
                      std::optional<long long> stepTime, std::optional<long long> nextDue);
    // Writes what every seat of the game sees of `state`: one statement for all seats on
    // PostgreSQL, one per seat on SQLite (inside the caller's transaction).
    static bool StoreSeatViews(DbSession& db, long long id, const GameState& state);

    // The seat of a player in a game, freed seats not counted; none when it does not sit there.
    static std::optional<int> SeatOf(DbSession& db, long long id, long long netindex);

    // The waiting games of a lobby (a game name and a variant), oldest first, `limit` at most;
    // rows that do not read are left out. None when the database fails.
    static std::optional<std::vector<WaitingGameRow>> Waiting(DbSession& db,
                                                              const std::string& gamename,
                                                              int variant, int limit);
    // The newest running game the player sits in, left or not; none when there is none (or the
    // database fails).
    static std::optional<RunningSeatRow> RunningSeat(DbSession& db, long long netindex);
    // The taken seats of a game that have not left it, by seat; none when the database fails or a
    // row does not read.
    static std::optional<std::vector<SeatPollRow>> SeatPolls(DbSession& db, long long id);
};

}  // namespace torva::server
