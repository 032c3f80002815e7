// A small table for tests of trick play: seats, their turn entries, hands and field lines, and a
// move in the middle of a trick set up in one call.
#pragma once

#include <cstdint>
#include <string>

#include "core/CoreController.h"
#include "tests/support/TestWorld.h"

namespace torva::test {

class TrickTable {
protected:
    TrickTable(std::uint64_t seed, const Card& trump, int seats = 3) : world(seed) {
        SetUpTable(state, seats, trump);
    }

    Player& Seat(int seat) { return state.players.playerslist[static_cast<size_t>(seat)]; }
    TurnPlayers& Entry(int seat) { return state.gameTurn.turnPlayers[static_cast<size_t>(seat)]; }
    Cards& HandOf(int seat) { return field().cardshandlist[static_cast<size_t>(seat)]; }
    std::string Hand(int seat) { return CardsText(HandOf(seat).cardslist); }
    std::string Line(int line) {
        return CardsText(field().fieldlist[static_cast<size_t>(line)].cardslist);
    }
    CardsOnField& field() { return state.cardsonfield; }

    // Seat 0 led `lead`; `seat` answers on line 1 with `hand`, having laid `laid` so far.
    void Answer(int seat, const std::string& lead, const std::string& hand,
                const std::string& laid = "") {
        field().fieldlist = {Pile(lead), Pile(laid)};
        field().throwline = 0;
        field().coverline = 1;
        HandOf(seat) = Pile(hand);
        Entry(0).turntype = PlayerTurnType::Throw;
        Entry(seat).turntype = PlayerTurnType::Cover;
        Entry(seat).turnevent = PlayerTurnEvent::Turn;
        state.gameTurn.playerturnindex = seat;
        state.gameTurn.playertrickindex = 0;
    }

    TestWorld world;
    CoreController& core = world.core();
    GameState& state = world.state();
};

}  // namespace torva::test
