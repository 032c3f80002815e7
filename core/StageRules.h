// The state changes of the turn stage machine, without screens or waits: the steps no player
// chooses (the deal, combinations, collecting a trick, scoring, the refill) and the end of a move.
// The game's own stage machine runs them with its table; the game server runs them for every
// online game, so both play by the same rules.
#pragma once

#include <optional>
#include <vector>

#include "core/DealSummary.h"
#include "core/GameState.h"

namespace torva {

class CoreController;

// The wait before the step just made is committed.
enum class StageWait { Next, TrickShown };

// What one stage step did.
struct StageStep {
    GameTurnEvent stage = GameTurnEvent::turnplayers;  // the stage that ran
    bool ran = false;  // false: the stage is a player's turn (or unknown), nothing ran
    StageWait wait = StageWait::Next;
    // The combinations found at the deal that made the cards be dealt again, in order.
    std::vector<DealSummary::Combo> redeals;
    // The combination laid at the start of a turn; its holder's move is then over.
    std::optional<DealSummary::Combo> combo;
    std::vector<Card> comboCards;
    // Before the end of the deal was checked (the trick stage): the seats as they were.
    std::optional<std::vector<Player>> seatsBefore;
};

// How a move ended.
struct MoveEnd {
    bool circleOver = false;  // every player has moved: the trick is complete
    int nextSeat = -1;        // whose turn it is now, -1 when the circle is over
};

class StageRules {
public:
    explicit StageRules(CoreController& core) : core_(core) {}

    // Whether the stage is one that no player chooses.
    static bool IsAutomatic(GameTurnEvent stage);

    // Performs the step of the current stage.
    StageStep RunStage();
    // Ends the current player's move: the cover or the pass counted, the turn passed on.
    MoveEnd EndMove();
    // Sets a pass for a player in a cover turn who has nothing to cover with.
    void ForcePassIfNothingToPlay(int seat);
    // The robot's move for the current player, made and ended; none when there is no current
    // player.
    std::optional<MoveEnd> RobotMove();
    // The move when the time is up: the rules lay any cards for the current player.
    MoveEnd DropAnyCards();

private:
    void PrepareFirstDeck();
    void FirstTurn(StageStep& step);
    void PrepareCards(StageStep& step);
    void PreTurn(StageStep& step);
    void EndCircle(StageStep& step);
    void Trick(StageStep& step);
    void DealCards(StageStep& step);
    void DealWithoutCombination(StageStep& step);
    void SetStage(GameTurnEvent stage);

    CoreController& core_;
};

}  // namespace torva
