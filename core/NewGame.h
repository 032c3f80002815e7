// The one way a game begins, for the menu, the tools, the benchmarks and the tests alike: the
// settings, the seats, the counters and the fresh deck of a new game, ready for its first step.
#pragma once

#include <string>
#include <vector>

#include "core/Enums.h"

namespace torva {

class CoreController;

struct SeatSetup {
    PlayerType kind = PlayerType::Human;
    std::string name;
};

struct GameSetup {
    GameType mode = GameType::Single;
    GameName variant = GameName::Torva;
    // One entry per seat, seat 0 first.
    std::vector<SeatSetup> seats;
    // The rubber index or the penalty score index, by the variant.
    int lengthIndex = 0;
    // Used with friends only: robots never wait for a clock, and online a move has 30 seconds.
    int timerIndex = 0;
};

class NewGame {
public:
    explicit NewGame(CoreController& core) : core_(core) {}

    // Resets the counters of one game: the device flags, the turn counters and the robot logic.
    void DropCounts();
    // Sets up a new game of `setup`; false, and nothing changed, for fewer than 2 seats or more
    // than a deck can serve.
    bool Start(const GameSetup& setup);

private:
    void PrepareSettings(const GameSetup& setup);
    void PrepareSeats(const GameSetup& setup);

    CoreController& core_;
};

}  // namespace torva
