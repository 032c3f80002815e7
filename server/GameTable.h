// The table poll: a seated player's once-a-second request for its game's whole state. Kept to a
// few indexed reads: the state is stored reply-ready and only the game id, the seconds of the
// current wait and the seat's next chat line are spliced in.
#pragma once

#include <optional>
#include <string>

#include "core/GameState.h"
#include "server/Router.h"
#include "server/StateText.h"

namespace torva::server {

struct ServerContext;

class GameTable {
public:
    explicit GameTable(ServerContext& context) : ctx_(context) {}

    HttpReply Poll(const Request& request) const;

private:
    // What one read finds: the game, the sender's seat in it and the seat's next chat line.
    struct Found {
        int status = 0;
        long long stepTime = 0;
        StateText state;
        std::optional<long long> seat;
        long long lastPoll = 0;
        std::optional<long long> nextDeadline;  // the earliest time an active seat counts as left
        std::optional<long long> chatId;
        GameMessage chat;
    };

    std::optional<Found> Read(long long gameId, long long netindex) const;
    // The seat's chat line, when this poll is the one that delivers it; records the poll time.
    GameMessage Deliver(long long gameId, const Found& found, long long now) const;

    ServerContext& ctx_;
};

}  // namespace torva::server
