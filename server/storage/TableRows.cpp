// The table poll's read.
#include "server/storage/TableRows.h"

#include "server/storage/Database.h"
#include "server/storage/GameRows.h"

namespace torva::server {

namespace {

constexpr const char* kReadSql =
    "SELECT g.status, g.step_time, g.state, g.state_at_id, g.state_at_seconds, g.state_at_message, "
    "s.seat, s.last_poll, "
    "(SELECT MIN(o.last_poll + CASE WHEN g.status = $5 AND o.seat = 0 THEN CAST($3 AS BIGINT) "
    "ELSE CAST($4 AS BIGINT) END) FROM seats o "
    "WHERE o.game_id = g.id AND o.netindex IS NOT NULL AND o.left_game = $6), "
    "c.id, c.to_netindex, c.text, c.from_netindex, p.regtoken_hash, p.gametoken_hash "
    "FROM games g "
    "LEFT JOIN players p ON p.netindex = $2 "
    "LEFT JOIN seats s ON s.game_id = g.id AND s.netindex = $2 "
    "LEFT JOIN chat c ON c.id = (SELECT MIN(m.id) FROM chat m WHERE m.game_id = g.id AND m.id > "
    "s.chat_seen) "
    "WHERE g.id = $1 ORDER BY s.seat LIMIT 1";

}  // namespace

std::optional<TableRow> TableRows::Read(Database& db, long long gameId, long long netindex,
                                        long long waitingExpirySeconds,
                                        long long leftAfterSeconds) {
    const SqlResult result =
        db.ExecRead(kReadSql, {gameId, netindex, waitingExpirySeconds, leftAfterSeconds,
                               game_status::kWaiting, left_game::kNotLeft});
    if (!result.ok || result.Empty()) return std::nullopt;
    auto state = StateText::FromParts(result.Text(0, 2).value_or(""), result.Int(0, 3).value_or(-1),
                                      result.Int(0, 4).value_or(-1), result.Int(0, 5).value_or(-1));
    if (!state) return std::nullopt;
    TableRow found;
    found.status = static_cast<int>(result.Int(0, 0).value_or(game_status::kEnded));
    found.stepTime = result.Int(0, 1).value_or(0);
    found.state = std::move(*state);
    found.seat = result.Int(0, 6);
    found.lastPoll = result.Int(0, 7).value_or(0);
    found.nextDeadline = result.Int(0, 8);
    found.chatId = result.Int(0, 9);
    found.chat.netindex = result.Text(0, 10).value_or("");
    found.chat.text = result.Text(0, 11).value_or("");
    found.chat.fromindex = result.Text(0, 12).value_or("");
    found.regtokenHash = result.Text(0, 13).value_or("");
    found.gametokenHash = result.Text(0, 14).value_or("");
    return found;
}

}  // namespace torva::server
