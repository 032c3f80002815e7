// The turn authority: the one place where a step of a game is committed. A local game numbers the
// step, saves it and tells the listeners at once; an online game hands the step to the online
// client, which sends it to the server, and applies the states the server sends back.
#pragma once

#include <vector>

#include "core/ImaginedCards.h"
#include "engine/Event.h"

namespace torva {

class CoreController;
struct GameState;

class ServerController {
public:
    explicit ServerController(CoreController& core) : coreController(core) {}

    // Begins the game that the menu prepared (or resumed): the first step is in force. Online it
    // asks for the game on the server instead; the game begins when the server's state comes back.
    void ServerSendBegin();
    // Commits one step.
    void ServerSendTurn();
    // Ends a local game when fewer than two players are still in it (online the server ends it).
    void CheckTheEndGame();
    // Applies a board state received from the server by its step index: the seats, the seconds
    // of the wait and the chat line always; the settings while the game waits for players; the
    // settings, the turn and the cards, then the step handler, only for a step not applied yet.
    // The placeholders of a new step are filled first (the cards this client imagines where its
    // seat may not see). Then the tick handler runs. A state that cannot be played is refused
    // whole, leaving the last good one: false, and one log line.
    bool ServerReceptionOnBoard(const GameState& gameState);
    // Online: the game is over here and the local player holds its result (the score to send).
    void ServerSendScore();
    // Online: the local player leaves the running game.
    void ServerSendLeave();

    CoreController& coreController;
    // A step was committed, or a new one received from the server; raised before
    // ServerDataOnceTurn, so its listeners see the state exactly as it came into force (the
    // self-play tool records it here).
    Event<> Committed;
    // What the online client carries to the server; each reads the world's state when raised.
    // A new online game is to be made on the server from the current state.
    Event<> OnlineBegin;
    // An online game's step is ready for the server: the whole state, with the step index as it
    // was received (the server raises it). Nothing is committed here and no step handler runs.
    Event<> OnlineTurn;
    // The online game ended: polling stops and the local player's score is sent.
    Event<> OnlineGameEnded;
    // The local player left the running online game: it is closed on the server.
    Event<> OnlineGameLeft;
    // Online, before a new step comes into force: imagined cards that changed places, so that a
    // card shown now comes from where it really lay (the table swaps their face-down views).
    Event<const std::vector<ImaginedCards::Swap>&> CardsSwapped;
    // A new step is in force.
    Event<> ServerDataOnceTurn;
    // A board state arrived from the server.
    Event<> ServerDataOnceTime;

private:
    // The seats of an older step: who sits where and who has left, as the server says; the game
    // fields stay this client's, which may hold a step not yet sent.
    void TakeSeats(const GameState& received);
};

}  // namespace torva
