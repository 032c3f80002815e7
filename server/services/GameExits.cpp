// The close and sign-out requests.
#include "server/services/GameExits.h"

#include "core/NetRecords.h"
#include "server/services/GameInputs.h"
#include "server/services/ReplyCodes.h"
#include "server/services/SeatChanges.h"
#include "server/services/ServerClock.h"
#include "server/services/ServerContext.h"
#include "server/services/ServerLog.h"
#include "server/storage/Database.h"
#include "server/storage/GameRows.h"

namespace torva::server {

// Takes a proven player out of one game and replies with the game's id. The token has to prove the
// player before the game id is read, and SeatChanges::Leave does the seat work inside one
// transaction. When that reports false, the game's status is read afterwards to choose between the
// two error replies.
HttpReply GameExits::Leave(const Request& request) const {
    const auto gametoken = request.form.Get("gametoken");
    if (!gametoken) return CodeReply(codes::kNotAllowed);
    const auto player = ctx_.identity.ProveGameToken(request.form.Text("netindex"), *gametoken);
    if (!player) return CodeReply(codes::kNotAllowed);
    const auto gameId = GameInputs::GameId(request.form.Text("game_id"));
    if (!gameId) return CodeReply(codes::kGameGone);
    const long long now = ctx_.clock.Now();
    const bool left = ctx_.db.Transaction(
        [&](DbSession& db) { return SeatChanges::Leave(db, *gameId, *player, now); });
    if (!left) {
        const SqlResult game = ctx_.db.Exec("SELECT status FROM games WHERE id = $1", {*gameId});
        // Gone means the query failed, no row exists, or the status is unreadable or kEnded.
        // Otherwise the game is still there and only the leave did not go through, which gives
        // kRefused.
        const bool gone = !game.ok || game.Empty() ||
                          game.Int(0, 0).value_or(game_status::kEnded) == game_status::kEnded;
        return CodeReply(gone ? codes::kGameGone : codes::kRefused);
    }
    ctx_.log.Write("a player left game " + std::to_string(*gameId));
    DataConnect reply;
    reply.dataconnect = std::to_string(*gameId);
    return RecordReply(reply, "left");
}

}  // namespace torva::server
