// A ready server folder: the settings file (with a fresh access code), a self-signed certificate
// and its key, the SQLite database and the outbox for letters. Or a folder like another one, for a
// second server process on the same PostgreSQL database: the same access code, certificate, key
// and database.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace torva::server {

struct ServerFolderOptions {
    std::string address;  // empty: 127.0.0.1 (or, like another folder, that folder's)
    // None: 8443, or, like another folder, the port after that folder's (both processes may run
    // on one machine).
    std::optional<unsigned short> port;
    std::string publicUrl;       // empty: from the address and port (or that folder's)
    std::string database;        // empty: the folder's own SQLite file (or that folder's database)
    std::filesystem::path like;  // the folder to copy the access code, certificate and key from
};

class ServerFolder {
public:
    static constexpr const char* kSettingsFile = "torva-server.conf";
    // The game's online settings for this server, ready for `torva --online`.
    static constexpr const char* kClientFile = "client.conf";
    static constexpr unsigned short kDefaultPort = 8443;

    // Makes the folder (which must be new or empty) with the client's settings in it. On success
    // `report` holds what a client must be set to: host, access code, CA file, and the game and
    // score names served. False with `error` otherwise.
    static bool Init(const std::filesystem::path& folder, const ServerFolderOptions& options,
                     std::string& report, std::string& error);
};

}  // namespace torva::server
