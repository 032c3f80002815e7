// Accepting a step of a running game: one legal move of the player whose turn it is, sent as that
// seat's view of the state after the move, at the game's current step index. The server's own
// computed state is stored (never the sent one), the referee's steps due after it follow at once,
// and the sender is answered with its view of the result, as a poll would answer it.
#pragma once

#include <optional>
#include <string>

#include "core/GameState.h"
#include "server/services/Router.h"

namespace torva::server {

class DbSession;
struct RunningSeatRow;
class RulesWorldPool;
struct ServerContext;
struct StoredGame;

class GameSteps {
public:
    GameSteps(ServerContext& context, RulesWorldPool& worlds) : ctx_(context), worlds_(worlds) {}

    HttpReply Step(const Request& request) const;

private:
    // The full state after `seat`'s move, when `sent` is one legal move of the player whose turn it
    // is from `stored` and changes nothing else (MoveJudge); none otherwise. Numbered `step`.
    std::optional<GameState> Judged(const GameState& stored, const GameState& sent, long long seat,
                                    long long step) const;

    // The move judged before the transaction, on the game as read then at `version`: inside, the
    // game only has to be found at that version still.
    struct Prepared {
        long long version = 0;
        GameState next;
    };

    // The state to store, worked out from the game as read with the seat; none when the sent
    // step is not the game's or is not a legal move.
    std::optional<Prepared> Prepare(const RunningSeatRow& seat, const GameState& sent) const;
    std::optional<StoredGame> Store(DbSession& db, const RunningSeatRow& seat, long long netindex,
                                    const GameState& sent, const std::optional<Prepared>& prepared,
                                    long long now) const;

    ServerContext& ctx_;
    RulesWorldPool& worlds_;
};

}  // namespace torva::server
