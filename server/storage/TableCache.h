// One process's memory of the games its table polls read (TableGame), for a database that other
// processes change too: an entry is dropped when the database says its game changed (a
// notification sent by the changing transaction, heard by TableListener), and nothing is served
// unless the channel has proved, a moment ago, that every change committed until then was heard.
// So a remembered game is never older than that moment, and while the channel is down every poll
// reads.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "server/storage/TableRows.h"

namespace torva::server {

class TableCache {
public:
    using Clock = std::chrono::steady_clock;
    // Taken before a read whose answer is to be stored.
    using Ticket = std::uint64_t;

    // How old the channel's last proof may be for entries to be served: under one poll interval.
    static constexpr std::chrono::milliseconds kFreshFor{750};

    // The remembered game; null when there is none or the channel has not proved itself lately.
    std::shared_ptr<const TableGame> Find(long long gameId) const;
    // Whether entries are served now.
    bool Serving() const;

    Ticket Begin() const { return sequence_.load(std::memory_order_acquire); }
    // Remembers the game read after `ticket` was taken, unless it changed (or the channel went
    // down) since: such a read may be older than the change.
    void Store(long long gameId, Ticket ticket, TableGame game);

    // The game changed.
    void Drop(long long gameId);
    // Every change committed before `moment` has been heard.
    void Confirm(Clock::time_point moment);
    // The channel is lost: serve nothing until Up.
    void Down();
    // The channel listens again: forget everything (changes went unheard meanwhile) and serve.
    void Up();

private:
    struct Slot {
        std::shared_ptr<const TableGame> game;  // null after a drop
        Ticket droppedAt = 0;
    };
    struct Shard {
        mutable std::mutex mutex;
        std::unordered_map<long long, Slot> slots;
        Ticket forgottenAt = 0;  // slots forgotten wholesale then: older tickets are refused
    };
    static constexpr std::size_t kShards = 16;
    static constexpr std::size_t kSlotsPerShard = 8192;

    Shard& ShardOf(long long gameId) const;
    Ticket Next() { return sequence_.fetch_add(1, std::memory_order_acq_rel) + 1; }

    std::atomic<Ticket> sequence_{0};
    std::atomic<Ticket> upAt_{0};
    std::atomic<bool> up_{false};
    std::atomic<Clock::rep> confirmed_{0};
    mutable std::array<Shard, kShards> shards_;
};

}  // namespace torva::server
