// A headless driver of Torva deals between robot seats: it calls the rules operations in the order
// and with the bookkeeping of the game's stage machine, without its delays, screens or saves.
#pragma once

#include <optional>

#include "core/ComboPlayerCards.h"
#include "core/CoreController.h"

namespace torva::bench {

class RobotDeal {
public:
    explicit RobotDeal(CoreController& core) : core_(core) {}

    // A new Torva game of three robot seats, as the menu prepares one.
    void PrepareGame();
    // Plays one whole deal (a new game first when none is running or the last one finished);
    // false when the deal did not end properly.
    bool PlayDeal();
    // Plays from a new game until, after at least `tricks` finished tricks of a deal, a trick is
    // open with two field lines holding cards. False when no deal gets that far.
    bool PlayToMidDeal(int tricks);

    // The new deck, the opening deal (dealt again while a hand holds a combination) and the leader.
    bool StartDeal();
    // One committed step: the current robot's move, or the close of a finished trick with the
    // refill. False once the deal is over.
    bool Step();

    bool DealOver() const { return dealOver_; }
    int TricksPlayed() const { return tricks_; }
    // Every card of a full deck lies in exactly one place of the field, and the trump card in one.
    bool CardsConserved() const;

    // More tricks than a deal of 36 cards can hold: the deal is stuck.
    static constexpr int kTrickLimit = 64;
    // Opening deals in a row that each gave a combination before the driver gives up.
    static constexpr int kRedealLimit = 1000;

private:
    GameState& State() { return core_.gameState; }
    void MoveCurrent();
    void EndMove();
    void CloseTrick();
    void LeadCombo(const ComboPlayerCards& combo);
    int LinesWithCards() const;

    CoreController& core_;
    bool trickOver_ = false;
    bool dealOver_ = true;
    bool failed_ = false;
    int tricks_ = 0;
};

// Plays a new game of the world to a mid-deal state (see PlayToMidDeal) and gives every player a
// standing, so the state carries every kind of record a saved game holds.
bool SetUpMidDeal(CoreController& core);

}  // namespace torva::bench
