// What every connection of one server shares: the options, the handler, the log, the list of open
// connections, the stop flag and the handler pool. Owned by the server, which outlives its
// connections.
#pragma once

#include <atomic>

#include <boost/asio/thread_pool.hpp>

#include "server/http/ConnectionRegistry.h"
#include "server/http/HttpServer.h"

namespace torva::server {

struct HttpSessionContext {
    const HttpServerOptions& options;
    const RequestHandler& handler;
    ServerLog& log;
    ConnectionRegistry& registry;
    const std::atomic<bool>& stopping;
    // Runs the handlers when the options ask for a pool; none: they run on the I/O threads. Set
    // before the first connection is accepted.
    boost::asio::thread_pool* handlers = nullptr;
    // With the pool: answers on the I/O thread what is ready at once. Set with `handlers`.
    const ReadyHandler* ready = nullptr;
};

}  // namespace torva::server
