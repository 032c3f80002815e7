// What every request handler of one server shares: its storage, settings, log, clock and the
// identity check. Built once by the server and held by reference.
#pragma once

#include "server/services/Identity.h"

namespace torva::server {

class Database;
class ServerClock;
class ServerLog;
class TablePolls;
struct ServerConfig;

struct ServerContext {
    Database& db;
    const ServerConfig& config;
    ServerLog& log;
    ServerClock& clock;
    Identity identity;
    // Table polls answered mostly from memory (PostgreSQL); none: every poll reads.
    TablePolls* tablePolls = nullptr;

    ServerContext(Database& database, const ServerConfig& settings, ServerLog& serverLog,
                  ServerClock& serverClock)
        : db(database), config(settings), log(serverLog), clock(serverClock), identity(database) {}
};

}  // namespace torva::server
