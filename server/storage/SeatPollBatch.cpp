// Writing the gathered liveness marks.
#include "server/storage/SeatPollBatch.h"

#include <algorithm>
#include <string>

#include "server/storage/Database.h"

namespace torva::server {

namespace {

// Rows in (game, seat) order, so that two processes writing at once lock seats in one order.
constexpr const char* kWriteSql =
    "UPDATE seats SET last_poll = v.t "
    "FROM unnest(CAST($1 AS BIGINT[]), CAST($2 AS BIGINT[]), CAST($3 AS BIGINT[]), "
    "CAST($4 AS BIGINT[])) AS v(g, s, n, t) "
    "WHERE seats.game_id = v.g AND seats.seat = v.s AND seats.netindex = v.n AND "
    "seats.last_poll < v.t";

// A PostgreSQL array literal of whole numbers: {1,2,3}.
template <class Field>
std::string ArrayOf(const std::vector<Field>& values) {
    // Whole numbers need no quoting or escaping inside the literal, and an empty list would give
    // {}.
    std::string text = "{";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) text += ',';
        text += std::to_string(values[i]);
    }
    return text + "}";
}

}  // namespace

SeatPollBatch::Shard& SeatPollBatch::ShardOf(long long gameId) {
    // The cast to unsigned comes before the remainder, so even a negative id gives an index from 0
    // to 15; game 35 goes to shard 3. All seats of a game share a shard, which lets FlushGame work
    // under a single lock.
    return shards_[static_cast<std::size_t>(gameId) % kShards];
}

void SeatPollBatch::Note(long long gameId, long long seat, long long netindex, long long when) {
    Shard& shard = ShardOf(gameId);
    std::lock_guard lock(shard.mutex);
    Poll& poll = shard.games[gameId][seat];
    // Time is compared only for the same player. With player 7 noted at 100, a late note of 7 at
    // 90 is dropped, but player 8 at 90 replaces it, since the seat has changed hands.
    if (poll.netindex == netindex && poll.when >= when) return;
    poll = Poll{gameId, seat, netindex, when};
}

std::size_t SeatPollBatch::Pending() const {
    // Shards are locked one after another, so the sum is no snapshot while others note polls.
    // Polls that a running flush has taken out are not counted unless Keep puts them back.
    std::size_t count = 0;
    for (const Shard& shard : shards_) {
        std::lock_guard lock(shard.mutex);
        for (const auto& [game, seats] : shard.games) count += seats.size();
    }
    return count;
}

bool SeatPollBatch::Flush(Database& db) {
    // Polls are copied out and cleared under each shard's lock, but written only after the locks
    // are released, so Note never waits for the database.
    std::vector<Poll> polls;
    for (Shard& shard : shards_) {
        std::lock_guard lock(shard.mutex);
        for (const auto& [game, seats] : shard.games) {
            for (const auto& [seat, poll] : seats) polls.push_back(poll);
        }
        shard.games.clear();
    }
    return Write(db, std::move(polls));
}

bool SeatPollBatch::FlushGame(Database& db, long long gameId) {
    std::vector<Poll> polls;
    {
        Shard& shard = ShardOf(gameId);
        std::lock_guard lock(shard.mutex);
        const auto found = shard.games.find(gameId);
        if (found == shard.games.end()) return true;
        for (const auto& [seat, poll] : found->second) polls.push_back(poll);
        shard.games.erase(found);
    }
    return Write(db, std::move(polls));
}

bool SeatPollBatch::Write(Database& db, std::vector<Poll> polls) {
    if (polls.empty()) return true;
    std::sort(polls.begin(), polls.end(), [](const Poll& a, const Poll& b) {
        return a.gameId != b.gameId ? a.gameId < b.gameId : a.seat < b.seat;
    });
    // Four parallel lists: index i in each describes the same poll, because unnest pairs the
    // arrays by position. They must stay equally long and in the sorted order.
    std::vector<long long> games, seats, players, times;
    for (const Poll& poll : polls) {
        games.push_back(poll.gameId);
        seats.push_back(poll.seat);
        players.push_back(poll.netindex);
        times.push_back(poll.when);
    }
    // Success means the statements ran, not that each matched a seat. A poll whose player has
    // since left updates no row and is dropped rather than retried.
    const bool written =
        db.dialect() == Dialect::Sqlite
            ? WriteEach(db, polls)
            : db.Exec(kWriteSql, {ArrayOf(games), ArrayOf(seats), ArrayOf(players), ArrayOf(times)})
                  .ok;
    // The local list is by now the only copy of these polls, so without this a failed write would
    // lose them.
    if (!written) Keep(polls);
    return written;
}

bool SeatPollBatch::WriteEach(Database& db, const std::vector<Poll>& polls) {
    // SQLite has no arrays; one transaction still makes it one commit for them all.
    return db.Transaction([&](DbSession& session) {
        for (const Poll& poll : polls) {
            // The first failure ends the loop, and Write then keeps the whole list, including
            // polls already run here. Repeating those is harmless, as a mark already at $4 fails
            // the last_poll < $4 test.
            if (!session
                     .Exec("UPDATE seats SET last_poll = $4 WHERE game_id = $1 AND seat = $2 "
                           "AND netindex = $3 AND last_poll < $4",
                           {poll.gameId, poll.seat, poll.netindex, poll.when})
                     .ok)
                return false;
        }
        return true;
    });
}

void SeatPollBatch::Keep(const std::vector<Poll>& polls) {
    for (const Poll& poll : polls) {
        // The lock is taken per poll because neighbours in the list may belong to different
        // shards.
        Shard& shard = ShardOf(poll.gameId);
        std::lock_guard lock(shard.mutex);
        // A poll noted meanwhile is newer.
        shard.games[poll.gameId].try_emplace(poll.seat, poll);
    }
}

}  // namespace torva::server
