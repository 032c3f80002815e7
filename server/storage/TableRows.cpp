// The table poll's reads.
#include "server/storage/TableRows.h"

#include "server/storage/Database.h"
#include "server/storage/GameRows.h"

namespace torva::server {

namespace {

// Builds a poll's row by two paths that have to match. TableRows::Read lets SQL pick the sender's
// seat and compute the earliest deadline; TableRows::ReadGame fetches the taken seats through
// SeatOf, and TableGame::RowFor does the same picking and computing in memory. Both statements
// start with the same seven columns, so ViewOf serves both; after those the column numbers differ,
// and a change to either select list must be carried into its reader. The left joins keep the
// game's row even without a seat, so an empty result means no such game.
constexpr const char* kReadSql =
    "SELECT g.status, g.step_time, s.view_text, s.view_at_id, s.view_at_seconds, "
    "s.view_at_message, s.seat, s.last_poll, "
    "(SELECT MIN(o.last_poll + CASE WHEN g.status = $5 AND o.seat = 0 THEN CAST($3 AS BIGINT) "
    "ELSE CAST($4 AS BIGINT) END) FROM seats o "
    "WHERE o.game_id = g.id AND o.netindex IS NOT NULL AND o.left_game = $6), "
    "c.id, c.to_netindex, c.text, c.from_netindex, p.regtoken_hash, p.gametoken_hash, g.next_due "
    "FROM games g "
    "LEFT JOIN players p ON p.netindex = $2 "
    "LEFT JOIN seats s ON s.game_id = g.id AND s.netindex = $2 "
    "LEFT JOIN chat c ON c.id = (SELECT MIN(m.id) FROM chat m WHERE m.game_id = g.id AND m.id > "
    "s.chat_seen) "
    "WHERE g.id = $1 ORDER BY s.seat LIMIT 1";

// Every taken seat with its player's token hashes and its next chat line; the game's columns come
// with each row, so that it is one statement and one snapshot.
constexpr const char* kReadGameSql =
    "SELECT g.status, g.step_time, s.view_text, s.view_at_id, s.view_at_seconds, "
    "s.view_at_message, s.seat, s.netindex, s.left_game, s.last_poll, "
    "c.id, c.to_netindex, c.text, c.from_netindex, p.regtoken_hash, p.gametoken_hash, g.next_due "
    "FROM games g "
    "LEFT JOIN seats s ON s.game_id = g.id AND s.netindex IS NOT NULL "
    "LEFT JOIN players p ON p.netindex = s.netindex "
    "LEFT JOIN chat c ON c.id = (SELECT MIN(m.id) FROM chat m WHERE m.game_id = g.id AND m.id > "
    "s.chat_seen) "
    "WHERE g.id = $1 ORDER BY s.seat";

// The seat's view of row `row`: empty for a sender without a seat, null when it does not read.
std::shared_ptr<const StateText> ViewOf(const SqlResult& result, std::size_t row) {
    // Missing columns become an empty text and zeros, which is how a sender without a seat gets an
    // empty view instead of a failure.
    auto state =
        StateText::FromParts(result.Text(row, 2).value_or(""), result.Int(row, 3).value_or(0),
                             result.Int(row, 4).value_or(0), result.Int(row, 5).value_or(0));
    if (!state) return nullptr;
    return std::make_shared<const StateText>(std::move(*state));
}

// The seat of row `row`; none for the row of a game without taken seats.
std::optional<TableSeat> SeatOf(const SqlResult& result, std::size_t row) {
    const auto seat = result.Int(row, 6);
    const auto netindex = result.Int(row, 7);
    // A game without taken seats still yields one row, with nulls in the seat's columns.
    if (!seat || !netindex) return std::nullopt;
    TableSeat found;
    found.seat = *seat;
    found.netindex = *netindex;
    // A null mark counts as left, so such a seat sets no deadline in RowFor.
    found.left = result.Int(row, 8).value_or(left_game::kLeft) != left_game::kNotLeft;
    found.lastPoll = result.Int(row, 9).value_or(0);
    found.chatId = result.Int(row, 10);
    found.chat.netindex = result.Text(row, 11).value_or("");
    found.chat.text = result.Text(row, 12).value_or("");
    found.chat.fromindex = result.Text(row, 13).value_or("");
    found.regtokenHash = result.Text(row, 14).value_or("");
    found.gametokenHash = result.Text(row, 15).value_or("");
    found.view = ViewOf(result, row);
    // A seat whose view does not read is dropped, and RowFor then finds no row for its player.
    if (!found.view) return std::nullopt;
    return found;
}

}  // namespace

std::optional<TableRow> TableGame::RowFor(long long netindex, long long waitingExpirySeconds,
                                          long long leftAfterSeconds) const {
    const TableSeat* mine = nullptr;
    std::optional<long long> deadline;
    for (const TableSeat& seat : seats) {
        // The first match wins; ReadGame orders by seat, so this is the lowest one, as ORDER BY
        // with LIMIT 1 gives in kReadSql. It is taken before the check for left seats, so a player
        // who left still gets a row.
        if (!mine && seat.netindex == netindex) mine = &seat;
        if (seat.left) continue;
        const bool maker = status == game_status::kWaiting && seat.seat == 0;
        // With limits of 600 and 30 seconds in a waiting game, seat 0 last polling at 100 gives
        // 700 and seat 1 last polling at 500 gives 530, so the deadline is 530.
        const long long at = seat.lastPoll + (maker ? waitingExpirySeconds : leftAfterSeconds);
        if (!deadline || at < *deadline) deadline = at;
    }
    // Unlike TableRows::Read, which returns a row with an empty view for a sender without a seat,
    // this returns none.
    if (!mine || !mine->view) return std::nullopt;
    TableRow row;
    row.regtokenHash = mine->regtokenHash;
    row.gametokenHash = mine->gametokenHash;
    row.status = status;
    row.stepTime = stepTime;
    row.nextDue = nextDue;
    // Shares the immutable view rather than copying its text.
    row.state = mine->view;
    row.seat = mine->seat;
    row.lastPoll = mine->lastPoll;
    row.nextDeadline = deadline;
    row.chatId = mine->chatId;
    row.chat = mine->chat;
    return row;
}

std::optional<TableGame> TableRows::ReadGame(Database& db, long long gameId) {
    const SqlResult result = db.Exec(kReadGameSql, {gameId});
    if (!result.ok || result.Empty()) return std::nullopt;
    TableGame game;
    // The game's columns repeat in each row, so the first one is enough.
    game.status = static_cast<int>(result.Int(0, 0).value_or(game_status::kEnded));
    game.stepTime = result.Int(0, 1).value_or(0);
    game.nextDue = result.Int(0, 16);
    for (std::size_t row = 0; row < result.rows.size(); ++row) {
        if (auto seat = SeatOf(result, row)) game.seats.push_back(std::move(*seat));
    }
    return game;
}

std::optional<TableRow> TableRows::Read(Database& db, long long gameId, long long netindex,
                                        long long waitingExpirySeconds,
                                        long long leftAfterSeconds) {
    // The values bind in order as $1 to $6; the last two are the status and the mark that the
    // deadline subquery compares with.
    const SqlResult result =
        db.ExecRead(kReadSql, {gameId, netindex, waitingExpirySeconds, leftAfterSeconds,
                               game_status::kWaiting, left_game::kNotLeft});
    if (!result.ok || result.Empty()) return std::nullopt;
    auto state = ViewOf(result, 0);
    if (!state) return std::nullopt;
    TableRow found;
    found.status = static_cast<int>(result.Int(0, 0).value_or(game_status::kEnded));
    found.stepTime = result.Int(0, 1).value_or(0);
    found.state = std::move(state);
    found.seat = result.Int(0, 6);
    found.lastPoll = result.Int(0, 7).value_or(0);
    found.nextDeadline = result.Int(0, 8);
    found.chatId = result.Int(0, 9);
    found.chat.netindex = result.Text(0, 10).value_or("");
    found.chat.text = result.Text(0, 11).value_or("");
    found.chat.fromindex = result.Text(0, 12).value_or("");
    found.regtokenHash = result.Text(0, 13).value_or("");
    found.gametokenHash = result.Text(0, 14).value_or("");
    found.nextDue = result.Int(0, 15);
    return found;
}

}  // namespace torva::server
