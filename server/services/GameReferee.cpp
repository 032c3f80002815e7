// The referee's steps and when they fall due.
#include "server/services/GameReferee.h"

#include <algorithm>

#include "core/CoreController.h"
#include "core/StageRules.h"
#include "server/services/RulesWorld.h"
#include "server/services/RulesWorldPool.h"
#include "server/services/ServerConfig.h"

namespace torva::server {

namespace {

// A timed-out move gets these extra seconds, for a client whose last poll came late.
constexpr long long kTimerGrace = 2;

bool Over(const GameState& state) {
    return state.gameTurn.gameFinishStatus.finishgame != 0;
}

}  // namespace

StageWaits GameReferee::WaitsOf(const ServerConfig& config) {
    return StageWaits{config.stageWaitSeconds, config.trickWaitSeconds};
}

int GameReferee::SeatsStillIn(const GameState& state) {
    const auto& seats = state.players.playerslist;
    return static_cast<int>(std::count_if(seats.begin(), seats.end(),
                                          [](const Player& p) { return !p.HasLeftGame(); }));
}

bool GameReferee::CurrentHasLeft(const GameState& state) {
    const Player* current = ElementAt(state.players.playerslist, state.gameTurn.playerturnindex);
    return current != nullptr && current->HasLeftGame();
}

std::optional<long long> GameReferee::NextDue(const GameState& state, long long stepTime,
                                              const StageWaits& waits) {
    const GameTurn& turn = state.gameTurn;
    if (Over(state) || turn.gameturnindex <= 0) return std::nullopt;
    if (SeatsStillIn(state) < 2) return stepTime + waits.stage;
    // The last seat taken: the first stage runs at once.
    if (turn.gameturnindex == 1 && turn.gameturnevent == GameTurnEvent::firstturn) return stepTime;
    if (StageRules::IsAutomatic(turn.gameturnevent)) {
        // When a circle ends the whole trick lies on the table until its stage gathers it.
        const long long wait =
            turn.gameturnevent == GameTurnEvent::endcircle ? waits.trick : waits.stage;
        return wait > 0 ? stepTime + wait + 1 : stepTime;
    }
    if (turn.gameturnevent != GameTurnEvent::turnplayers ||
        ElementAt(state.players.playerslist, turn.playerturnindex) == nullptr)
        return std::nullopt;
    if (CurrentHasLeft(state)) return stepTime + waits.stage;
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
                                               long long now, RulesWorldPool& worlds,
                                               const StageWaits& waits) {
    std::vector<RefereeStep> steps;
    std::optional<long long> due = NextDue(stored, stepTime, waits);
    if (!due || *due > now) return steps;
    RulesWorldPool::Lease lease = worlds.Take(stored);
    RulesWorld& world = lease.world();
    while (due && *due <= now && static_cast<int>(steps.size()) < kStepLimit) {
        const long long index = world.state().gameTurn.gameturnindex;
        if (!Step(world)) break;
        world.state().gameTurn.gameturnindex = static_cast<int>(index + 1);
        steps.push_back(RefereeStep{world.state(), *due});
        due = NextDue(world.state(), *due, waits);
    }
    return steps;
}

}  // namespace torva::server
