// The remembered answers of read statements.
#include "server/storage/ReadCache.h"

#include <functional>

namespace torva::server {

ReadCache::Shard& ReadCache::ShardOf(const std::string& key) const {
    return shards_[std::hash<std::string>{}(key) % kShards];
}

std::shared_ptr<const SqlResult> ReadCache::Find(const std::string& key) const {
    const std::uint64_t now = Generation();
    Shard& shard = ShardOf(key);
    std::lock_guard lock(shard.mutex);
    const auto found = shard.entries.find(key);
    if (found == shard.entries.end() || found->second.generation != now) return nullptr;
    return found->second.result;
}

void ReadCache::Store(const std::string& key, std::uint64_t generation, SqlResult result) {
    auto shared = std::make_shared<const SqlResult>(std::move(result));
    Shard& shard = ShardOf(key);
    std::lock_guard lock(shard.mutex);
    // Answers of past generations are useless; forgetting them all bounds the memory.
    if (shard.entries.size() >= kEntriesPerShard) shard.entries.clear();
    shard.entries[key] = Entry{generation, std::move(shared)};
}

std::string ReadCache::Key(std::string_view sql, const std::vector<SqlParam>& params) {
    std::string key(sql);
    for (const SqlParam& param : params) {
        // A tag per kind keeps 1 and "1" apart, and the length keeps texts from running together.
        if (std::holds_alternative<std::nullptr_t>(param)) {
            key += "\x01n";
        } else if (const auto* number = std::get_if<long long>(&param)) {
            key += "\x01i" + std::to_string(*number);
        } else if (const auto* blob = std::get_if<SqlBlob>(&param)) {
            key += "\x01b" + std::to_string(blob->bytes.size()) + ":" + blob->bytes;
        } else {
            const std::string& text = std::get<std::string>(param);
            key += "\x01s" + std::to_string(text.size()) + ":" + text;
        }
    }
    return key;
}

}  // namespace torva::server
