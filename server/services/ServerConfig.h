// The settings of one server, read from its configuration file ("name = value" lines, '#' starts
// a comment). Paths are taken relative to the server folder. Every key, its range and its meaning
// are in SettingsTable.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "server/services/Secrets.h"

namespace torva::server {

struct ServerConfig {
    std::filesystem::path folder;  // the server folder the file lives in

    std::string address = "127.0.0.1";
    unsigned short port = 8443;
    bool tls = true;
    std::string certFile = "server.crt";
    std::string keyFile = "server.key";
    int threads = 4;
    // Threads that run the request handlers apart from the I/O threads; -1 chooses: 16 per I/O
    // thread on SQLite (a write waits for the sync of its group's commit, and only the writes
    // waiting at once can share one: 64 threads let 64 connections' steps share a sync; table
    // polls, quick local reads, stay on the I/O threads), 8 per I/O thread on PostgreSQL (every
    // read waits on a round trip to the database).
    int handlerThreads = -1;
    int maxConnections = 0;  // open connections at most; 0 derives it from the descriptor limit

    std::string accessCode;                 // the shared code every client sends as "secret_code"
    std::string gameName = "torva";         // the game the lobby serves; other names are refused
    std::string scoreName = "torva";        // the score table served; other names are refused
    std::string database = "torva.sqlite";  // an SQLite file, or a postgresql:// address
    std::string outbox = "outbox";          // letters go here when no SMTP server is set
    std::string publicUrl;  // the address clients reach, for links in letters; from address and
                            // port when empty

    std::string
        smtpUrl;  // "smtps://host:465" or "smtp://host:587"; empty: letters go to the outbox
    std::string smtpUser;
    std::string smtpPassword;
    std::string smtpFrom = "torva@localhost";

    std::size_t bodyLimit = 256 * 1024;
    double headerTimeoutSeconds = 10;
    int minNetVersion = 0;  // a guest login with a lower "netversion" gets "1000"
    // How long the referee leaves each stage on the table (0: the next stage at once).
    int stageWaitSeconds = 1;
    int trickWaitSeconds = 2;
    int leftAfterSeconds = 15;      // a seated player whose polls stopped this long has left
    int waitingExpirySeconds = 60;  // a waiting game whose maker stopped polling this long ends
    int linkExpirySeconds = 24 * 3600;
    int gameLogDays = 7;  // days every stored step of a game is kept for review
    // Login, registration and reset: strict per account, generous per client address (behind a
    // proxy many players share one).
    int rateLimitPerMinute = 10;
    int rateLimitPerAddress = 600;
    // Peers whose X-Forwarded-For header is believed.
    std::vector<std::string> trustedProxies;
    PasswordCost passwordCost;

    // Resolves a path setting against the folder.
    std::filesystem::path Path(const std::string& setting) const;
    std::string PublicUrl() const;

    // Reads the file; none, with `error` naming the file, the line and the allowed values, when a
    // line does not read or its value is out of range.
    static std::optional<ServerConfig> Load(const std::filesystem::path& file, std::string& error);
    // The text of a configuration file holding these settings.
    std::string Text() const;
    // Every setting with its default and allowed values, for the help text.
    static std::string Describe();
};

}  // namespace torva::server
