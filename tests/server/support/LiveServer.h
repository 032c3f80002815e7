// The real server running in the test's process on 127.0.0.1 with real TLS, in a fresh server
// folder made as `torva-server init` makes one, on a database of either back end.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/TempFolder.h"
#include "server/program/ServerApp.h"
#include "server/services/ServerLog.h"
#include "tests/server/support/ProtocolClient.h"

namespace torva::test {

class LiveServer {
public:
    // Starts it on `databaseTarget` (an SQLite path or a postgresql:// address); check ok().
    // `adjust` may change the settings first.
    explicit LiveServer(const std::string& databaseTarget,
                        const std::function<void(server::ServerConfig&)>& adjust = {});
    ~LiveServer();

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    std::string BaseUrl() const;
    std::string CaFile() const;
    const std::string& accessCode() const { return config_.accessCode; }
    // Its settings: the server folder and the database, for the torva-server commands.
    const server::ServerConfig& config() const { return config_; }
    server::ServerApp& app() { return *app_; }
    server::ServerLog& log() { return log_; }

    std::unique_ptr<ProtocolClient> NewClient() const;
    // The keys of the letter links in the outbox, in no particular order.
    std::vector<std::string> LetterKeys() const;
    // Registers, confirms by the letter's link and logs in: an activated account, signed in.
    std::unique_ptr<ProtocolClient> NewAccount(const std::string& email, const std::string& name);
    // Registers through `client` and confirms by the letter's link, without logging in; false
    // when a step fails.
    bool ConfirmedAccount(ProtocolClient& client, const std::string& email,
                          const std::string& name);

private:
    TempFolder folder_;
    server::ServerConfig config_;
    server::ServerLog log_{false, 200000};
    std::unique_ptr<server::ServerApp> app_;
    std::string error_;
};

}  // namespace torva::test
