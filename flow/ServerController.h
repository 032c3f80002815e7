// The turn authority: the one place where a step of a game is committed. A local game numbers the
// step, saves it and tells the listeners at once; an online game hands the step to whoever sends it
// to the server, which numbers it.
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
    // An online game's step is ready for the server: the whole state, with the step index as it
    // was received (the server raises it). Nothing is committed here and no step handler runs.
    Event<> OnlineTurn;
    // A new step is in force.
    Event<> ServerDataOnceTurn;
    // A board state arrived from the server.
    Event<> ServerDataOnceTime;
};

}  // namespace torva
