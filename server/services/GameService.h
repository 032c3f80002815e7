// The online-game requests of the server: make, join, lobby, table, step, close, sign-out and
// chat. Every handler runs from many threads at once and everything that decides a reply lives in
// the database; the only thing held is the pool of the rules worlds' services.
#pragma once

#include <string>

#include "server/services/GameChat.h"
#include "server/services/GameExits.h"
#include "server/services/GameLobby.h"
#include "server/services/GameSteps.h"
#include "server/services/GameTable.h"
#include "server/services/RulesWorldPool.h"

namespace torva::server {

class Router;
struct ServerContext;

class GameService {
public:
    explicit GameService(ServerContext& context)
        : lobby_(context),
          table_(context, worlds_),
          steps_(context, worlds_),
          exits_(context),
          chat_(context) {}

    void Register(Router& router) const;
    // The table poll's path: the most frequent request, a read.
    static std::string TablePath();

private:
    RulesWorldPool worlds_;  // made before the handlers that borrow it
    GameLobby lobby_;
    GameTable table_;
    GameSteps steps_;
    GameExits exits_;
    GameChat chat_;
};

}  // namespace torva::server
