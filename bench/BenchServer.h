// The real game server for the online benchmarks: started in the benchmark's process on 127.0.0.1
// with real TLS over a fresh SQLite file, in a folder made as `torva-server init` makes one. Unlike
// the tests' server it keeps no log lines in memory, so the process's memory is the client's.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/TempFolder.h"
#include "online/OnlineSettings.h"
#include "server/program/ServerApp.h"
#include "server/services/ServerLog.h"

namespace torva::bench {

class BenchServer {
public:
    BenchServer();
    ~BenchServer();
    BenchServer(const BenchServer&) = delete;
    BenchServer& operator=(const BenchServer&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    // The settings of a client of this server: its address, access code and certificate.
    OnlineSettings ClientSettings() const;
    // Writes them as an online settings file; false when it cannot be written.
    bool WriteClientSettings(const std::filesystem::path& file) const;

private:
    TempFolder folder_;
    server::ServerConfig config_;
    server::ServerLog log_{false, 0};
    std::unique_ptr<server::ServerApp> app_;
    std::string error_;
};

}  // namespace torva::bench
