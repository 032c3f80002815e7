// The remembered games of table polls.
#include "server/storage/TableCache.h"

namespace torva::server {

// The cast makes a negative id a large unsigned number, so the index stays within 0 to 15. Id 35
// goes to shard 3.
TableCache::Shard& TableCache::ShardOf(long long gameId) const {
    return shards_[static_cast<std::size_t>(gameId) % kShards];
}

bool TableCache::Serving() const {
    if (!up_.load(std::memory_order_acquire)) return false;
    const Clock::time_point confirmed{Clock::duration(confirmed_.load(std::memory_order_acquire))};
    return Clock::now() - confirmed < kFreshFor;
}

// A dropped slot holds a null game, so it reads like a missing one. The shared pointer keeps a
// found game alive after a later drop.
std::shared_ptr<const TableGame> TableCache::Find(long long gameId) const {
    if (!Serving()) return nullptr;
    Shard& shard = ShardOf(gameId);
    std::lock_guard lock(shard.mutex);
    const auto found = shard.slots.find(gameId);
    return found == shard.slots.end() ? nullptr : found->second.game;
}

void TableCache::Store(long long gameId, Ticket ticket, TableGame game) {
    if (!up_.load(std::memory_order_acquire) || ticket < upAt_.load(std::memory_order_acquire))
        return;
    auto shared = std::make_shared<const TableGame>(std::move(game));
    Shard& shard = ShardOf(gameId);
    std::lock_guard lock(shard.mutex);
    if (ticket < shard.forgottenAt) return;
    const auto found = shard.slots.find(gameId);
    if (found != shard.slots.end()) {
        // With ticket 7 and a drop numbered 8, the read may predate the change and is refused. A
        // read begun after that drop holds ticket 8 or more and is kept.
        if (found->second.droppedAt > ticket) return;
        found->second.game = std::move(shared);
        return;
    }
    if (shard.slots.size() >= kSlotsPerShard) {
        shard.slots.clear();
        // Clearing also loses the drop numbers, so forgottenAt stands in for all of them. This
        // game is not kept either, since its ticket is older than the new number.
        shard.forgottenAt = Next();
        return;
    }
    shard.slots.emplace(gameId, Slot{std::move(shared), 0});
}

void TableCache::Drop(long long gameId) {
    Shard& shard = ShardOf(gameId);
    std::lock_guard lock(shard.mutex);
    // Numbered under the lock: a Store that sees no drop here began after this one was heard.
    const Ticket now = Next();
    const auto found = shard.slots.find(gameId);
    if (found != shard.slots.end()) {
        // The slot stays, empty but numbered, to turn away a read still under way.
        found->second = Slot{nullptr, now};
        return;
    }
    if (shard.slots.size() >= kSlotsPerShard) {
        shard.slots.clear();
        shard.forgottenAt = now;
        return;
    }
    shard.slots.emplace(gameId, Slot{nullptr, now});
}

void TableCache::Confirm(Clock::time_point moment) {
    confirmed_.store(moment.time_since_epoch().count(), std::memory_order_release);
}

void TableCache::Down() {
    up_.store(false, std::memory_order_release);
    Next();
}

void TableCache::Up() {
    // Raised before the slots and their drop numbers go, so a Store that starts later with an
    // older ticket is still refused.
    upAt_.store(Next(), std::memory_order_release);
    for (Shard& shard : shards_) {
        std::lock_guard lock(shard.mutex);
        shard.slots.clear();
    }
    up_.store(true, std::memory_order_release);
}

}  // namespace torva::server
