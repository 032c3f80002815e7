// The server's open connections, so that a stop can reach the idle ones. Touched once when a
// connection opens and once when it closes, never per request.
#pragma once

#include <cstddef>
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

private:
    mutable std::mutex mutex_;
    std::unordered_map<const HttpConnection*, std::weak_ptr<HttpConnection>> open_;
};

}  // namespace torva::server
