// Commits of the turn authority: local steps at once, online steps handed to the online client,
// and the board states the server sends back.
#include "flow/ServerController.h"

#include <string>

#include "core/CoreController.h"
#include "engine/Log.h"
#include "flow/BoardStateCheck.h"

namespace torva {

namespace {

bool IsOnline(const CoreController& core) {
    return core.gameState.gameSettings.indexgametype == GameType::Net;
}

}  // namespace

void ServerController::ServerSendBegin() {
    if (IsOnline(coreController)) {
        OnlineBegin.Invoke();
        return;
    }
    // Local numbering starts at 1, so the first ServerSendTurn after this makes step 2.
    coreController.gameState.gameTurn.gameturnindex = 1;  // also for a resumed save
    SaveController& saves = coreController.saveController;
    // Earlier saves are dropped first, so the save added next is the opening step of this game.
    saves.GameStateErase();
    saves.GameStateAddSave(CoreController::limitsaves);
    Committed.Invoke();
    ServerDataOnceTurn.Invoke();
}

void ServerController::ServerSendTurn() {
    // Online the move goes to the server, which judges it, numbers the step, ends the game when
    // too few players are left and sends the state back.
    if (IsOnline(coreController)) {
        OnlineTurn.Invoke();
        return;
    }
    // This must come before the save choice below: a game it ends has its saves erased instead of
    // gaining one more.
    CheckTheEndGame();
    GameTurn& turn = coreController.gameState.gameTurn;
    // Raised before saving, so the saved state carries the number of the step it holds.
    ++turn.gameturnindex;
    if (turn.gameFinishStatus.finishgame != 0) {
        coreController.saveController.GameStateErase();
    } else {
        coreController.saveController.GameStateAddSave(CoreController::limitsaves);
    }
    Committed.Invoke();
    ServerDataOnceTurn.Invoke();
}

void ServerController::CheckTheEndGame() {
    // One player left, or none, ends the game, and the 2 replaces whatever finishgame held before.
    if (coreController.playersController.CheckCountPlayersNoLeftGame() <= 1) {
        coreController.gameState.gameTurn.gameFinishStatus.finishgame = 2;
    }
}

void ServerController::TakeSeats(const GameState& received) {
    auto& seats = coreController.gameState.players.playerslist;
    const auto& sent = received.players.playerslist;
    // Stops at the shorter list, so seats without a counterpart in the received state stay as they
    // are.
    for (size_t seat = 0; seat < seats.size() && seat < sent.size(); ++seat) {
        Player taken = sent[seat];
        // The two local fields go into the copy before it replaces the seat; afterwards they would
        // be lost.
        taken.datagamescore = seats[seat].datagamescore;
        taken.dataplayer.playerindex = seats[seat].dataplayer.playerindex;
        seats[seat] = std::move(taken);
    }
}

bool ServerController::ServerReceptionOnBoard(const GameState& gameState) {
    FlagsLocal& flags = coreController.flagslocal;
    GameState& state = coreController.gameState;
    std::string why;
    ImaginedCards::Filled filled;
    const int seat = coreController.localplayer.dataplayer.playerindex;
    // Runs before anything is written to the state, so a refusal can simply return.
    if (!BoardStateCheck::Acceptable(gameState, state, flags.turnscount, seat, &why, &filled)) {
        coreController.log().Write("board state refused: " + why);
        return false;
    }
    const GameTurn& received = gameState.gameTurn;
    const bool waiting = received.gameturnindex == 0;
    // With turnscount at 7, index 8 is a new step, 7 or 5 is an old one, and 0 is a waiting game,
    // never a step.
    const bool newStep = !waiting && received.gameturnindex > flags.turnscount;
    state.gameTurn.timestreamsecond = received.timestreamsecond;
    state.gameTurn.gameMessage = received.gameMessage;
    if (waiting || newStep) {
        state.players = gameState.players;
        state.gameSettings = gameState.gameSettings;
    } else {
        TakeSeats(gameState);
    }
    if (newStep) {
        // Recorded before the handlers run, so the same index arriving again counts as old and is
        // not applied twice.
        flags.turnscount = received.gameturnindex;
        state.gameTurn = received;
        // Takes the filled cards, not the received ones, which may still hold placeholders.
        state.cardsonfield = std::move(filled.state.cardsonfield);
        // The new cards are already in the state here, but the step handler has not run yet.
        if (!filled.swaps.empty()) CardsSwapped.Invoke(filled.swaps);
        Committed.Invoke();
        ServerDataOnceTurn.Invoke();
    }
    ServerDataOnceTime.Invoke();
    return true;
}

void ServerController::ServerSendScore() {
    if (IsOnline(coreController)) OnlineGameEnded.Invoke();
}

void ServerController::ServerSendLeave() {
    if (IsOnline(coreController)) OnlineGameLeft.Invoke();
}

}  // namespace torva
