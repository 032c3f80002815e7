// The referee's steps stored.
#include "server/services/GameAdvance.h"

#include "server/services/GameReferee.h"
#include "server/storage/Database.h"
#include "server/storage/GameLog.h"
#include "server/storage/GameRows.h"

namespace torva::server {

// Carries a game's state forward to the present and stores where it ended up. RunDue locks and
// reads a due row and hands its state to StoreWithDueSteps, which logs each referee step but
// stores only the last state, with the status from StatusAfter. The finishgame field alone decides
// between running and finished.
int GameAdvance::StatusAfter(const GameState& state) {
    return state.gameTurn.gameFinishStatus.finishgame != 0 ? game_status::kFinished
                                                           : game_status::kRunning;
}

bool GameAdvance::LogStep(DbSession& db, long long gameId, const GameState& state, long long now) {
    return GameLog::Append(db, gameId, state.gameTurn.gameturnindex, state, now);
}

std::optional<StoredGame> GameAdvance::StoreWithDueSteps(DbSession& db, RulesWorldPool& worlds,
                                                         long long gameId, const GameState& made,
                                                         long long stepTime, long long now,
                                                         bool logMade) {
    if (logMade && !LogStep(db, gameId, made, now)) return std::nullopt;
    StoredGame last{made, stepTime};
    // The steps begin after `made`, so `last` stays `made` when nothing is due.
    for (RefereeStep& step : GameReferee::DueSteps(made, stepTime, now, worlds)) {
        if (!LogStep(db, gameId, step.state, now)) return std::nullopt;
        // The state is moved out only after LogStep has read it. step.stepTime is when the step
        // fell due, not `now`, so the next wait counts from there however late the poll came.
        last = StoredGame{std::move(step.state), step.stepTime};
    }
    // Can still be at or before `now` when DueSteps stopped at its step limit; the remaining steps
    // are then left for a later run.
    const std::optional<long long> due = GameReferee::NextDue(last.state, last.stepTime);
    if (!GameRows::Store(db, gameId, last.state, StatusAfter(last.state), last.stepTime, due))
        return std::nullopt;
    return last;
}

bool GameAdvance::RunDue(Database& db, RulesWorldPool& worlds, long long gameId, long long now) {
    return db.Transaction([&](DbSession& session) {
        const auto row = GameRows::LockDue(session, gameId, now);
        if (!row) return false;
        const auto state = row->state.Read();
        if (!state) return false;
        // Nothing due by the rules (a game stored before the referee, say) still stores, so its
        // seats' views and its next due time are written.
        return StoreWithDueSteps(session, worlds, gameId, *state, row->stepTime, now, false)
            .has_value();
    });
}

}  // namespace torva::server
