// A robot seat's step: the polled state is loaded into this seat's own world, the stage machine
// runs on it once on a virtual clock, and the first step handed on for the server is the answer.
#include "tests/server/support/RobotSeat.h"

#include "core/CoreController.h"
#include "core/StateValidator.h"
#include "engine/Scheduler.h"
#include "flow/FlowObserver.h"
#include "flow/GameController.h"
#include "flow/ServerController.h"
#include "tests/support/TestWorld.h"

namespace torva::test {

RobotSeat::RobotSeat(int seat, std::uint64_t seed)
    : seat_(seat), world_(std::make_unique<TestWorld>(seed, "robot-seat")) {}

RobotSeat::~RobotSeat() = default;
RobotSeat::RobotSeat(RobotSeat&&) noexcept = default;
RobotSeat& RobotSeat::operator=(RobotSeat&&) noexcept = default;

bool RobotSeat::Runnable(const GameState& polled) const {
    if (!world_) return false;  // moved from
    const GameTurn& turn = polled.gameTurn;
    if (turn.gameturnindex < 1 || turn.gameFinishStatus.finishgame != 0) return false;
    if (polled.gameSettings.indexgametype != GameType::Net) return false;
    const Player* own = ElementAt(polled.players.playerslist, seat_);
    if (own == nullptr || own->HasLeftGame()) return false;
    return StateValidator::IsPlayable(polled);
}

void RobotSeat::Load(const GameState& polled) {
    CoreController& core = world_->core();
    core.gameState = polled;
    core.flagslocal = FlagsLocal{};
    core.flagslocal.turnscount = polled.gameTurn.gameturnindex;
    core.flagslocal.guiready = true;
    Player& own = core.gameState.players.playerslist[static_cast<size_t>(seat_)];
    core.localplayer = own;
    core.localplayer.dataplayer.playerindex = seat_;
    // Only this seat becomes a robot: every other seat stays Online, so the stage machine itself
    // leaves their moves to their own clients.
    own.dataplayer.playertype = PlayerType::CPU;
    core.logic.ActiveLogic();
}

void RobotSeat::PlayForDepartedPlayer(GameController& game) {
    CoreController& core = world_->core();
    if (core.gameState.gameTurn.gameturnevent != GameTurnEvent::turnplayers) return;
    PlayersController& players = core.playersController;
    if (players.MarkLeftCurrentTurnPlayers().empty()) return;
    const Player* host = players.GetIndexNextPlayerForRobot();
    if (host == nullptr || host->dataplayer.playerindex != seat_) return;
    // With one player left the game ends on every client by itself; nothing is sent.
    if (players.CheckCountPlayersNoLeftGame() < 2) return;
    game.ActionDropAnyCard();
}

void RobotSeat::KeepPolledIdentities(GameState& sent, const GameState& polled) {
    auto& seats = sent.players.playerslist;
    const auto& polledSeats = polled.players.playerslist;
    for (size_t i = 0; i < seats.size() && i < polledSeats.size(); ++i) {
        seats[i].dataplayer.playertype = polledSeats[i].dataplayer.playertype;
    }
    sent.gameTurn.gameturnindex = polled.gameTurn.gameturnindex;
}

std::optional<GameState> RobotSeat::NextStep(const GameState& polled) {
    if (!Runnable(polled)) return std::nullopt;
    CoreController& core = world_->core();
    const CoreController::Scope scope(core);
    Load(polled);

    // A fresh machine for every step, so nothing of an earlier step can still be waiting.
    Scheduler scheduler;
    ServerController server(core);
    FlowObserver quiet;
    GameController game(core, server, scheduler, quiet);
    std::optional<GameState> sent;
    server.OnlineTurn.Add([&] {
        if (!sent) sent = core.gameState;
        core.flagslocal.stopgame = true;  // one step per poll; the next comes from the server
    });

    server.ServerDataOnceTurn.Invoke();  // as the reception of a new step does
    if (!sent) PlayForDepartedPlayer(game);
    for (double t = 0; !sent && (game.SendPending() || game.RobotPending()) && t < kStepSeconds;
         t += kFrame) {
        scheduler.Tick(kFrame);
    }
    if (sent) KeepPolledIdentities(*sent, polled);
    return sent;
}

}  // namespace torva::test
