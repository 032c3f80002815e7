// The seats of a game and the turn order: who leads, who moves next, who is still in the game.
#pragma once

#include <vector>

#include "core/GameState.h"

namespace torva {

class CoreController;

class PlayersController {
public:
    explicit PlayersController(CoreController& core) : coreController(core) {}

    void PreparePlayers();
    void PrepareTurn();
    int LookNextPlayerInGame();
    void MoveToNextPlayer();
    bool CheckMovePlayersIsEndTurn();
    void SetTurntypePlayers();
    Player* GetCurrentlyTurnPlayer();
    Player* GetCurrentlyPlayerTrick();
    int GetIndexPlayerArrowByNetIndex(const std::string& netindex);
    Player* GetPlayerByListIndex(int index);
    void FirstTurn();
    void SetTurnPlayerByTrick();
    void SetRandomTurn();
    void DropStatusPlayers();
    void DropEventPlayers();
    std::vector<Player*> MarkLeftCurrentTurnPlayers();
    int CheckCountPlayersNoLeftGame();
    int CheckCountPlayersNoOutGame();
    Player* GetIndexNextPlayerForRobot();
    bool IsCurrentTurn();

    CoreController& coreController;

private:
    GameState& State();
    // Whether the seat holds a player still in the game (not out, not left).
    bool InGame(long long seat);
    // The seat after `seat`, wrapping to 0 after the last.
    long long NextSeat(long long seat);
};

}  // namespace torva
