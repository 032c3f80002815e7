// The step request.
#include "server/services/GameSteps.h"

#include "core/MoveJudge.h"
#include "core/NetRecords.h"
#include "core/SeatView.h"
#include "server/services/GameAdvance.h"
#include "server/services/GameReferee.h"
#include "server/services/ReplyCodes.h"
#include "server/services/RulesWorldPool.h"
#include "server/services/ServerClock.h"
#include "server/services/ServerContext.h"
#include "server/services/UntrustedJson.h"
#include "server/storage/Database.h"
#include "server/storage/GameRows.h"
#include "server/storage/StateText.h"

namespace torva::server {

std::optional<GameState> GameSteps::Judged(const GameState& stored, const GameState& sent,
                                           long long seat, long long step) const {
    const auto* mover = ElementAt(stored.players.playerslist, seat);
    if (mover == nullptr) return std::nullopt;
    RulesWorldPool::Lease lease = worlds_.Take(stored);
    auto next = MoveJudge(lease.core()).Judge(stored, sent, static_cast<int>(seat));
    if (!next) return std::nullopt;
    next->gameTurn.gameturnindex = static_cast<int>(step);
    return next;
}

std::optional<GameSteps::Prepared> GameSteps::Prepare(const RunningSeatRow& seat,
                                                      const GameState& sent) const {
    if (seat.step != sent.gameTurn.gameturnindex || !seat.state) return std::nullopt;
    const auto stored = seat.state->Read();
    if (!stored) return std::nullopt;
    auto next = Judged(*stored, sent, seat.seat, seat.step + 1);
    if (!next) return std::nullopt;
    return Prepared{seat.version, std::move(*next)};
}

std::optional<StoredGame> GameSteps::Store(DbSession& db, const RunningSeatRow& seat,
                                           long long netindex, const GameState& sent,
                                           const std::optional<Prepared>& prepared,
                                           long long now) const {
    // The common case in one statement (and the views): the game unchanged since it was read and
    // no step of the referee due right after the move.
    // Whether a step falls due at once is told by its due time alone: no stage is run for it here.
    const StageWaits waits = GameReferee::WaitsOf(ctx_.config);
    const std::optional<long long> due =
        prepared ? GameReferee::NextDue(prepared->next, now, waits) : std::nullopt;
    if (prepared && (!due || *due > now) &&
        GameRows::StoreAtVersion(db, seat.gameId, prepared->version, seat.seat, netindex,
                                 prepared->next, GameAdvance::StatusAfter(prepared->next), now,
                                 due)) {
        if (!GameAdvance::LogStep(db, seat.gameId, prepared->next, now)) return std::nullopt;
        return StoredGame{prepared->next, now};
    }
    // The game changed since it was read (or the seat was left): lock the row at the step and
    // judge the move again on it. Changes nothing when the step or the seat is gone.
    const auto row =
        GameRows::LockAtStep(db, seat.gameId, sent.gameTurn.gameturnindex, seat.seat, netindex);
    if (!row) return std::nullopt;
    const auto stored = row->state.Read();
    if (!stored) return std::nullopt;
    const auto next = Judged(*stored, sent, seat.seat, row->step + 1);
    if (!next) return std::nullopt;
    return GameAdvance::StoreWithDueSteps(db, worlds_, waits, seat.gameId, *next, now, now, true);
}

HttpReply GameSteps::Step(const Request& request) const {
    const auto login = ReadUntrusted<NetDataLogin>(request.form.Text("turnnetdatalogin"));
    if (!login) return CodeReply(codes::kNotAllowed);
    const auto player = ctx_.identity.Prove(login->netindex, login->regtoken, login->gametoken);
    if (!player) return CodeReply(codes::kNotAllowed);
    // The seat and its game in one read.
    const auto seat = GameRows::RunningSeat(ctx_.db, *player);
    const auto sent = ReadUntrusted<GameState>(request.form.Text("data"));
    if (!seat || seat->left || !sent) return CodeReply(codes::kRefused);
    // Steps arriving together share one transaction, their bodies run one after another: the
    // game is read and the move judged before, so that inside, a step whose game is unchanged
    // costs one statement and the views.
    const auto prepared = Prepare(*seat, *sent);
    const long long now = ctx_.clock.Now();
    std::optional<StoredGame> stored;
    const bool done = ctx_.db.GroupedTransaction([&](DbSession& db) {
        stored = Store(db, *seat, *player, *sent, prepared, now);
        return stored.has_value();
    });
    if (!done || !stored) return CodeReply(codes::kRefused);
    const auto view = StateText::FromState(SeatView::Of(stored->state, seat->seat));
    if (!view) return CodeReply(codes::kRefused);
    HttpReply reply;
    reply.body = view->Reply(std::to_string(seat->gameId), now - stored->stepTime, GameMessage{});
    reply.code = "state";
    return reply;
}

}  // namespace torva::server
