// The table poll.
#include "server/services/GameTable.h"

#include "server/services/GameInputs.h"
#include "server/services/Identity.h"
#include "server/services/ReplyCodes.h"
#include "server/services/SeatChanges.h"
#include "server/services/ServerClock.h"
#include "server/services/ServerConfig.h"
#include "server/services/ServerContext.h"
#include "server/storage/Database.h"
#include "server/storage/GameRows.h"

namespace torva::server {

namespace {

// One statement: the game, the sender's seat, when the next active seat runs out of time, the
// seat's next undelivered chat line, and the sender's token hashes (one statement is one
// transaction begun and one trip to the database per poll, not two).
constexpr const char* kReadSql =
    "SELECT g.status, g.step_time, g.state, g.state_at_id, g.state_at_seconds, g.state_at_message, "
    "s.seat, s.last_poll, "
    "(SELECT MIN(o.last_poll + CASE WHEN g.status = 0 AND o.seat = 0 THEN CAST($3 AS BIGINT) "
    "ELSE CAST($4 AS BIGINT) END) FROM seats o "
    "WHERE o.game_id = g.id AND o.netindex IS NOT NULL AND o.left_game = 0), "
    "c.id, c.to_netindex, c.text, c.from_netindex, p.regtoken_hash, p.gametoken_hash "
    "FROM games g "
    "LEFT JOIN players p ON p.netindex = $2 "
    "LEFT JOIN seats s ON s.game_id = g.id AND s.netindex = $2 "
    "LEFT JOIN chat c ON c.id = (SELECT MIN(m.id) FROM chat m WHERE m.game_id = g.id AND m.id > "
    "s.chat_seen) "
    "WHERE g.id = $1 ORDER BY s.seat LIMIT 1";

bool Playing(int status) {
    return status == game_status::kWaiting || status == game_status::kRunning;
}

}  // namespace

std::optional<GameTable::Found> GameTable::Read(long long gameId, long long netindex) const {
    const SqlResult result = ctx_.db.ExecRead(
        kReadSql, {gameId, netindex, static_cast<long long>(ctx_.config.waitingExpirySeconds),
                   static_cast<long long>(ctx_.config.leftAfterSeconds)});
    if (!result.ok || result.Empty()) return std::nullopt;
    auto state = StateText::FromParts(result.Text(0, 2).value_or(""), result.Int(0, 3).value_or(-1),
                                      result.Int(0, 4).value_or(-1), result.Int(0, 5).value_or(-1));
    if (!state) return std::nullopt;
    Found found;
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

std::optional<HttpReply> GameTable::Unproven(const Request& request, const std::optional<Found>& found) const {
    const std::string regtoken = request.form.Text("regtoken");
    if (found) {
        if (Identity::Matches(regtoken, "", found->regtokenHash, found->gametokenHash)) return std::nullopt;
        return CodeReply(codes::kNotAllowed);
    }
    if (ctx_.identity.Prove(request.form.Text("netindex"), regtoken, "")) return std::nullopt;
    return CodeReply(codes::kNotAllowed);
}

GameMessage GameTable::Deliver(long long gameId, const Found& found, long long now) const {
    const long long seat = found.seat.value_or(-1);
    if (found.chatId) {
        // Only the poll that moves the seat's mark past the line delivers it.
        const SqlResult marked = ctx_.db.Exec(
            "UPDATE seats SET chat_seen = $3, "
            "last_poll = CASE WHEN last_poll < CAST($4 AS BIGINT) THEN CAST($4 AS BIGINT) ELSE "
            "last_poll END "
            "WHERE game_id = $1 AND seat = $2 AND chat_seen < $3",
            {gameId, seat, *found.chatId, now});
        if (marked.ok && marked.affected == 1) return found.chat;
        return GameMessage{};
    }
    // At most one write a second per seat, so polls stay reads.
    if (found.lastPoll < now) {
        ctx_.db.Exec(
            "UPDATE seats SET last_poll = $3 WHERE game_id = $1 AND seat = $2 AND last_poll < $3",
            {gameId, seat, now});
    }
    return GameMessage{};
}

HttpReply GameTable::Poll(const Request& request) const {
    const auto player = Identity::ParseNetIndex(request.form.Text("netindex"));
    if (!player) return CodeReply(codes::kNotAllowed);
    const auto gameId = GameInputs::GameId(request.form.Text("game_id"));
    auto found = gameId ? Read(*gameId, *player) : std::nullopt;
    if (auto refused = Unproven(request, found)) return *refused;
    if (!gameId) return CodeReply(codes::kGameGone);
    const long long now = ctx_.clock.Now();
    if (found && Playing(found->status) && found->nextDeadline && *found->nextDeadline <= now) {
        const PollLimits limits{ctx_.config.leftAfterSeconds, ctx_.config.waitingExpirySeconds};
        ctx_.db.Transaction(
            [&](DbSession& db) { return SeatChanges::LeaveStaleSeats(db, *gameId, now, limits); });
        found = Read(*gameId, *player);
    }
    if (!found || found->status == game_status::kEnded) return CodeReply(codes::kGameGone);
    if (!found->seat) return CodeReply(codes::kRefused);
    const GameMessage message = Deliver(*gameId, *found, now);
    HttpReply reply;
    reply.body = found->state.Reply(std::to_string(*gameId), now - found->stepTime, message);
    reply.code = "state";
    return reply;
}

}  // namespace torva::server
