// The table poll's one read: a game's row, the sender's token hashes, its seat in the game, when
// the next active seat runs out of time and the seat's next undelivered chat line, in one
// statement (one transaction begun and one trip to the database per poll, not two).
#pragma once

#include <optional>
#include <string>

#include "core/GameState.h"
#include "server/storage/StateText.h"

namespace torva::server {

class Database;

struct TableRow {
    std::string regtokenHash;  // the sender's token hashes; empty when it has none
    std::string gametokenHash;
    int status = 0;
    long long stepTime = 0;
    StateText state;
    std::optional<long long> seat;  // the sender's seat; none when it does not sit at the game
    long long lastPoll = 0;
    std::optional<long long> nextDeadline;  // the earliest time an active seat counts as left
    std::optional<long long> chatId;        // the seat's next chat line; none when there is none
    GameMessage chat;
};

class TableRows {
public:
    // The game's row as the sender `netindex` polls it; a waiting game's maker counts as left
    // after `waitingExpirySeconds` without a poll, every other seat after `leftAfterSeconds`.
    // None when there is no such game (or the database fails). A read the back end may remember
    // (Database::ExecRead).
    static std::optional<TableRow> Read(Database& db, long long gameId, long long netindex,
                                        long long waitingExpirySeconds, long long leftAfterSeconds);
};

}  // namespace torva::server
