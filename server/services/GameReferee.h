// The server's referee of a running game: every step that no player chooses, made when it falls
// due. The stages (the deal, combinations, collecting a trick, the refill, scoring) run by the
// shared stage rules with the stage machine's waits; a current player who has left, or whose move
// timer ran out two seconds ago, gets the robot's move; a game with fewer than two seats still in
// ends. A seat counts as left when its player in the state says so (SeatChanges marks the state
// and the seats table together).
#pragma once

#include <optional>
#include <vector>

#include "core/GameState.h"

namespace torva::server {

class RulesWorld;
class RulesWorldPool;

// One step the referee made: the state (its step index one past the one before) and the time it
// fell due, which becomes its step time.
struct RefereeStep {
    GameState state;
    long long stepTime = 0;
};

class GameReferee {
public:
    // At most this many steps in one go: far more than any game can make due at once, so a
    // damaged state cannot keep a request busy.
    static constexpr int kStepLimit = 400;

    // When the next step no player makes falls due, for a state stored at `stepTime`; none when
    // the game waits for a player without a timer, has not begun or is over.
    static std::optional<long long> NextDue(const GameState& state, long long stepTime);

    // Every step due at `now` from `stored` (stored at `stepTime`), one after another while due,
    // in order; empty when none is due.
    static std::vector<RefereeStep> DueSteps(const GameState& stored, long long stepTime,
                                             long long now, RulesWorldPool& worlds);

private:
    // Makes the step due in the world's state; false when the state calls for none.
    static bool Step(RulesWorld& world);
    static int SeatsStillIn(const GameState& state);
    // Whether the player whose turn it is has left.
    static bool CurrentHasLeft(const GameState& state);
};

}  // namespace torva::server
