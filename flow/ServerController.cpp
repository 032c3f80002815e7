// Commits of the turn authority: local steps at once, online steps handed on for the server.
#include "flow/ServerController.h"

#include "core/CoreController.h"

namespace torva {

namespace {

bool IsOnline(const CoreController& core) {
    return core.gameState.gameSettings.indexgametype == GameType::Net;
}

}  // namespace

void ServerController::ServerSendBegin() {
    // Online the server creates the game and its state comes back through the board poll; that
    // road arrives with the online client, so nothing is sent from here yet.
    if (IsOnline(coreController)) return;
    coreController.gameState.gameTurn.gameturnindex = 1;  // also for a resumed save
    SaveController& saves = coreController.saveController;
    saves.GameStateErase();
    saves.GameStateAddSave(CoreController::limitsaves);
    Committed.Invoke();
    ServerDataOnceTurn.Invoke();
}

void ServerController::ServerSendTurn() {
    CheckTheEndGame();
    // Online the whole state goes to the server, which numbers the step and sends it back.
    if (IsOnline(coreController)) {
        OnlineTurn.Invoke();
        return;
    }
    GameTurn& turn = coreController.gameState.gameTurn;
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
    if (coreController.playersController.CheckCountPlayersNoLeftGame() <= 1) {
        coreController.gameState.gameTurn.gameFinishStatus.finishgame = 2;
    }
}

}  // namespace torva
