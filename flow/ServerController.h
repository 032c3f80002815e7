// The turn authority: the one place where a step of a game is committed. A local game numbers the
// step, saves it and tells the listeners at once.
#pragma once

#include "engine/Event.h"

namespace torva {

class CoreController;

class ServerController {
public:
    explicit ServerController(CoreController& core) : coreController(core) {}

    // Begins the game that the menu prepared (or resumed): the first step is in force.
    void ServerSendBegin();
    // Commits one step.
    void ServerSendTurn();
    // Ends the game when fewer than two players are still in it.
    void CheckTheEndGame();

    CoreController& coreController;
    // A step was committed; raised before ServerDataOnceTurn, so its listeners see the state
    // exactly as committed (the self-play tool records it here).
    Event<> Committed;
    // A new step is in force.
    Event<> ServerDataOnceTurn;
    // A board state arrived from the server.
    Event<> ServerDataOnceTime;
};

}  // namespace torva
