// The server's list of open connections.
#include "server/http/ConnectionRegistry.h"

#include <vector>

namespace torva::server {

// Keeps the open connections in two maps: open_ finds one by its address, and byAge_ lists those
// not yet asked to close in the order they were added. The references are weak, so the registry
// does not keep a connection alive. Connections are called outside the lock, because one that
// closes calls Remove, which takes the same mutex.
void ConnectionRegistry::Add(const std::shared_ptr<HttpConnection>& connection) {
    std::lock_guard lock(mutex_);
    const std::uint64_t order = nextOrder_++;
    if (open_.emplace(connection.get(), Entry{connection, order}).second)
        byAge_.emplace(order, connection.get());
}

void ConnectionRegistry::Remove(const HttpConnection* connection) {
    std::lock_guard lock(mutex_);
    const auto found = open_.find(connection);
    if (found == open_.end()) return;
    // Does nothing when AskOldestToClose has already taken this order out.
    byAge_.erase(found->second.order);
    open_.erase(found);
}

std::size_t ConnectionRegistry::Count() const {
    std::lock_guard lock(mutex_);
    return open_.size();
}

void ConnectionRegistry::StopAllWhenIdle() const {
    // Gathered first and asked outside the lock: a connection closing meanwhile removes itself.
    std::vector<std::shared_ptr<HttpConnection>> live;
    {
        std::lock_guard lock(mutex_);
        live.reserve(open_.size());
        for (const auto& [key, entry] : open_) {
            if (auto connection = entry.connection.lock()) live.push_back(std::move(connection));
        }
    }
    for (const auto& connection : live) connection->StopWhenIdle();
}

bool ConnectionRegistry::AskOldestToClose() {
    std::shared_ptr<HttpConnection> oldest;
    {
        std::lock_guard lock(mutex_);
        while (!oldest && !byAge_.empty()) {
            const HttpConnection* key = byAge_.begin()->second;
            byAge_.erase(byAge_.begin());
            // Null for a connection that is being destroyed but not yet removed; the loop then
            // tries the next oldest.
            oldest = open_.at(key).connection.lock();
        }
    }
    if (!oldest) return false;
    oldest->StopWhenIdle();  // outside the lock: it may close and remove itself
    return true;
}

}  // namespace torva::server
