// Accepting a step of a running game: the whole new state from a seated player, taken only at the
// game's current step index, so a repeated or late step changes nothing.
#pragma once

#include <optional>
#include <string>

#include "core/GameState.h"
#include "server/services/Router.h"

namespace torva::server {

class DbSession;
struct ServerContext;

class GameSteps {
public:
    explicit GameSteps(ServerContext& context) : ctx_(context) {}

    HttpReply Step(const Request& request) const;

    // Whether a sent state keeps the stored game's shape (seats, variant) and hangs together.
    static bool KeepsShape(const GameState& stored, const GameState& sent);
    // The state to store: the sent one with the server's players (their identities and statuses)
    // and the next step index.
    static GameState Accepted(const GameState& stored, GameState sent, long long nextStep);

private:
    // The state to store worked out before the transaction, from the game as read then: the
    // SQLite transactions of a group run one after another, so reading the stored state's text
    // and checking the sent one happen outside; inside, the game only has to be found unchanged.
    struct Prepared {
        long long step = 0;
        std::string storedText;
        GameState next;
    };

    // The running game the player sits in and its seat; none when there is none or it has left.
    std::optional<std::pair<long long, long long>> ActiveSeat(long long netindex) const;
    std::optional<Prepared> Prepare(long long gameId, const GameState& sent) const;
    bool Store(DbSession& db, long long gameId, long long seat, long long netindex,
               const GameState& sent, const std::optional<Prepared>& prepared) const;

    ServerContext& ctx_;
};

}  // namespace torva::server
