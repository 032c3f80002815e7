// The online-game requests of the server: make, join, lobby, table, step, close, sign-out and
// chat. Holds no mutable state: every handler runs from many threads at once and everything that
// decides a reply lives in the database.
#pragma once

#include <string>

#include "server/services/GameChat.h"
#include "server/services/GameExits.h"
#include "server/services/GameLobby.h"
#include "server/services/GameSteps.h"
#include "server/services/GameTable.h"

namespace torva::server {

class Router;
struct ServerContext;

class GameService {
public:
    explicit GameService(ServerContext& context)
        : lobby_(context), table_(context), steps_(context), exits_(context), chat_(context) {}

    void Register(Router& router) const;
    // The table poll's path: the most frequent request, a read.
    static std::string TablePath();

private:
    GameLobby lobby_;
    GameTable table_;
    GameSteps steps_;
    GameExits exits_;
    GameChat chat_;
};

}  // namespace torva::server
