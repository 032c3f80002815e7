// One seat of an online game played by a robot, as a protocol client would play it: given the
// latest view polled from the game server, it answers the move this seat must send next. The
// state goes through the game's own reception, stage machine and rules, the robot making the
// seat's moves; several seats live side by side in one process.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "core/GameState.h"

namespace torva::test {

class RobotSeat {
public:
    // `seat` is the seat the server gave this player; `seed` makes its deals and moves repeat.
    RobotSeat(int seat, std::uint64_t seed);
    ~RobotSeat();
    RobotSeat(RobotSeat&&) noexcept;
    RobotSeat& operator=(RobotSeat&&) noexcept;

    // Takes a state polled from the server (the seat's view) through the client's own reception,
    // and answers the view this seat sends as its next move, carrying the polled step index (the
    // server raises it); none when the move is another seat's or no player's (a stage the server
    // runs), the state is not new to this seat, the game has not begun or is over, this seat's
    // player has left, or the state was refused.
    std::optional<GameState> NextStep(const GameState& polled);

    int seat() const { return seat_; }

    // The longest a step may take on the virtual clock: a robot thinks 0.7 s and a stage waits
    // 0.5 s before it is sent, so a step that has not come by then never will.
    static constexpr double kStepSeconds = 10.0;
    static constexpr float kFrame = 0.05f;

private:
    struct Client;

    int seat_;
    std::unique_ptr<Client> client_;
};

}  // namespace torva::test
