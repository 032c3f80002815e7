// Seats and turn order.
#include "core/PlayersController.h"

#include <algorithm>
#include <string>

#include "core/CoreController.h"
#include "engine/DateTime.h"
#include "engine/Log.h"
#include "engine/Random.h"

namespace torva {

// Keeps the seat list and the turn marks of the core's GameState, two parallel lists indexed by
// seat number. PreparePlayers and PrepareTurn size them alike, FirstTurn chooses who leads, and
// MoveToNextPlayer passes the move on among seats whose isturn mark is still set. playerturnindex
// is the seat to move and playertrickindex the seat the next lead is looked for from.
// DropStatusPlayers sets the marks again, and CheckMovePlayersIsEndTurn tells when none is left
// among players not out.
GameState& PlayersController::State() {
    return coreController.gameState;
}

bool PlayersController::InGame(long long seat) {
    const Player* player = State().players.At(seat);
    return player != nullptr && !player->IsOutGame() && !player->HasLeftGame();
}

// With 4 seats, 3 gives 0, and so does -1, the value before anyone has moved. Counting in long
// long keeps the addition from overflowing for any int index.
long long PlayersController::NextSeat(long long seat) {
    const long long next = seat + 1;
    return (next < 0 || next >= State().players.Count()) ? 0 : next;
}

void PlayersController::PreparePlayers() {
    Players& players = State().players;
    players.RemoveAll();
    const long long seats = std::clamp<long long>(State().gameSettings.MaxPlayers(), 0, kSeatLimit);
    for (int seat = 0; seat < seats; ++seat) {
        Player& player = players.AddNew();
        player.dataplayer.playerindex = seat;
        // The seat number as text, which is what GetIndexPlayerArrowByNetIndex compares against.
        player.netdatalogin.netindex = std::to_string(seat);
        player.dataplayer.playertype = PlayerType::Human;
        // The moment of creation by the world's clock, so runs on a fixed clock repeat exactly.
        player.datagamescore.date = coreController.clock().NowText();
    }
}

void PlayersController::PrepareTurn() {
    // The same clamp as in PreparePlayers, so that every seat gets its own entry.
    const long long seats = std::clamp<long long>(State().gameSettings.MaxPlayers(), 0, kSeatLimit);
    State().gameTurn.turnPlayers.assign(static_cast<size_t>(seats), TurnPlayers{});
}

int PlayersController::LookNextPlayerInGame() {
    GameTurn& turn = State().gameTurn;
    long long seat = turn.playerturnindex;
    // The search starts after the current seat and makes one try per seat, so the current seat
    // comes last. With 4 seats and seat 2 to move it tries 3, 0, 1, 2, and seat 2 is returned only
    // when nobody else may move.
    for (int tries = 0; tries < State().players.Count(); ++tries) {
        seat = NextSeat(seat);
        const TurnPlayers* entry = turn.Turn(seat);
        if (InGame(seat) && entry != nullptr && entry->isturn) return static_cast<int>(seat);
    }
    return -1;
}

void PlayersController::MoveToNextPlayer() {
    const int next = LookNextPlayerInGame();
    GameTurn& turn = State().gameTurn;
    // When no seat can move, the index stays where it was instead of becoming -1.
    if (next != -1) turn.playerturnindex = next;
    coreController.log().Write("turn " + std::to_string(turn.playerturnindex));
}

// One player not out whose isturn mark is set keeps the turn open; with no seats at all the turn
// counts as over.
bool PlayersController::CheckMovePlayersIsEndTurn() {
    Players& players = State().players;
    for (int seat = 0; seat < players.Count(); ++seat) {
        const TurnPlayers* entry = State().gameTurn.Turn(seat);
        if (!players.playerslist[static_cast<size_t>(seat)].IsOutGame() && entry != nullptr &&
            entry->isturn) {
            return false;
        }
    }
    return true;
}

// Everyone is set to Cover first and then the current seat to Throw, so at most one seat throws.
// If the current index has no entry, all remain on Cover.
void PlayersController::SetTurntypePlayers() {
    GameTurn& turn = State().gameTurn;
    for (TurnPlayers& entry : turn.turnPlayers) entry.turntype = PlayerTurnType::Cover;
    if (TurnPlayers* current = turn.Turn(turn.playerturnindex)) {
        current->turntype = PlayerTurnType::Throw;
    }
}

Player* PlayersController::GetCurrentlyTurnPlayer() {
    return State().players.At(State().gameTurn.playerturnindex);
}

Player* PlayersController::GetCurrentlyPlayerTrick() {
    return State().players.At(State().gameTurn.playertrickindex);
}

// An unknown text also gives 0, so the caller cannot tell it from a match at seat 0.
int PlayersController::GetIndexPlayerArrowByNetIndex(const std::string& netindex) {
    const auto& list = State().players.playerslist;
    for (size_t seat = 0; seat < list.size(); ++seat) {
        if (list[seat].netdatalogin.netindex == netindex) return static_cast<int>(seat);
    }
    return 0;
}

Player* PlayersController::GetPlayerByListIndex(int index) {
    return State().players.At(index);
}

void PlayersController::FirstTurn() {
    GameTurn& turn = State().gameTurn;
    // A new game starts counting at 0, so the lead is drawn at random while the index is 0, 1 or 2
    // and follows the trick seat from 3 on.
    if (turn.gameturnindex > 2) {
        SetTurnPlayerByTrick();
    } else {
        SetRandomTurn();
    }
    turn.playertrickindex = turn.playerturnindex;
}

// The trick seat itself is tried first and keeps the lead if its player is still in the game.
// Otherwise the lead goes round: with 3 seats, the trick at seat 2 and that player out, seat 0 is
// tried next.
void PlayersController::SetTurnPlayerByTrick() {
    GameTurn& turn = State().gameTurn;
    const long long start = turn.playertrickindex;
    long long seat = start;
    bool found = false;
    for (int tries = 0; tries < State().players.Count() && !found; ++tries) {
        found = InGame(seat);
        if (!found) seat = NextSeat(seat);
    }
    if (!found) seat = start;  // nobody is in the game: stay where the trick was
    turn.playerturnindex = static_cast<int>(seat);
    turn.playertrickindex = static_cast<int>(seat);
}

void PlayersController::SetRandomTurn() {
    const int count = State().players.Count();
    // Without seats there is nothing to draw from, and both indexes keep their values.
    if (count == 0) return;
    const int seat = coreController.random().Range(0, count);
    State().gameTurn.playerturnindex = seat;
    State().gameTurn.playertrickindex = seat;
    coreController.log().Write("count " + std::to_string(count));
    coreController.log().Write("who first " + std::to_string(seat));
}

// Seats of players who are out get the mark too; the searches for a mover check InGame separately.
void PlayersController::DropStatusPlayers() {
    for (TurnPlayers& entry : State().gameTurn.turnPlayers) {
        entry.turnevent = PlayerTurnEvent::Turn;
        entry.isturn = true;
    }
}

void PlayersController::DropEventPlayers() {
    for (Player& player : State().players.playerslist)
        player.datagamescore.messageevent = GameHistoryEnyEvent{-1};
}

// Holds at most the current player. The pointer leads into the seat list, so it must not be kept
// once that list is rebuilt.
std::vector<Player*> PlayersController::MarkLeftCurrentTurnPlayers() {
    std::vector<Player*> left;
    Player* current = GetCurrentlyTurnPlayer();
    if (current != nullptr && current->HasLeftGame()) {
        coreController.log().Write(current->dataplayer.playername + " игрок покинул");
        left.push_back(current);
    }
    return left;
}

// More than a count: each player who has left is also set to outgame on the way, so calling it
// changes the state.
int PlayersController::CheckCountPlayersNoLeftGame() {
    int count = 0;
    for (Player& player : State().players.playerslist) {
        if (player.HasLeftGame()) {
            player.datagamescore.resultat = ScoreResultat::outgame;
        } else {
            ++count;
        }
    }
    return count;
}

int PlayersController::CheckCountPlayersNoOutGame() {
    const auto& list = State().players.playerslist;
    return static_cast<int>(
        std::count_if(list.begin(), list.end(), [](const Player& p) { return !p.IsOutGame(); }));
}

// Scans from seat 0, whoever has the move, and gives null when everybody has left.
Player* PlayersController::GetIndexNextPlayerForRobot() {
    for (Player& player : State().players.playerslist) {
        if (!player.HasLeftGame()) return &player;
    }
    return nullptr;
}

// Answers for the player at this device: online that is the seat of localplayer, in a single game
// seat 0. Other game types always give false.
bool PlayersController::IsCurrentTurn() {
    if (GetCurrentlyTurnPlayer() == nullptr) return false;
    const int seat = State().gameTurn.playerturnindex;
    const GameType type = State().gameSettings.indexgametype;
    if (type == GameType::Net) return seat == coreController.localplayer.dataplayer.playerindex;
    if (type == GameType::Single) return seat == 0;
    return false;
}

}  // namespace torva
