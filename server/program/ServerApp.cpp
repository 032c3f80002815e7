// Wires the server's parts together.
#include "server/program/ServerApp.h"

#include <algorithm>

#include "server/http/HttpServer.h"
#include "server/program/DescriptorLimit.h"
#include "server/services/AccountService.h"
#include "server/services/AvatarService.h"
#include "server/services/CabinetPage.h"
#include "server/services/GameLogPurge.h"
#include "server/services/GameService.h"
#include "server/services/RateLimiter.h"
#include "server/services/ScoreService.h"
#include "server/services/Secrets.h"
#include "server/services/ServerContext.h"
#include "server/services/ServerLog.h"
#include "server/services/SocialService.h"
#include "server/services/StorageWatch.h"
#include "server/storage/Database.h"
#include "server/storage/SqliteDatabase.h"
#include "server/storage/SqliteFileModes.h"
#include "server/storage/TablePolls.h"

namespace torva::server {

// Builds one server from its settings and takes it down again. The constructor only stores the
// settings and gives the router its access code; config_ is declared before router_, so the code
// is read after the move into config_. Start then works in order of dependence: database, upkeep
// tasks, shared context, services, and the transport last, so no request arrives before its
// handler exists. Requests from the transport go through Handle to the router, which the services
// filled in RegisterHandlers.
ServerApp::ServerApp(ServerConfig config, ServerLog& log)
    : config_(std::move(config)), log_(log), router_(config_.accessCode) {}

// The transport's callbacks capture this object, so its threads are joined before any member is
// destroyed. After a normal run Stop and Wait have been called already and are called here a
// second time. When Start failed there is no transport and nothing to join.
ServerApp::~ServerApp() {
    if (http_) {
        http_->Stop();
        http_->Wait();
    }
}

bool ServerApp::Start(std::string& error) {
    if (!Secrets::Init()) {
        error = "no secure random source";
        return false;
    }
    // A code of 16 characters passes and one of 15 does not. The check comes before the database
    // is opened, so a bad setting leaves the database untouched.
    if (config_.accessCode.size() < 16) {
        error = "the access code in the settings is missing or shorter than 16 characters";
        return false;
    }
    // A setting with "://" in it is a database address and is used as it stands; anything else is
    // a file name resolved by the settings' Path.
    const std::string target = config_.database.find("://") != std::string::npos
                                   ? config_.database
                                   : config_.Path(config_.database).string();
    LogTightenedFiles(target);
    db_ = OpenDatabase(target, error);
    if (!db_) return false;
    if (db_->dialect() == Dialect::Sqlite) {
        // SQLite is served by one process: holding that as a fact lets it remember reads.
        if (!databaseLock_.Take(target + ".lock", error)) return false;
        // Only once the lock is held: a second process writing to the file would make remembered
        // reads stale.
        db_->SoleWriter();
    }
    // Counters of windows long past would start afresh anyway; without this they pile up.
    RateLimiter::Prune(*db_, clock_.Now() - 3600);
    // One purge runs here, before the timer starts and before any request is served.
    gameLogPurge_ = std::make_unique<GameLogPurge>(*db_, log_, clock_, config_.gameLogDays);
    gameLogPurge_->PurgeNow();
    gameLogPurge_->Start();
    storageWatch_ = std::make_unique<StorageWatch>(db_->Health(), log_);
    router_.Watch(*storageWatch_);
    context_ = std::make_unique<ServerContext>(*db_, config_, log_, clock_);
    // On PostgreSQL other processes change the games too: polls are answered from memory only
    // while this process hears of every change.
    tablePolls_ = db_->dialect() == Dialect::Postgres ? std::make_unique<TablePolls>(target, *db_)
                                                      : std::make_unique<TablePolls>(*db_);
    // Set before RegisterHandlers, which builds the services from this context.
    context_->tablePolls = tablePolls_.get();
    RegisterHandlers();

    HttpServerOptions options;
    options.address = config_.address;
    options.port = config_.port;
    options.tls = config_.tls;
    options.certFile = config_.Path(config_.certFile).string();
    options.keyFile = config_.Path(config_.keyFile).string();
    options.threads = config_.threads;
    const bool postgres = db_->dialect() == Dialect::Postgres;
    // A setting of 0 or more is used as given; a negative one derives the count, at most 256. With
    // 4 I/O threads that is 32 on PostgreSQL and 64 on SQLite.
    options.handlerThreads = config_.handlerThreads >= 0 ? config_.handlerThreads
                             : postgres                  ? std::min(8 * config_.threads, 256)
                                                         : std::min(16 * config_.threads, 256);
    // The raw pointer captured below stays valid because db_ outlives the transport's threads,
    // which the destructor joins first.
    if (const auto* sqlite = dynamic_cast<const SqliteDatabase*>(db_.get())) {
        // A table poll reads the file (or a remembered answer) at once, and so does any request
        // while no commit is under way: handing them to another thread would only add to their
        // time. Others would wait for a commit, holding up their I/O thread's connections.
        options.onHandlerThreads = [sqlite,
                                    table = GameService::TablePath()](const HttpRequest& request) {
            // A table poll gives false even during a commit; another path gives true only while
            // one is under way.
            return request.path != table && sqlite->Committing();
        };
    }
    options.bodyLimit = config_.bodyLimit;
    options.headerTimeoutSeconds = config_.headerTimeoutSeconds;
    // Needs options.threads set above, since each I/O thread adds to the descriptors held back.
    options.maxConnections = ConnectionCap(options.threads);
    http_ = std::make_unique<HttpServer>(
        options, [this](const HttpRequest& request) { return Handle(request); }, log_);
    // Polls answered from memory need no handler thread.
    if (db_->dialect() == Dialect::Postgres)
        http_->SetReadyHandler(
            [this](const HttpRequest& request) { return router_.HandleReady(request); });
    if (!http_->Start(error)) {
        // Without a transport Port gives 0, and Stop, Wait and the destructor have nothing to do.
        http_.reset();
        return false;
    }
    // Port() rather than the setting, which may be 0 to let the system choose.
    log_.Write("serving on " + config_.address + ":" + std::to_string(Port()) +
               (config_.tls ? " (TLS)" : " (plain HTTP, loopback only)"));
    return true;
}

void ServerApp::LogTightenedFiles(const std::string& target) const {
    if (target.find("://") != std::string::npos) return;
    for (const std::string& file : SqliteFileModes::MakePrivate(target)) {
        log_.Write("database file " + file +
                   " was readable by others (it holds addresses and password hashes): made "
                   "owner-only");
    }
}

// A soft limit of 1,024 with 4 I/O threads keeps back 128 + 64 + 8 = 200 descriptors, which leaves
// 824 connections.
int ServerApp::ConnectionCap(int ioThreads) const {
    const long long soft = DescriptorLimit::Current().soft;
    const std::string limit = soft < 0 ? "unlimited" : std::to_string(soft);
    const int cap = DescriptorLimit::ConnectionCap(soft, ioThreads);
    // A positive setting wins even when it is above the derived cap; the log line then carries a
    // warning, but the number is not lowered.
    if (config_.maxConnections > 0) {
        const bool above = config_.maxConnections > cap;
        log_.Write("max_connections " + std::to_string(config_.maxConnections) +
                   " (set; descriptor soft limit " + limit + ")" +
                   (above ? ": above the " + std::to_string(cap) +
                                " the limit leaves room for, so accepts may run out of descriptors"
                          : ""));
        return config_.maxConnections;
    }
    log_.Write("max_connections " + std::to_string(cap) + " (derived: descriptor soft limit " +
               limit + " less " + std::to_string(DescriptorLimit::Reserve(ioThreads)) +
               " kept for the database, log, certificate and letter files)");
    return cap;
}

// Needs context_ complete with its tablePolls. Start calls this before the transport listens, so
// no request meets a half-filled router.
void ServerApp::RegisterHandlers() {
    accounts_ = std::make_unique<AccountService>(*context_);
    games_ = std::make_unique<GameService>(*context_);
    social_ = std::make_unique<SocialService>(*context_);
    scores_ = std::make_unique<ScoreService>(*context_);
    avatars_ = std::make_unique<AvatarService>(*context_);
    cabinet_ = std::make_unique<CabinetPage>(*context_);
    accounts_->Register(router_);
    games_->Register(router_);
    social_->Register(router_);
    scores_->Register(router_);
    avatars_->Register(router_);
    cabinet_->Register(router_);
}

// Gives 0 before Start has made the transport and after a failed Start.
unsigned short ServerApp::Port() const {
    return http_ ? http_->Port() : 0;
}

// Does nothing when there is no transport. Call Wait afterwards to join the threads.
void ServerApp::Stop() {
    if (http_) http_->Stop();
}

void ServerApp::Wait() {
    if (http_) http_->Wait();
}

}  // namespace torva::server
