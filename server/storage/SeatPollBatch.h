// The table polls' liveness marks (seats.last_poll) of one process, gathered and written together:
// one statement for every seat that polled since the last write, instead of one per seat and
// second (on SQLite one transaction of one statement per seat).
#pragma once

#include <cstddef>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace torva::server {

class Database;

class SeatPollBatch {
public:
    // The player `netindex` of seat `seat` polled game `gameId` at `when`.
    void Note(long long gameId, long long seat, long long netindex, long long when);

    // Writes every noted poll; a seat's mark only moves forward, and only while the same player
    // sits there. False when the database failed: the polls are kept for the next write.
    bool Flush(Database& db);
    // The same for the seats of one game only.
    bool FlushGame(Database& db, long long gameId);

    // Polls noted and not yet written.
    std::size_t Pending() const;

private:
    struct Poll {
        long long gameId = 0;
        long long seat = 0;
        long long netindex = 0;
        long long when = 0;
    };
    struct Shard {
        mutable std::mutex mutex;
        // By game, then by seat.
        std::unordered_map<long long, std::unordered_map<long long, Poll>> games;
    };
    static constexpr std::size_t kShards = 16;

    Shard& ShardOf(long long gameId);
    bool Write(Database& db, std::vector<Poll> polls);
    static bool WriteEach(Database& db, const std::vector<Poll>& polls);
    void Keep(const std::vector<Poll>& polls);

    Shard shards_[kShards];
};

}  // namespace torva::server
