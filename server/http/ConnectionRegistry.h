// The server's open connections, so that a stop can reach the idle ones and a full server can make
// room for a new player. Touched once when a connection opens and once when it closes, never per
// request.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "server/http/HttpConnection.h"

namespace torva::server {

class ConnectionRegistry {
public:
    void Add(const std::shared_ptr<HttpConnection>& connection);
    void Remove(const HttpConnection* connection);
    std::size_t Count() const;
    // Asks every open connection to close once it is idle.
    void StopAllWhenIdle() const;
    // Asks the longest-open connection not asked before to close once it is idle (at once when it
    // waits for a handshake or a request); false when every one was asked already.
    bool AskOldestToClose();

private:
    struct Entry {
        std::weak_ptr<HttpConnection> connection;
        std::uint64_t order = 0;
    };

    mutable std::mutex mutex_;
    std::unordered_map<const HttpConnection*, Entry> open_;
    // The open connections not yet asked to close, oldest first.
    std::map<std::uint64_t, const HttpConnection*> byAge_;
    std::uint64_t nextOrder_ = 0;
};

}  // namespace torva::server
