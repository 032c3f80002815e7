// Writing, reading and purging the rows of game_steps.
#include "server/storage/GameLog.h"

#include "engine/Json.h"
#include "server/storage/Database.h"
#include "server/storage/ZlibCodec.h"

namespace torva::server {

namespace {

// Keeps game states as compressed JSON, one row per game and step. Append strips the tokens,
// writes the state as JSON, compresses it and inserts it; Steps goes the other way through
// RowState, and Purge deletes by age. Both directions share the limit kMaxStateBytes, measured on
// the uncompressed text.
void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// One row's state; none, with `why` set, when it does not read.
std::optional<GameState> RowState(const std::string& bytes, std::string& why) {
    const std::optional<std::string> text =
        ZlibCodec::Decompress(bytes, GameLog::kMaxStateBytes, why);
    if (!text) return std::nullopt;
    std::optional<GameState> state = json::Read<GameState>(*text);
    if (!state) why = "it is not a game state";
    return state;
}

}  // namespace

bool GameLog::Append(DbSession& db, long long gameId, long long step, const GameState& state,
                     long long now) {
    // The log is for review: a token would let its reader act as the player.
    GameState kept = state;
    // Only the copy is cleared, as the caller's state must keep its tokens. This has to come
    // before the state is written as JSON.
    for (Player& player : kept.players.playerslist) {
        player.netdatalogin.gametoken.clear();
        player.netdatalogin.regtoken.clear();
    }
    const std::string text = json::Write(kept);
    // Checked before compressing, so that no row is stored which RowState would later refuse for
    // its size.
    if (text.size() > kMaxStateBytes) return false;
    std::optional<std::string> compressed = ZlibCodec::Compress(text);
    if (!compressed) return false;
    // A step that is already there changes no row but still leaves the statement ok, so repeating
    // an Append returns true.
    return db
        .Exec(
            "INSERT INTO game_steps (game_id, step, state, created) VALUES ($1, $2, $3, $4) "
            "ON CONFLICT (game_id, step) DO NOTHING",
            {gameId, step, SqlBlob{std::move(*compressed)}, now})
        .ok;
}

std::optional<std::vector<GameState>> GameLog::Steps(Database& db, long long gameId,
                                                     std::string* error) {
    const SqlResult rows =
        db.Exec("SELECT step, state FROM game_steps WHERE game_id = $1 ORDER BY step", {gameId});
    if (!rows.ok) {
        SetError(error, "the game log does not read: " + rows.error);
        return std::nullopt;
    }
    std::vector<GameState> states;
    states.reserve(rows.rows.size());
    for (std::size_t row = 0; row < rows.rows.size(); ++row) {
        const std::string step = rows.Text(row, 0).value_or("?");
        const std::optional<std::string> bytes = rows.Text(row, 1);
        // This reason stands when the column is NULL; otherwise RowState replaces it with its own.
        std::string why = "its state is missing";
        std::optional<GameState> state = bytes ? RowState(*bytes, why) : std::nullopt;
        // One unreadable step gives up the whole list, so a caller never takes a log with a gap
        // for a complete one.
        if (!state) {
            SetError(error, "step " + step + " of game " + std::to_string(gameId) +
                                " in the game log does not read: " + why);
            return std::nullopt;
        }
        states.push_back(std::move(*state));
    }
    return states;
}

std::optional<long long> GameLog::Purge(Database& db, long long before) {
    // The bound is exclusive: a step created exactly at the given time stays.
    const SqlResult purged = db.Exec("DELETE FROM game_steps WHERE created < $1", {before});
    if (!purged.ok) return std::nullopt;
    return purged.affected;
}

}  // namespace torva::server
