// One running server: its database, the request handlers of every protocol path and page, and the
// HTTPS transport in front of them. The torva-server program and the tests build it alike.
#pragma once

#include <memory>
#include <string>

#include "server/services/Router.h"
#include "server/services/ServerClock.h"
#include "server/services/ServerConfig.h"
#include "server/storage/ProcessLock.h"

namespace torva::server {

class AccountService;
class AvatarService;
class CabinetPage;
class Database;
class GameLogPurge;
class GameService;
class HttpServer;
class ScoreService;
class ServerLog;
class SocialService;
class StorageWatch;
class TablePolls;
struct ServerContext;

class ServerApp {
public:
    ServerApp(ServerConfig config, ServerLog& log);
    ~ServerApp();
    ServerApp(const ServerApp&) = delete;
    ServerApp& operator=(const ServerApp&) = delete;

    // Opens the database (applying migrations), builds the handlers and starts listening.
    bool Start(std::string& error);
    // The port it listens on (the chosen one when the settings asked for port 0).
    unsigned short Port() const;
    // Finishes the requests in flight, then returns; Wait joins the transport's threads.
    void Stop();
    void Wait();

    // Answers one request without the network (the transport calls the same).
    HttpReply Handle(const HttpRequest& request) const { return router_.Handle(request); }

    const ServerConfig& config() const { return config_; }
    ServerClock& clock() { return clock_; }
    Database& db() { return *db_; }

private:
    void RegisterHandlers();
    // Owner-only modes for an SQLite target's files, with a log line for each one tightened.
    void LogTightenedFiles(const std::string& target) const;
    // The connections served at once: the setting, or what the descriptor limit leaves.
    int ConnectionCap(int ioThreads) const;

    ServerConfig config_;
    ServerLog& log_;
    ServerClock clock_;
    Router router_;
    ProcessLock databaseLock_;
    std::unique_ptr<Database> db_;
    // After db_: its timer ends before the database closes.
    std::unique_ptr<GameLogPurge> gameLogPurge_;
    std::unique_ptr<StorageWatch> storageWatch_;
    std::unique_ptr<TablePolls> tablePolls_;
    std::unique_ptr<ServerContext> context_;
    std::unique_ptr<AccountService> accounts_;
    std::unique_ptr<GameService> games_;
    std::unique_ptr<SocialService> social_;
    std::unique_ptr<ScoreService> scores_;
    std::unique_ptr<AvatarService> avatars_;
    std::unique_ptr<CabinetPage> cabinet_;
    std::unique_ptr<HttpServer> http_;
};

}  // namespace torva::server
