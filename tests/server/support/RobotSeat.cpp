// A robot seat's step: the polled view is received by this seat's own world as the online client
// hands it on, the stage machine runs on a virtual clock, and the first move handed on for the
// server, masked to the seat's view as the client sends it, is the answer.
#include "tests/server/support/RobotSeat.h"

#include "core/CoreController.h"
#include "core/SeatView.h"
#include "engine/Scheduler.h"
#include "flow/FlowObserver.h"
#include "flow/GameController.h"
#include "flow/ServerController.h"
#include "tests/support/TestWorld.h"

namespace torva::test {

// One client's world, kept from poll to poll as a running game keeps it.
struct RobotSeat::Client {
    Client(int seat, std::uint64_t seed) : world(seed, "robot-seat") {
        CoreController& core = world.core();
        core.localplayer.dataplayer.playerindex = seat;
        core.flagslocal.guiready = true;
        core.logic.ActiveLogic();
        game.SetLocalSeatRobot(true);
        // As the online client sends it: the seat's own view, never the cards imagined elsewhere.
        server.OnlineTurn.Add([this, seat] {
            if (!sent) sent = SeatView::Of(world.core().gameState, seat);
        });
    }

    TestWorld world;
    Scheduler scheduler;
    FlowObserver quiet;
    ServerController server{world.core()};
    GameController game{world.core(), server, scheduler, quiet};
    std::optional<GameState> sent;
};

RobotSeat::RobotSeat(int seat, std::uint64_t seed)
    : seat_(seat), client_(std::make_unique<Client>(seat, seed)) {}

RobotSeat::~RobotSeat() = default;
RobotSeat::RobotSeat(RobotSeat&&) noexcept = default;
RobotSeat& RobotSeat::operator=(RobotSeat&&) noexcept = default;

std::optional<GameState> RobotSeat::NextStep(const GameState& polled) {
    if (!client_) return std::nullopt;  // moved from
    // A player who has left, or was never seated, polls no more.
    const Player* own = ElementAt(polled.players.playerslist, seat_);
    if (own == nullptr || own->HasLeftGame()) return std::nullopt;
    CoreController& core = client_->world.core();
    const CoreController::Scope scope(core);
    client_->sent.reset();
    if (!client_->server.ServerReceptionOnBoard(polled)) return std::nullopt;
    GameController& game = client_->game;
    for (double t = 0;
         !client_->sent && (game.SendPending() || game.RobotPending()) && t < kStepSeconds;
         t += kFrame) {
        client_->scheduler.Tick(kFrame);
    }
    return client_->sent;
}

}  // namespace torva::test
