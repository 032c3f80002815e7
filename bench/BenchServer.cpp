// The in-process server of the online benchmarks.
#include "bench/BenchServer.h"

#include <fstream>

#include "server/program/ServerFolder.h"

namespace torva::bench {

// Makes a server folder inside a temporary one, loads the settings written there, adjusts them for
// benchmarks and starts the server app in this process. A step that fails ends the setup and
// leaves its text in error_, the only thing ok() looks at. The client settings come from the same
// config_ and the running app, so they are useful only once ok() holds.
BenchServer::BenchServer() : folder_("torva-bench-server") {
    const auto dir = folder_.path() / "server";
    std::string report;
    if (!server::ServerFolder::Init(dir, server::ServerFolderOptions{"127.0.0.1", 0, "", "", {}},
                                    report, error_))
        return;
    auto loaded = server::ServerConfig::Load(dir / server::ServerFolder::kSettingsFile, error_);
    if (!loaded) return;
    config_ = *loaded;
    config_.database = (folder_.path() / "torva.sqlite").string();
    config_.threads = 2;
    // Every guest of a benchmark signs in from the same address, run after run.
    config_.rateLimitPerMinute = 1000;
    app_ = std::make_unique<server::ServerApp>(config_, log_);
    // Start can fail without a text; the fallback keeps ok() from reporting success.
    if (!app_->Start(error_) && error_.empty()) error_ = "the server did not start";
}

BenchServer::~BenchServer() {
    // Null when the constructor returned early.
    if (app_) {
        app_->Stop();
        app_->Wait();
    }
}

OnlineSettings BenchServer::ClientSettings() const {
    OnlineSettings settings;
    // The port is asked of the app; without one it is 0.
    settings.host = "https://127.0.0.1:" + std::to_string(app_ ? app_->Port() : 0);
    settings.gamename = "torva";
    settings.scorename = "torva";
    settings.secret_code = config_.accessCode;
    settings.ca_file = config_.Path(config_.certFile).string();
    return settings;
}

bool BenchServer::WriteClientSettings(const std::filesystem::path& file) const {
    const OnlineSettings settings = ClientSettings();
    std::ofstream out(file);
    out << "host = " << settings.host << "\n"
        << "gamename = " << settings.gamename << "\n"
        << "scorename = " << settings.scorename << "\n"
        << "secret_code = " << settings.secret_code << "\n"
        << "ca_file = " << settings.ca_file << "\n";
    // Flushing first makes a failed write show in the stream's state, as a failed open does.
    return static_cast<bool>(out.flush());
}

}  // namespace torva::bench
