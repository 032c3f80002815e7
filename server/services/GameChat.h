// Chat at a game's table: a seated player's line, stored per game and handed to every seated
// client once by the table poll.
#pragma once

#include "server/services/Router.h"

namespace torva::server {

struct ServerContext;

class GameChat {
public:
    explicit GameChat(ServerContext& context) : ctx_(context) {}

    HttpReply Send(const Request& request) const;

private:
    ServerContext& ctx_;
};

}  // namespace torva::server
