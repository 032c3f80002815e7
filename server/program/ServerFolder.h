// A ready server folder: the settings file (with a fresh access code), a self-signed certificate
// and its key, the SQLite database and the outbox for letters.
#pragma once

#include <filesystem>
#include <string>

namespace torva::server {

struct ServerFolderOptions {
    std::string address = "127.0.0.1";
    unsigned short port = 8443;
    std::string publicUrl;  // empty: from the address and port
};

class ServerFolder {
public:
    static constexpr const char* kSettingsFile = "torva-server.conf";
    // The game's online settings for this server, ready for `torva --online`.
    static constexpr const char* kClientFile = "client.conf";
    // The server serves games and scores under any clean name; the client file names the one the
    // game and the tests use.
    static constexpr const char* kGameName = "torva";
    static constexpr const char* kScoreName = "torva";

    // Makes the folder (which must be new or empty) with the client's settings in it. On success
    // `report` holds what a client must be set to: host, access code and CA file. False with
    // `error` otherwise.
    static bool Init(const std::filesystem::path& folder, const ServerFolderOptions& options,
                     std::string& report, std::string& error);
};

}  // namespace torva::server
