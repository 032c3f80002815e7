// The in-process server of integration tests.
#include "tests/server/support/LiveServer.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "server/program/ServerFolder.h"

namespace torva::test {

namespace {

// Brings up a working server inside the test and walks accounts through it over HTTPS. The
// constructor makes the folder, loads its settings, overrides some and starts the app; a failure
// on the way lands in error_, which ok() judges by. Accounts depend on the outbox: a registration
// leaves a letter there, the key is picked out of its text, and confirm.php is requested with it.
// The app must be up before clients are made, since their address holds its port.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

LiveServer::LiveServer(const std::string& databaseTarget,
                       const std::function<void(server::ServerConfig&)>& adjust)
    : folder_("torva-live") {
    const auto dir = folder_.path() / "server";
    std::string report;
    if (!server::ServerFolder::Init(dir, server::ServerFolderOptions{"127.0.0.1", 0, "", "", {}},
                                    report, error_))
        return;
    auto loaded = server::ServerConfig::Load(dir / server::ServerFolder::kSettingsFile, error_);
    if (!loaded) return;
    config_ = *loaded;
    config_.database = databaseTarget;
    config_.threads = 2;
    // Argon2id at its cheapest: the tests sign many accounts in, and what is tested is the flow.
    config_.passwordCost = {1, 8192};
    config_.rateLimitPerMinute = 1000;
    config_.rateLimitPerAddress = 1000;
    // Runs after the test defaults so that it can override them, and before the app is built from
    // config_.
    if (adjust) adjust(config_);
    app_ = std::make_unique<server::ServerApp>(config_, log_);
    // ok() looks only at error_, so a failed start that left no message is given one.
    if (!app_->Start(error_) && error_.empty()) error_ = "the server did not start";
}

LiveServer::~LiveServer() {
    if (app_) {
        app_->Stop();
        app_->Wait();
    }
}

std::string LiveServer::BaseUrl() const {
    // app_ is null when the constructor returned early, so check ok() before asking for the
    // address.
    return "https://127.0.0.1:" + std::to_string(app_->Port());
}

std::string LiveServer::CaFile() const {
    return config_.Path(config_.certFile).string();
}

std::unique_ptr<ProtocolClient> LiveServer::NewClient() const {
    return std::make_unique<ProtocolClient>(BaseUrl(), CaFile(), config_.accessCode);
}

std::vector<std::string> LiveServer::LetterKeys() const {
    std::vector<std::string> keys;
    const std::regex link("confirm\\.php\\?key=([0-9a-f]+)");
    for (const auto& entry : std::filesystem::directory_iterator(config_.Path(config_.outbox))) {
        const std::string text = ReadFile(entry.path());
        std::smatch match;
        if (std::regex_search(text, match, link)) keys.push_back(match[1].str());
    }
    return keys;
}

std::unique_ptr<ProtocolClient> LiveServer::NewAccount(const std::string& email,
                                                       const std::string& name) {
    auto client = NewClient();
    if (!ConfirmedAccount(*client, email, name)) return nullptr;
    const auto login = client->Login(email, "secret-password");
    // Login keeps the identity on code 3 and LoginFree on code 2; after another code the client
    // would not hold the new sign-in.
    if (!login || login->error.value_or("") != "3") return nullptr;
    const auto guest = client->LoginFree();
    if (!guest || guest->error.value_or("") != "2") return nullptr;
    return client;
}

bool LiveServer::ConfirmedAccount(ProtocolClient& client, const std::string& email,
                                  const std::string& name) {
    const auto before = LetterKeys();
    const auto registered = client.Register(email, "secret-password", name);
    if (!registered || registered->error.value_or("") != "1") return false;
    std::vector<std::string> fresh;
    for (const std::string& key : LetterKeys()) {
        if (std::find(before.begin(), before.end(), key) == before.end()) fresh.push_back(key);
    }
    // Exactly one new key must turn up: with two, nothing here tells which belongs to this
    // account.
    return fresh.size() == 1 &&
           client.http().Get("/multiv4/multilogin/confirm.php?key=" + fresh[0]).status == 200;
}

}  // namespace torva::test
