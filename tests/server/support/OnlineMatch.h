// A whole online game played through a real server by protocol clients, one robot seat each: every
// client polls the table in turn and sends the step its seat must make. Records what the clients
// saw, for the tests to check.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/GameState.h"
#include "tests/server/support/ProtocolClient.h"
#include "tests/server/support/RobotSeat.h"

namespace torva::test {

struct MatchReport {
    bool finished = false;  // every client saw the game's end
    int acceptedSteps = 0;  // steps the server took
    int refusedSteps = 0;   // steps answered with a bare code
    int polls = 0;
    std::vector<std::string> replyBodies;  // every table reply (for secrecy checks), when kept
    std::vector<int> chatLinesSeen;        // non-empty chat lines each client received
    GameState last;                        // the final state as the first client polled it
};

class OnlineMatch {
public:
    // The clients are seated already (seat() set by make or join); the game has begun.
    explicit OnlineMatch(std::vector<ProtocolClient*> clients, std::uint64_t seed = 7);
    ~OnlineMatch();

    // Polls and steps until every client has seen the end or `pollLimit` polls were made. With
    // `stopAfterSteps` > 0 it stops once that many steps were accepted.
    MatchReport Play(int pollLimit, int stopAfterSteps = 0, bool keepBodies = false);

    // What the next Play goes on from (after a restart of the server, say).
    int HighestStepSeen() const;

private:
    std::vector<ProtocolClient*> clients_;
    std::vector<RobotSeat> seats_;
    std::vector<int> seen_;  // the step index each client last acted on
};

}  // namespace torva::test
