// Answers of read statements remembered until the database next changes. Only for a database that
// this process alone writes (the SQLite back end): every committed change raises the generation,
// and an answer is used only while the generation it was read under still stands, so a remembered
// answer is always the one the database would give.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "server/storage/Database.h"

namespace torva::server {

class ReadCache {
public:
    // Read before running the statement whose answer is to be stored.
    std::uint64_t Generation() const { return generation_.load(std::memory_order_acquire); }
    // Called after a change is committed.
    void Changed() { generation_.fetch_add(1, std::memory_order_acq_rel); }

    // The remembered answer when it was read under the current generation.
    std::shared_ptr<const SqlResult> Find(const std::string& key) const;
    void Store(const std::string& key, std::uint64_t generation, SqlResult result);

    // The key of a statement with its parameters.
    static std::string Key(std::string_view sql, const std::vector<SqlParam>& params);

private:
    struct Entry {
        std::uint64_t generation = 0;
        std::shared_ptr<const SqlResult> result;
    };
    struct Shard {
        mutable std::mutex mutex;
        std::unordered_map<std::string, Entry> entries;
    };
    static constexpr std::size_t kShards = 16;
    static constexpr std::size_t kEntriesPerShard = 1024;

    Shard& ShardOf(const std::string& key) const;

    std::atomic<std::uint64_t> generation_{0};
    mutable std::array<Shard, kShards> shards_;
};

}  // namespace torva::server
