// The server's tables. Times are whole seconds since 1970 (UTC). Tokens, links and passwords are
// stored as hashes only.
#include "server/storage/Schema.h"

#include <sstream>

namespace torva::server {

namespace {

// Version 1: players and accounts, games and their seats, chat, the social tables, scores, the
// single-use links of letters and the rate-limit counters.
const char* const kVersion1 = R"SQL(
CREATE TABLE players (
    netindex $AUTOID,
    name TEXT NOT NULL DEFAULT '',
    activation INTEGER NOT NULL DEFAULT 0,
    verify INTEGER NOT NULL DEFAULT 0,
    turnir INTEGER NOT NULL DEFAULT 0,
    email TEXT UNIQUE,
    password_hash TEXT,
    regtoken_hash TEXT,
    gametoken_hash TEXT,
    created BIGINT NOT NULL,
    last_seen BIGINT NOT NULL DEFAULT 0
);
CREATE TABLE games (
    id $AUTOID,
    gamename TEXT NOT NULL,
    variant INTEGER NOT NULL,
    seats INTEGER NOT NULL,
    maker BIGINT NOT NULL,
    onlyfriends INTEGER NOT NULL DEFAULT 0,
    status INTEGER NOT NULL DEFAULT 0,
    step INTEGER NOT NULL DEFAULT 0,
    version BIGINT NOT NULL DEFAULT 0,
    state TEXT NOT NULL,
    state_at_id INTEGER NOT NULL DEFAULT 0,
    state_at_seconds INTEGER NOT NULL DEFAULT 0,
    state_at_message INTEGER NOT NULL DEFAULT 0,
    created BIGINT NOT NULL,
    step_time BIGINT NOT NULL
);
CREATE INDEX games_lobby ON games (status, gamename, variant);
CREATE TABLE seats (
    game_id BIGINT NOT NULL,
    seat INTEGER NOT NULL,
    netindex BIGINT,
    left_game INTEGER NOT NULL DEFAULT 0,
    last_poll BIGINT NOT NULL DEFAULT 0,
    chat_seen BIGINT NOT NULL DEFAULT 0,
    PRIMARY KEY (game_id, seat)
);
CREATE INDEX seats_player ON seats (netindex);
CREATE TABLE chat (
    id $AUTOID,
    game_id BIGINT NOT NULL,
    from_netindex BIGINT NOT NULL,
    to_netindex TEXT NOT NULL,
    text TEXT NOT NULL,
    created BIGINT NOT NULL
);
CREATE INDEX chat_game ON chat (game_id, id);
CREATE TABLE likes (
    from_netindex BIGINT NOT NULL,
    to_netindex BIGINT NOT NULL,
    created BIGINT NOT NULL,
    PRIMARY KEY (from_netindex, to_netindex)
);
CREATE TABLE friend_requests (
    from_netindex BIGINT NOT NULL,
    to_netindex BIGINT NOT NULL,
    created BIGINT NOT NULL,
    PRIMARY KEY (from_netindex, to_netindex)
);
CREATE TABLE complaints (
    id $AUTOID,
    game_id BIGINT NOT NULL,
    from_netindex BIGINT NOT NULL,
    to_netindex BIGINT NOT NULL,
    created BIGINT NOT NULL
);
CREATE UNIQUE INDEX complaints_once ON complaints (game_id, from_netindex, to_netindex);
CREATE TABLE scores (
    netindex BIGINT NOT NULL,
    variant INTEGER NOT NULL,
    exp BIGINT NOT NULL DEFAULT 0,
    win BIGINT NOT NULL DEFAULT 0,
    lose BIGINT NOT NULL DEFAULT 0,
    elo $REAL NOT NULL DEFAULT 1000,
    rating $REAL NOT NULL DEFAULT 0,
    date TEXT NOT NULL DEFAULT '',
    PRIMARY KEY (netindex, variant)
);
CREATE INDEX scores_best ON scores (variant, rating);
CREATE TABLE scores_sent (
    game_id BIGINT NOT NULL,
    netindex BIGINT NOT NULL,
    PRIMARY KEY (game_id, netindex)
);
CREATE TABLE links (
    key_hash TEXT PRIMARY KEY,
    kind TEXT NOT NULL,
    netindex BIGINT NOT NULL,
    password_hash TEXT,
    expires BIGINT NOT NULL,
    used INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE rate_limits (
    bucket TEXT PRIMARY KEY,
    window_start BIGINT NOT NULL,
    hits INTEGER NOT NULL
)
)SQL";

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

}  // namespace

const std::vector<Migration>& SchemaMigrations() {
    static const std::vector<Migration> migrations = {{1, kVersion1}};
    return migrations;
}

std::vector<std::string> MigrationStatements(const Migration& migration, Dialect dialect) {
    std::string text = migration.sql;
    const bool sqlite = dialect == Dialect::Sqlite;
    ReplaceAll(text, "$AUTOID",
               sqlite ? "INTEGER PRIMARY KEY AUTOINCREMENT" : "BIGSERIAL PRIMARY KEY");
    ReplaceAll(text, "$REAL", sqlite ? "REAL" : "DOUBLE PRECISION");
    std::vector<std::string> statements;
    std::string current;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        current += line + "\n";
        if (!line.empty() && line.back() == ';') {
            current.erase(current.rfind(';'));
            statements.push_back(current);
            current.clear();
        }
    }
    if (current.find_first_not_of(" \n") != std::string::npos) statements.push_back(current);
    return statements;
}

}  // namespace torva::server
