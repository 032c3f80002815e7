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

bool Playing(int status) {
    return status == game_status::kWaiting || status == game_status::kRunning;
}

}  // namespace

std::optional<GameTable::Found> GameTable::Read(long long gameId, long long netindex) const {
    return TableRows::Read(ctx_.db, gameId, netindex,
                           static_cast<long long>(ctx_.config.waitingExpirySeconds),
                           static_cast<long long>(ctx_.config.leftAfterSeconds));
}

std::optional<HttpReply> GameTable::Unproven(const Request& request,
                                             const std::optional<Found>& found) const {
    const std::string regtoken = request.form.Text("regtoken");
    if (found) {
        if (Identity::Matches(regtoken, "", found->regtokenHash, found->gametokenHash))
            return std::nullopt;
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
