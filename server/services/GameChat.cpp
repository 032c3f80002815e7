// The chat request.
#include "server/services/GameChat.h"

#include "core/NetRecords.h"
#include "server/services/GameInputs.h"
#include "server/services/ReplyCodes.h"
#include "server/services/ServerClock.h"
#include "server/services/ServerContext.h"
#include "server/storage/Database.h"
#include "server/storage/GameRows.h"

namespace torva::server {

namespace {

// The line goes in only while the sender sits, not left, at a game that has not ended: one
// statement, so a leave cannot slip between the check and the write.
constexpr const char* kInsertSql =
    "INSERT INTO chat (game_id, from_netindex, to_netindex, text, created) "
    "SELECT CAST($1 AS BIGINT), CAST($2 AS BIGINT), CAST($3 AS TEXT), CAST($4 AS TEXT), CAST($5 AS "
    "BIGINT) "
    "WHERE EXISTS (SELECT 1 FROM seats s JOIN games g ON g.id = s.game_id "
    "WHERE s.game_id = $1 AND s.netindex = $2 AND s.left_game = $6 AND g.status IN ($7, $8, $9))";

}  // namespace

// Proves the sender, checks the fields, then lets kInsertSql decide whether the line may be
// stored. Identity comes first, so an unproven caller gets kNotAllowed before any game is looked
// up.
HttpReply GameChat::Send(const Request& request) const {
    // Get rather than Text, so that an absent token is refused here and does not reach
    // ProveGameToken as empty text.
    const auto gametoken = request.form.Get("gametoken");
    if (!gametoken) return CodeReply(codes::kNotAllowed);
    const auto sender = ctx_.identity.ProveGameToken(request.form.Text("fromindex"), *gametoken);
    if (!sender) return CodeReply(codes::kNotAllowed);
    const auto gameId = GameInputs::GameId(request.form.Text("game_id"));
    if (!gameId) return CodeReply(codes::kGameGone);
    const std::string text = request.form.Text("message");
    const std::string to = request.form.Text("tonetindex");
    if (!GameInputs::ChatLine(text) || !GameInputs::Addressee(to))
        return CodeReply(codes::kRefused);
    // A finished game is in the status list and still takes chat; an ended one is not.
    const SqlResult added = ctx_.db.Exec(
        kInsertSql, {*gameId, *sender, to, text, ctx_.clock.Now(), left_game::kNotLeft,
                     game_status::kWaiting, game_status::kRunning, game_status::kFinished});
    // The insert adds one row or none, and none does not say why, so a second query picks the
    // reply.
    if (!added.ok || added.affected != 1) {
        const SqlResult game = ctx_.db.Exec("SELECT status FROM games WHERE id = $1", {*gameId});
        // A failed query, a missing row and an unreadable status all count as ended. With any
        // other status the game is still there and the line itself was turned away, for example
        // because the sender holds no seat in it.
        const bool gone = !game.ok || game.Empty() ||
                          game.Int(0, 0).value_or(game_status::kEnded) == game_status::kEnded;
        return CodeReply(gone ? codes::kGameGone : codes::kRefused);
    }
    DataConnect reply;
    reply.dataconnect = std::to_string(*gameId);
    return RecordReply(reply, "chat");
}

}  // namespace torva::server
