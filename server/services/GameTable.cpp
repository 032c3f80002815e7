// The table poll.
#include "server/services/GameTable.h"

#include "server/services/GameAdvance.h"
#include "server/services/GameInputs.h"
#include "server/services/Identity.h"
#include "server/services/ReplyCodes.h"
#include "server/services/SeatChanges.h"
#include "server/services/ServerClock.h"
#include "server/services/ServerConfig.h"
#include "server/services/ServerContext.h"
#include "server/storage/Database.h"
#include "server/storage/GameRows.h"
#include "server/storage/TablePolls.h"

namespace torva::server {

namespace {

// A game still waiting to begin counts too, so its seats are swept for stopped polls just as a
// running game's are.
bool Playing(int status) {
    return status == game_status::kWaiting || status == game_status::kRunning;
}

// A deadline equal to `now` has already passed: with nextDeadline 100, a poll at 99 sweeps nothing
// and one at 100 does. A row without a deadline is never swept.
bool MaySweep(const std::optional<TableRow>& found, long long now) {
    return found && Playing(found->status) && found->nextDeadline && *found->nextDeadline <= now;
}

// Whether the referee has a step to make before the poll is answered: one has fallen due, or the
// seat's view was never written (a game stored before the referee).
bool MayAdvance(const std::optional<TableRow>& found, long long now) {
    // The seat is checked before the view is looked at on the next line, since the view belongs to
    // the seat. A sender without a seat therefore never sets the referee to work.
    if (!found || found->status != game_status::kRunning || !found->seat) return false;
    return (found->nextDue && *found->nextDue <= now) || found->state->text().empty();
}

}  // namespace

// Tries three sources in turn: the remembered game, a read of the whole game that also refreshes
// the memory, and the single-row read. Source::Database skips only the first, so a forced read
// still renews what other polls will find. While the cache is not serving, only the last is used.
std::optional<GameTable::Found> GameTable::Read(long long gameId, long long netindex,
                                                Source source) const {
    TablePolls* polls = ctx_.tablePolls;
    if (polls && polls->cache().Serving()) {
        if (source == Source::Memory) {
            if (const auto game = polls->cache().Find(gameId)) {
                auto row = game->RowFor(netindex, ctx_.config.waitingExpirySeconds,
                                        ctx_.config.leftAfterSeconds);
                if (row) {
                    // Tells Poll, LeaveStaleSeats and AdvanceDue that this row may be out of date,
                    // so they read again before they refuse, sweep or advance on it.
                    row->remembered = true;
                    return row;
                }
            }
        }
        if (auto row = ReadAndRemember(gameId, netindex)) return row;
    }
    // A sender that does not sit at the game (or no such game): the one read proves it too.
    return TableRows::Read(ctx_.db, gameId, netindex,
                           static_cast<long long>(ctx_.config.waitingExpirySeconds),
                           static_cast<long long>(ctx_.config.leftAfterSeconds));
}

std::optional<GameTable::Found> GameTable::ReadAndRemember(long long gameId,
                                                           long long netindex) const {
    TableCache& cache = ctx_.tablePolls->cache();
    // Taken before the read and handed to Store with the result, so the ticket dates from before
    // the game was read, not after it.
    const TableCache::Ticket ticket = cache.Begin();
    auto game = TableRows::ReadGame(ctx_.db, gameId);
    if (!game) return std::nullopt;
    auto row =
        game->RowFor(netindex, ctx_.config.waitingExpirySeconds, ctx_.config.leftAfterSeconds);
    // The row is built first because the game is moved away here. The game is remembered even when
    // this sender has no seat at it, as the other players' polls can still use it.
    cache.Store(gameId, ticket, std::move(*game));
    return row;
}

// Only the account token counts for a poll: the game token is passed as empty, and an empty token
// never matches.
std::optional<HttpReply> GameTable::Unproven(const Request& request,
                                             const std::optional<Found>& found) const {
    const std::string regtoken = request.form.Text("regtoken");
    if (found) {
        if (Identity::Matches(regtoken, "", found->regtokenHash, found->gametokenHash))
            return std::nullopt;
        return CodeReply(codes::kNotAllowed);
    }
    // With no row there are no hashes to compare, so the sender is proven by a read of its own.
    // Poll can then tell an unproven sender from a proven one whose game is gone.
    if (ctx_.identity.Prove(request.form.Text("netindex"), regtoken, "")) return std::nullopt;
    return CodeReply(codes::kNotAllowed);
}

// Goes from a cheap test on the row to the database in stages, so an ordinary poll with no
// deadline passed returns `found` untouched and opens no transaction.
std::optional<GameTable::Found> GameTable::LeaveStaleSeats(long long gameId, long long netindex,
                                                           std::optional<Found> found,
                                                           long long now) const {
    // A remembered game's marks are as old as the memory; only the database's count.
    if (MaySweep(found, now) && found->remembered) found = Read(gameId, netindex, Source::Database);
    // Asked again because the fresh read may show a later deadline, for instance after another
    // poll has already swept the game.
    if (!MaySweep(found, now)) return found;
    // This process's own polls of the game count before its seats are judged.
    if (ctx_.tablePolls) ctx_.tablePolls->batch().FlushGame(ctx_.db, gameId);
    // The order here is left-after first, then waiting expiry, the reverse of the arguments to
    // RowFor and TableRows::Read.
    const PollLimits limits{ctx_.config.leftAfterSeconds, ctx_.config.waitingExpirySeconds};
    // The outcome is not looked at: the read below returns whatever the database holds, whether or
    // not this sweep changed it.
    ctx_.db.Transaction(
        [&](DbSession& db) { return SeatChanges::LeaveStaleSeats(db, gameId, now, limits); });
    return Read(gameId, netindex, Source::Database);
}

std::optional<GameTable::Found> GameTable::AdvanceDue(long long gameId, long long netindex,
                                                      std::optional<Found> found,
                                                      long long now) const {
    // A remembered game's due time may be past already: only the database's counts.
    if (MayAdvance(found, now) && found->remembered)
        found = Read(gameId, netindex, Source::Database);
    // The second test drops the work when the fresh read shows that the due step has been made
    // already.
    if (!MayAdvance(found, now)) return found;
    // Whoever makes the steps, this process or another, the database holds them afterwards.
    GameAdvance::RunDue(ctx_.db, worlds_, gameId, now);
    return Read(gameId, netindex, Source::Database);
}

GameMessage GameTable::Deliver(long long gameId, long long netindex, const Found& found,
                               long long now) const {
    const long long seat = found.seat.value_or(-1);
    if (found.chatId) {
        // Only the poll that moves the seat's mark past the line delivers it.
        const SqlResult marked = ctx_.db.Exec(
            "UPDATE seats SET chat_seen = $3, "
            "last_poll = CASE WHEN last_poll < CAST($4 AS BIGINT) THEN CAST($4 AS BIGINT) ELSE "
            "last_poll END "
            "WHERE game_id = $1 AND seat = $2 AND chat_seen < $3",
            {gameId, seat, *found.chatId, now});
        // Two polls may carry the same line, say chat id 7. The first raises chat_seen to 7 and
        // changes one row; the second finds chat_seen no longer below 7, changes none and gets an
        // empty message.
        if (marked.ok && marked.affected == 1) return found.chat;
        return GameMessage{};
    }
    if (ctx_.tablePolls) {
        // No statement runs here: the mark waits in the batch, which is why LeaveStaleSeats
        // flushes the game before judging its seats.
        ctx_.tablePolls->batch().Note(gameId, seat, netindex, now);
        return GameMessage{};
    }
    // At most one write a second per seat, so polls stay reads.
    if (found.lastPoll < now) {
        // The condition on last_poll is repeated in the statement because the row may be older
        // than the database: a later mark is never set back.
        ctx_.db.Exec(
            "UPDATE seats SET last_poll = $3 WHERE game_id = $1 AND seat = $2 AND last_poll < $3",
            {gameId, seat, now});
    }
    return GameMessage{};
}

// Gives up with none wherever the answer would need the database, and Poll then handles the same
// request from the start.
std::optional<HttpReply> GameTable::PollFromMemory(const Request& request) const {
    if (!ctx_.tablePolls) return std::nullopt;
    const auto player = Identity::ParseNetIndex(request.form.Text("netindex"));
    const auto gameId = GameInputs::GameId(request.form.Text("game_id"));
    if (!player || !gameId) return std::nullopt;
    const auto game = ctx_.tablePolls->cache().Find(*gameId);
    if (!game) return std::nullopt;
    auto found =
        game->RowFor(*player, ctx_.config.waitingExpirySeconds, ctx_.config.leftAfterSeconds);
    const long long now = ctx_.clock.Now();
    // A token that does not match is no refusal here. The remembered hashes may be old, so Poll
    // compares again with the database's. A chat line also goes to Poll, since delivering it takes
    // an update.
    if (!found || found->chatId || MaySweep(found, now) || MayAdvance(found, now) ||
        !Identity::Matches(request.form.Text("regtoken"), "", found->regtokenHash,
                           found->gametokenHash)) {
        return std::nullopt;
    }
    if (found->status == game_status::kEnded) return CodeReply(codes::kGameGone);
    // Deliver stays off the database on this path: a row with a chat line was turned away above
    // and tablePolls is set, so it only notes the poll in the batch.
    return StateReply(*gameId, *player, *found, now);
}

HttpReply GameTable::StateReply(long long gameId, long long netindex, const Found& found,
                                long long now) const {
    const GameMessage message = Deliver(gameId, netindex, found, now);
    HttpReply reply;
    // The wait is sent as elapsed seconds, not as a time: a state stored at 100 and polled at 107
    // goes out with 7.
    reply.body = found.state->Reply(std::to_string(gameId), now - found.stepTime, message);
    reply.code = "state";
    return reply;
}

// The order of the checks decides the reply: the sender is proven before anything is said about
// the game, then stale seats and due steps are settled, and only then are status and seat judged.
HttpReply GameTable::Poll(const Request& request) const {
    const auto player = Identity::ParseNetIndex(request.form.Text("netindex"));
    if (!player) return CodeReply(codes::kNotAllowed);
    const auto gameId = GameInputs::GameId(request.form.Text("game_id"));
    // A malformed game id is not refused yet. It leaves `found` empty, so the sender is proven on
    // its own first and gets the game-gone code afterwards.
    auto found = gameId ? Read(*gameId, *player, Source::Memory) : std::nullopt;
    // A refusal is judged on what the database holds now, not on a memory of it.
    if (found && found->remembered && Unproven(request, found))
        found = Read(*gameId, *player, Source::Database);
    if (auto refused = Unproven(request, found)) return *refused;
    if (!gameId) return CodeReply(codes::kGameGone);
    const long long now = ctx_.clock.Now();
    // The sweep comes before the referee, so AdvanceDue judges the game as it stands once stale
    // seats are marked left.
    found = LeaveStaleSeats(*gameId, *player, std::move(found), now);
    found = AdvanceDue(*gameId, *player, std::move(found), now);
    if (!found || found->status == game_status::kEnded) return CodeReply(codes::kGameGone);
    // Reached by a proven sender whose game is still open but who has no seat at it.
    if (!found->seat) return CodeReply(codes::kRefused);
    return StateReply(*gameId, *player, *found, now);
}

}  // namespace torva::server
