// Accepting a step of a running game: the whole new state from a seated player, taken only at the
// game's current step index, so a repeated or late step changes nothing.
#pragma once

#include <optional>
#include <string>

#include "core/GameState.h"
#include "server/services/Router.h"

namespace torva::server {

class DbSession;
struct RunningSeatRow;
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
    // The state to store worked out before the transaction, from the game as read then at
    // `version`: inside, the game only has to be found at that version still.
    struct Prepared {
        long long version = 0;
        GameState next;
    };

    // The state to store, worked out from the game as read with the seat; none when the sent
    // step is not the game's or does not fit it.
    static std::optional<Prepared> Prepare(const RunningSeatRow& seat, const GameState& sent);
    // The game's status once `next` is stored.
    static int StatusAfter(const GameState& next);
    bool Store(DbSession& db, long long gameId, long long seat, long long netindex,
               const GameState& sent, const std::optional<Prepared>& prepared) const;

    ServerContext& ctx_;
};

}  // namespace torva::server
