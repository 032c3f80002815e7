// The robot client's waiting mode: every robot of a run waits for games other players make (a
// WaitingRobot each); a game that has ended on every robot at it is printed once, with its seats,
// and those robots go back to waiting.
#pragma once

#include <functional>
#include <ostream>
#include <vector>

#include "core/Enums.h"
#include "tools/OnlineGameRecord.h"
#include "tools/WaitingRobot.h"

namespace torva {

class OnlineRobots;
struct OnlineRunOptions;

class WaitingRobots {
public:
    // `variants`: the lobbies the robots look at (none: every variant).
    WaitingRobots(OnlineRobots& robots, const std::vector<GameName>& variants);

    // Starts every robot's sign-in; the robots then wait by themselves.
    void SignInAll();
    // One step of every robot, then the games that have ended on all their robots are recorded;
    // what happens is told on `out`. Call it between frames.
    void Step(std::ostream& out);

    // Every robot has been in the lobby at least once.
    bool Ready() const { return ready_; }
    WaitingRobot& seat(size_t index) { return seats_.at(index); }
    const std::vector<OnlineGameRecord>& records() const { return records_; }

private:
    void Tell(size_t index, WaitingRobot::Stage before, std::ostream& out);
    // The robots at the game of seat `index`; empty while one of them still plays it.
    std::vector<size_t> EndedTogether(size_t index) const;
    void Record(const std::vector<size_t>& group, std::ostream& out);

    OnlineRobots& robots_;
    std::vector<WaitingRobot> seats_;
    std::vector<bool> seen_;
    bool ready_ = false;
    std::vector<GameName> variants_;
    std::vector<OnlineGameRecord> records_;
};

// The whole run behind torva-sim --online --wait-for-games: until `stop` says so or the options'
// number of games (0: no limit) has ended. 0 when every game ended alike on its robots' seats.
int RunWaitingRobots(const OnlineRunOptions& options, std::ostream& out, std::ostream& err,
                     const std::function<bool()>& stop);

}  // namespace torva
