// The start of a new game.
#include "core/NewGame.h"

#include "core/CoreController.h"
#include "core/GameVariant.h"

namespace torva {

namespace {

// Builds the opening state of a game inside the core's GameState. Start refuses a bad seat count
// before it touches anything, then resets the counters, writes the settings, creates the seats and
// prepares the deck and hands. The order matters: PreparePlayers reads the number of seats back
// from the settings.
constexpr int kFewestSeats = 2;
constexpr int kDeckSize = 36;
constexpr int kNetTimerIndex = 2;  // 30 seconds a move

int TimerIndexFor(const GameSetup& setup) {
    if (setup.mode == GameType::Single) return 0;
    if (setup.mode == GameType::Net) return kNetTimerIndex;
    return setup.timerIndex;
}

}  // namespace

void NewGame::DropCounts() {
    FlagsLocal& flags = core_.flagslocal;
    flags.guiready = false;
    flags.turnscount = 0;
    flags.stopgame = false;
    GameTurn& turn = core_.gameState.gameTurn;
    turn.gameturnindex = 0;
    turn.gameFinishStatus.finishgame = 0;
    turn.rubber = 1;
    // With -1 no seat is current, and a search for the next seat begins at seat 0.
    turn.playerturnindex = -1;
    turn.playertrickindex = -1;
    turn.gameHistory = GameHistory{};
    core_.logic.ActiveLogic();
}

bool NewGame::Start(const GameSetup& setup) {
    const auto seats = static_cast<long long>(setup.seats.size());
    if (seats < kFewestSeats || seats > kSeatLimit) return false;
    DropCounts();
    PrepareSettings(setup);
    core_.gameState.gameTurn.gameturnevent = GameTurnEvent::firstturn;
    PrepareSeats(setup);
    core_.cardsController.PrepareDeck();
    core_.cardsController.PrepareCardsPlayers();
    return true;
}

void NewGame::PrepareSettings(const GameSetup& setup) {
    const GameVariant& variant = VariantOf(setup.variant);
    GameSettings& settings = core_.gameState.gameSettings;
    settings.indexgametype = setup.mode;
    settings.indexgamename = variant.id;
    // Stored as the count above the fewest seats: 2 seats give 0, 4 seats give 2.
    settings.indexmaxplayers = static_cast<int>(setup.seats.size()) - kFewestSeats;
    settings.indextimerstarted = TimerIndexFor(setup);
    variant.SetLengthIndex(settings, setup.lengthIndex);
    settings.maxcardsindeck = kDeckSize;
    settings.maxcardsinhand = variant.handSize;
    settings.trumpcount = 1;
}

void NewGame::PrepareSeats(const GameSetup& setup) {
    // This empties the list and makes every seat a human one, so the kinds and names of the setup
    // must be written after it.
    core_.playersController.PreparePlayers();
    core_.playersController.PrepareTurn();
    auto& players = core_.gameState.players.playerslist;
    for (size_t seat = 0; seat < players.size() && seat < setup.seats.size(); ++seat) {
        DataPlayer& data = players[seat].dataplayer;
        data.playertype = setup.seats[seat].kind;
        data.playername = setup.seats[seat].name;
        players[seat].datagamescore.resultat = ScoreResultat::ingame;
    }
}

}  // namespace torva
