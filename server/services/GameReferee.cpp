// The referee's steps and when they fall due.
#include "server/services/GameReferee.h"

#include <algorithm>

#include "core/CoreController.h"
#include "core/StageRules.h"
#include "server/services/RulesWorld.h"
#include "server/services/RulesWorldPool.h"

namespace torva::server {

namespace {

// The stage machine's waits, in whole seconds: a step is on the table at least this long before
// the next stage runs (a taken trick longer, so that every client shows it whole).
constexpr long long kStageWait = 1;
constexpr long long kTrickShownWait = 2;
// A timed-out move gets these extra seconds, for a client whose last poll came late.
constexpr long long kTimerGrace = 2;

bool Over(const GameState& state) {
    return state.gameTurn.gameFinishStatus.finishgame != 0;
}

}  // namespace

int GameReferee::SeatsStillIn(const GameState& state) {
    const auto& seats = state.players.playerslist;
    return static_cast<int>(std::count_if(seats.begin(), seats.end(),
                                          [](const Player& p) { return !p.HasLeftGame(); }));
}

bool GameReferee::CurrentHasLeft(const GameState& state) {
    const Player* current = ElementAt(state.players.playerslist, state.gameTurn.playerturnindex);
    return current != nullptr && current->HasLeftGame();
}

std::optional<long long> GameReferee::NextDue(const GameState& state, long long stepTime) {
    const GameTurn& turn = state.gameTurn;
    if (Over(state) || turn.gameturnindex <= 0) return std::nullopt;
    if (SeatsStillIn(state) < 2) return stepTime + kStageWait;
    // The last seat taken: the first stage runs at once.
    if (turn.gameturnindex == 1 && turn.gameturnevent == GameTurnEvent::firstturn) return stepTime;
    if (StageRules::IsAutomatic(turn.gameturnevent)) {
        // The trick stage comes right after a circle ends: the whole trick lies on the table.
        const long long wait =
            turn.gameturnevent == GameTurnEvent::trick ? kTrickShownWait : kStageWait;
        return stepTime + wait + 1;
    }
    if (turn.gameturnevent != GameTurnEvent::turnplayers ||
        ElementAt(state.players.playerslist, turn.playerturnindex) == nullptr)
        return std::nullopt;
    if (CurrentHasLeft(state)) return stepTime + kStageWait;
    const int timer = state.gameSettings.CountTimer();
    if (timer > 0) return stepTime + timer + kTimerGrace;
    return std::nullopt;
}

bool GameReferee::Step(RulesWorld& world) {
    CoreController& core = world.core();
    GameState& state = world.state();
    if (SeatsStillIn(state) < 2) {
        core.playersController.CheckCountPlayersNoLeftGame();
        state.gameTurn.gameFinishStatus.finishgame = 2;
        return true;
    }
    StageRules rules(core);
    if (StageRules::IsAutomatic(state.gameTurn.gameturnevent)) {
        const StageStep step = rules.RunStage();
        // A combination laid at the start of a turn was its holder's move.
        if (step.combo) rules.EndMove();
        return step.ran;
    }
    if (state.gameTurn.gameturnevent != GameTurnEvent::turnplayers) return false;
    // A departed player's move, or one whose time is up: the robot plays it.
    return rules.RobotMove().has_value();
}

std::vector<RefereeStep> GameReferee::DueSteps(const GameState& stored, long long stepTime,
                                               long long now, RulesWorldPool& worlds) {
    std::vector<RefereeStep> steps;
    std::optional<long long> due = NextDue(stored, stepTime);
    if (!due || *due > now) return steps;
    RulesWorldPool::Lease lease = worlds.Take(stored);
    RulesWorld& world = lease.world();
    while (due && *due <= now && static_cast<int>(steps.size()) < kStepLimit) {
        const long long index = world.state().gameTurn.gameturnindex;
        if (!Step(world)) break;
        world.state().gameTurn.gameturnindex = static_cast<int>(index + 1);
        steps.push_back(RefereeStep{world.state(), *due});
        due = NextDue(world.state(), *due);
    }
    return steps;
}

}  // namespace torva::server
