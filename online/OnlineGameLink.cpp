// Joins the game flow's turn authority to the online client.
#include "online/OnlineGameLink.h"

#include "core/GameState.h"
#include "flow/ServerController.h"
#include "online/NetController.h"

namespace torva {

// Subscribes each side to the other's events. The handlers hold plain references, so both the
// server and the controller must outlive the subscriptions.
OnlineGameLink::OnlineGameLink(ServerController& server, NetController& net) {
    subscriptions_.push_back(server.OnlineBegin.Subscribe([&net] { net.ButtonGameMake(); }));
    subscriptions_.push_back(server.OnlineTurn.Subscribe([&net] { net.Turn(); }));
    // A game played to its end stops the tiks and sends the score; a game left is closed instead.
    subscriptions_.push_back(server.OnlineGameEnded.Subscribe([&net] {
        net.StopTiks();
        net.SendScore();
    }));
    subscriptions_.push_back(server.OnlineGameLeft.Subscribe([&net] { net.ButtonCloseGame(); }));
    subscriptions_.push_back(net.NetActionOnTable.Subscribe(
        [&server](const GameState& state) { server.ServerReceptionOnBoard(state); }));
}

}  // namespace torva
