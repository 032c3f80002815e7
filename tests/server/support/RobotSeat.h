// One seat of an online game played by a robot, as a protocol client would play it: given the
// latest state polled from the game server, it answers the step this seat must send next. The step
// is made by the real rules and stage machine; several seats live side by side in one process.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "core/GameState.h"

namespace torva {
class GameController;
}  // namespace torva

namespace torva::test {

class TestWorld;

class RobotSeat {
public:
    // `seat` is the seat the server gave this player; `seed` makes its deals and moves repeat.
    RobotSeat(int seat, std::uint64_t seed);
    ~RobotSeat();
    RobotSeat(RobotSeat&&) noexcept;
    RobotSeat& operator=(RobotSeat&&) noexcept;

    // The whole state to send as the next step, carrying the polled step index (the server raises
    // it); none when the step is another seat's, the game has not begun or is over, this seat's
    // player has left, or the state is not one of a running online game.
    std::optional<GameState> NextStep(const GameState& polled);

    int seat() const { return seat_; }

    // The longest a step may take on the virtual clock: a robot thinks 0.7 s and a stage waits
    // 0.5 s before it is sent, so a step that has not come by then never will.
    static constexpr double kStepSeconds = 10.0;
    static constexpr float kFrame = 0.05f;

private:
    // Whether the state is one in which any seat may act, and this seat's player is still in it.
    bool Runnable(const GameState& polled) const;
    // Takes the polled state as this client's own, with this seat's player moved by the robot.
    void Load(const GameState& polled);
    // The stage host moves for a current player who has left, as the online tick handler does.
    void PlayForDepartedPlayer(GameController& game);
    // The state as sent: the identities as polled (the robot is this client's own business).
    static void KeepPolledIdentities(GameState& sent, const GameState& polled);

    int seat_;
    std::unique_ptr<TestWorld> world_;
};

}  // namespace torva::test
