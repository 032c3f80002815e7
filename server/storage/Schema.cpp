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

// Version 2 (PostgreSQL only): every committed change to what a table poll answers - a game's
// state, status or step time, its seats, its chat, a seated player's tokens - notifies channel
// torva_tables with the game's id, in the changing transaction itself, so that each server
// process can drop what it remembers of that game. Triggers rather than calls in the handlers: no
// statement path can forget it. A poll's own last_poll write does not notify.
const char* const kVersion2 = R"SQL(
CREATE FUNCTION torva_game_changed() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP = 'DELETE' THEN
        PERFORM pg_notify('torva_tables', CAST(OLD.id AS TEXT));
    ELSE
        PERFORM pg_notify('torva_tables', CAST(NEW.id AS TEXT));
    END IF;
    RETURN NULL;
END
$$;
CREATE FUNCTION torva_game_part_changed() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP <> 'INSERT' THEN
        PERFORM pg_notify('torva_tables', CAST(OLD.game_id AS TEXT));
    END IF;
    IF TG_OP <> 'DELETE' THEN
        PERFORM pg_notify('torva_tables', CAST(NEW.game_id AS TEXT));
    END IF;
    RETURN NULL;
END
$$;
CREATE FUNCTION torva_player_tokens_changed() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    PERFORM pg_notify('torva_tables', CAST(s.game_id AS TEXT)) FROM seats s
        WHERE s.netindex = OLD.netindex;
    RETURN NULL;
END
$$;
CREATE TRIGGER games_notify AFTER INSERT OR DELETE OR UPDATE OF status, step, step_time, state,
    state_at_id, state_at_seconds, state_at_message ON games
    FOR EACH ROW EXECUTE FUNCTION torva_game_changed();
CREATE TRIGGER seats_notify AFTER INSERT OR DELETE OR UPDATE OF game_id, seat, netindex,
    left_game, chat_seen ON seats
    FOR EACH ROW EXECUTE FUNCTION torva_game_part_changed();
CREATE TRIGGER chat_notify AFTER INSERT OR UPDATE OR DELETE ON chat
    FOR EACH ROW EXECUTE FUNCTION torva_game_part_changed();
CREATE TRIGGER players_notify AFTER DELETE OR UPDATE OF netindex, regtoken_hash, gametoken_hash
    ON players
    FOR EACH ROW EXECUTE FUNCTION torva_player_tokens_changed()
)SQL";

// Version 3: the game log, every stored step of a game as its compressed full state, kept for
// review for a number of days (by `created`).
const char* const kVersion3 = R"SQL(
CREATE TABLE game_steps (
    game_id BIGINT NOT NULL,
    step INTEGER NOT NULL,
    state $BLOB NOT NULL,
    created BIGINT NOT NULL,
    PRIMARY KEY (game_id, step)
);
CREATE INDEX game_steps_created ON game_steps (created)
)SQL";

// Version 4: the server referees every game. games.next_due is when the next step no player
// chooses falls due (a stage, a departed or timed-out player's move, the end), NULL while the game
// waits for a player; each seat keeps what it sees of the state (view_text and its offsets, as
// StateText keeps games.state), written with every stored state. A game running across the upgrade
// falls due at once, so that its next poll writes its seats' views; a waiting game has dealt no
// card, so each of its seats sees its whole state until the game begins.
const char* const kVersion4 = R"SQL(
ALTER TABLE games ADD COLUMN next_due BIGINT;
ALTER TABLE seats ADD COLUMN view_text TEXT NOT NULL DEFAULT '';
ALTER TABLE seats ADD COLUMN view_at_id INTEGER NOT NULL DEFAULT 0;
ALTER TABLE seats ADD COLUMN view_at_seconds INTEGER NOT NULL DEFAULT 0;
ALTER TABLE seats ADD COLUMN view_at_message INTEGER NOT NULL DEFAULT 0;
UPDATE games SET next_due = step_time WHERE status = 1;
UPDATE seats SET view_text = (SELECT g.state FROM games g WHERE g.id = seats.game_id),
    view_at_id = (SELECT g.state_at_id FROM games g WHERE g.id = seats.game_id),
    view_at_seconds = (SELECT g.state_at_seconds FROM games g WHERE g.id = seats.game_id),
    view_at_message = (SELECT g.state_at_message FROM games g WHERE g.id = seats.game_id)
    WHERE game_id IN (SELECT id FROM games WHERE status = 0)
)SQL";

// Whether a line opens or closes a $$ body: an odd count of "$$" on it.
bool TogglesBody(const std::string& line) {
    int marks = 0;
    for (std::size_t at = line.find("$$"); at != std::string::npos; at = line.find("$$", at + 2))
        ++marks;
    return marks % 2 == 1;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

}  // namespace

const std::vector<Migration>& SchemaMigrations() {
    static const std::vector<Migration> migrations = {
        {1, kVersion1, std::nullopt},
        {2, kVersion2, Dialect::Postgres},
        {3, kVersion3, std::nullopt},
        {4, kVersion4, std::nullopt},
    };
    return migrations;
}

std::vector<std::string> MigrationStatements(const Migration& migration, Dialect dialect) {
    if (migration.only && *migration.only != dialect) return {};
    std::string text = migration.sql;
    const bool sqlite = dialect == Dialect::Sqlite;
    ReplaceAll(text, "$AUTOID",
               sqlite ? "INTEGER PRIMARY KEY AUTOINCREMENT" : "BIGSERIAL PRIMARY KEY");
    ReplaceAll(text, "$REAL", sqlite ? "REAL" : "DOUBLE PRECISION");
    ReplaceAll(text, "$BLOB", sqlite ? "BLOB" : "BYTEA");
    std::vector<std::string> statements;
    std::string current;
    bool inBody = false;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        current += line + "\n";
        if (TogglesBody(line)) inBody = !inBody;
        if (!inBody && !line.empty() && line.back() == ';') {
            current.erase(current.rfind(';'));
            statements.push_back(current);
            current.clear();
        }
    }
    if (current.find_first_not_of(" \n") != std::string::npos) statements.push_back(current);
    return statements;
}

}  // namespace torva::server
