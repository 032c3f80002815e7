// The server's list of open connections.
#include "server/http/ConnectionRegistry.h"

#include <vector>

namespace torva::server {

void ConnectionRegistry::Add(const std::shared_ptr<HttpConnection>& connection) {
    std::lock_guard lock(mutex_);
    open_.emplace(connection.get(), connection);
}

void ConnectionRegistry::Remove(const HttpConnection* connection) {
    std::lock_guard lock(mutex_);
    open_.erase(connection);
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
        for (const auto& [key, weak] : open_) {
            if (auto connection = weak.lock()) live.push_back(std::move(connection));
        }
    }
    for (const auto& connection : live) connection->StopWhenIdle();
}

}  // namespace torva::server
