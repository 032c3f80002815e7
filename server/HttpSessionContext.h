// What every connection of one server shares: the options, the handler, the log, the list of open
// connections and the stop flag. Owned by the server, which outlives its connections.
#pragma once

#include "server/ConnectionRegistry.h"
#include "server/HttpServer.h"

#include <atomic>

namespace torva::server {

struct HttpSessionContext {
    const HttpServerOptions& options;
    const RequestHandler& handler;
    ServerLog& log;
    ConnectionRegistry& registry;
    const std::atomic<bool>& stopping;
};

}  // namespace torva::server
