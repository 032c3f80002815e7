// Leaving a game: the close request and the sign-out request, both proven by the game token.
#pragma once

#include "server/services/Router.h"

namespace torva::server {

struct ServerContext;

class GameExits {
public:
    explicit GameExits(ServerContext& context) : ctx_(context) {}

    // Close and sign-out: the player named by "netindex" leaves game "game_id".
    HttpReply Leave(const Request& request) const;

private:
    ServerContext& ctx_;
};

}  // namespace torva::server
