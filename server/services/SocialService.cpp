// Social requests. Each names its sender by net index and proves it by the game token; the player
// addressed must be another player that the sender has met at a table.
#include "server/services/SocialService.h"

#include <string>

#include "core/NetRecords.h"
#include "server/services/ReplyCodes.h"
#include "server/services/Router.h"
#include "server/services/ServerClock.h"
#include "server/services/ServerContext.h"
#include "server/services/ServerLog.h"
#include "server/storage/Database.h"
#include "server/storage/PlayerRecords.h"

namespace torva::server {

namespace {

HttpReply Done() {
    DataConnect reply;
    reply.error = "0";
    return RecordReply(reply, "0");
}

// The latest game both players sat in; none when they never shared a table.
std::optional<long long> LatestSharedGame(DbSession& db, long long first, long long second) {
    const SqlResult found = db.Exec(
        "SELECT a.game_id FROM seats a JOIN seats b ON b.game_id = a.game_id "
        "WHERE a.netindex = $1 AND b.netindex = $2 ORDER BY a.game_id DESC LIMIT 1",
        {first, second});
    if (!found.ok || found.Empty()) return std::nullopt;
    return found.Int(0, 0);
}

}  // namespace

void SocialService::Register(Router& router) {
    const std::string dir(kLoginDirectory);
    router.Form(dir + "/accountlike.php", [this](const Request& request) { return Like(request); });
    router.Form(dir + "/accountaddfriend.php",
                [this](const Request& request) { return AddFriend(request); });
    router.Form(dir + "/accountsendclaim.php",
                [this](const Request& request) { return Complain(request); });
}

SocialService::PairOrReply SocialService::ReadPair(const Request& request) const {
    const auto from =
        ctx_.identity.ProveGameToken(request.form.Text("netindex"), request.form.Text("gametoken"));
    if (!from) return {std::nullopt, CodeReply(codes::kNotAllowed)};
    const auto to = Identity::ParseNetIndex(request.form.Text("tonetindex"));
    if (!to || *to == *from) return {std::nullopt, CodeReply(codes::kRefused)};
    return {Pair{*from, *to}, HttpReply{}};
}

HttpReply SocialService::Like(const Request& request) const {
    return AddOnce(request,
                   "INSERT INTO likes (from_netindex, to_netindex, created) VALUES ($1, $2, $3) "
                   "ON CONFLICT DO NOTHING");
}

HttpReply SocialService::AddFriend(const Request& request) const {
    return AddOnce(
        request,
        "INSERT INTO friend_requests (from_netindex, to_netindex, created) VALUES ($1, $2, $3) "
        "ON CONFLICT DO NOTHING");
}

HttpReply SocialService::AddOnce(const Request& request, const char* insertSql) const {
    const PairOrReply read = ReadPair(request);
    if (!read.pair) return read.refusal;
    const Pair pair = *read.pair;
    // Both must be confirmed accounts that shared a table; HaveMet checks the two together.
    if (!PlayerRecords::HaveMet(ctx_.db, pair.from, pair.to)) return CodeReply(codes::kRefused);
    const SqlResult added = ctx_.db.Exec(insertSql, {pair.from, pair.to, ctx_.clock.Now()});
    if (!added.ok) return CodeReply(codes::kRefused, 500);
    return Done();
}

HttpReply SocialService::Complain(const Request& request) const {
    const PairOrReply read = ReadPair(request);
    if (!read.pair) return read.refusal;
    const Pair pair = *read.pair;
    // Complaints are about behaviour at a table, so guests may make them and be named in them.
    const auto game = LatestSharedGame(ctx_.db, pair.from, pair.to);
    if (!game) return CodeReply(codes::kRefused);
    const SqlResult added = ctx_.db.Exec(
        "INSERT INTO complaints (game_id, from_netindex, to_netindex, created) VALUES ($1, $2, $3, "
        "$4) "
        "ON CONFLICT DO NOTHING",
        {*game, pair.from, pair.to, ctx_.clock.Now()});
    if (!added.ok) return CodeReply(codes::kRefused, 500);
    if (added.affected > 0) {
        ctx_.log.Write("complaint from " + std::to_string(pair.from) + " about " +
                       std::to_string(pair.to) + " in game " + std::to_string(*game));
    }
    return Done();
}

}  // namespace torva::server
