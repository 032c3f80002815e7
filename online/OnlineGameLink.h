// Joins the game flow's turn authority to the online client: what the flow asks of the server
// goes out as the client's requests, and every board state the client receives goes into the
// flow's reception.
#pragma once

#include <vector>

#include "engine/Subscription.h"

namespace torva {

class NetController;
class ServerController;

class OnlineGameLink {
public:
    OnlineGameLink(ServerController& server, NetController& net);

private:
    std::vector<Subscription> subscriptions_;
};

}  // namespace torva
