// The table poll's reads: one sender's row of a game (the game, its seat's view of the state, the
// sender's token hashes, its seat, when the next active seat runs out of time and the seat's next
// undelivered chat line, in one statement: one trip to the database per poll), or the same for
// every taken seat of a game at once, which a process may remember until the game changes
// (TableCache).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/GameState.h"
#include "server/storage/StateText.h"

namespace torva::server {

class Database;

struct TableRow {
    std::string regtokenHash;  // the sender's token hashes; empty when it has none
    std::string gametokenHash;
    int status = 0;
    long long stepTime = 0;
    std::optional<long long> nextDue;  // when the referee's next step falls due; none: no step
    // What the sender's seat sees of the state (never the full state); never null in a row that
    // was read, empty when the sender does not sit at the game.
    std::shared_ptr<const StateText> state;
    std::optional<long long> seat;  // the sender's seat; none when it does not sit there
    long long lastPoll = 0;
    std::optional<long long> nextDeadline;  // the earliest time an active seat counts as left
    std::optional<long long> chatId;        // the seat's next chat line; none when there is none
    GameMessage chat;
    bool remembered = false;  // built from this process's memory of the game, not read just now
};

// A taken seat of a game as a poll from its player needs it.
struct TableSeat {
    long long seat = 0;
    long long netindex = 0;
    bool left = false;
    long long lastPoll = 0;
    std::optional<long long> chatId;  // the seat's next undelivered chat line
    GameMessage chat;
    std::string regtokenHash;  // the player's token hashes
    std::string gametokenHash;
    std::shared_ptr<const StateText> view;  // what the seat sees of the state
};

// Everything of one game that a table poll's reply depends on, for every taken seat.
struct TableGame {
    int status = 0;
    long long stepTime = 0;
    std::optional<long long> nextDue;
    std::vector<TableSeat> seats;  // by seat, each with its own view of the state

    // The row TableRows::Read gives when `netindex` polls; none when it does not sit at the game.
    std::optional<TableRow> RowFor(long long netindex, long long waitingExpirySeconds,
                                   long long leftAfterSeconds) const;
};

class TableRows {
public:
    // The game's row as the sender `netindex` polls it; a waiting game's maker counts as left
    // after `waitingExpirySeconds` without a poll, every other seat after `leftAfterSeconds`.
    // None when there is no such game (or the database fails). A read the back end may remember
    // (Database::ExecRead).
    static std::optional<TableRow> Read(Database& db, long long gameId, long long netindex,
                                        long long waitingExpirySeconds, long long leftAfterSeconds);
    // The game with all its taken seats, in one statement; none when there is no such game (or the
    // database fails).
    static std::optional<TableGame> ReadGame(Database& db, long long gameId);
};

}  // namespace torva::server
