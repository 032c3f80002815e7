// The table poll: a seated player's once-a-second request for what its seat sees of its game's
// state. Kept to one indexed read (the sender's token hashes come with the game's row): the seat's
// view is stored reply-ready and only the game id, the seconds of the current wait and the seat's
// next chat line are spliced in. When the referee's next step has fallen due, the poll makes it
// (and every step due after it) first. With the context's TablePolls (PostgreSQL), most polls read
// nothing: the game is remembered until a notification of its change, and the seat's liveness mark
// is written with the process's others once a second.
#pragma once

#include <optional>
#include <string>

#include "core/GameState.h"
#include "server/services/Router.h"
#include "server/storage/TableRows.h"

namespace torva::server {

class RulesWorldPool;
struct ServerContext;

class GameTable {
public:
    GameTable(ServerContext& context, RulesWorldPool& worlds) : ctx_(context), worlds_(worlds) {}

    HttpReply Poll(const Request& request) const;
    // The poll's reply when memory alone gives it (the game remembered, the sender proven by it, no
    // chat line to mark delivered, no seat to judge): without waiting for the database. None:
    // Poll answers it.
    std::optional<HttpReply> PollFromMemory(const Request& request) const;

private:
    // What one read finds: the game, the sender's token hashes, its seat in the game and the seat's
    // next chat line.
    using Found = TableRow;
    enum class Source { Memory, Database };

    // From memory when `source` allows and the game is remembered, else read.
    std::optional<Found> Read(long long gameId, long long netindex, Source source) const;
    // Reads the whole game and remembers it; none when the sender does not sit at it.
    std::optional<Found> ReadAndRemember(long long gameId, long long netindex) const;
    // The reply when the sender is not proven, or none when it is; `found` is the read, none when
    // it found no game (then the sender is proven on its own, as it comes first).
    std::optional<HttpReply> Unproven(const Request& request,
                                      const std::optional<Found>& found) const;
    // Marks left the seats whose polls stopped, when `found` says some may have; the game read
    // afresh.
    std::optional<Found> LeaveStaleSeats(long long gameId, long long netindex,
                                         std::optional<Found> found, long long now) const;
    // Makes the referee's steps that are due (GameAdvance), when `found` says some are; the game
    // read afresh.
    std::optional<Found> AdvanceDue(long long gameId, long long netindex,
                                    std::optional<Found> found, long long now) const;
    HttpReply StateReply(long long gameId, long long netindex, const Found& found,
                         long long now) const;
    // The seat's chat line, when this poll is the one that delivers it; records the poll time.
    GameMessage Deliver(long long gameId, long long netindex, const Found& found,
                        long long now) const;

    ServerContext& ctx_;
    RulesWorldPool& worlds_;
};

}  // namespace torva::server
