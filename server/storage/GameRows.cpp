// Reading, locking and writing the games and seats tables.
#include "server/storage/GameRows.h"

#include "core/SeatView.h"
#include "server/storage/Database.h"

namespace torva::server {

namespace {

// Reads and changes games together with their seats, keeping in each seat the view of the state
// that its player gets. A change takes one of two paths: a Lock call reads the row inside a
// transaction and Store writes the new state later, or RunningSeat reads without locking and
// StoreAtVersion writes only if the version has not moved. Both writes end in StoreSeatViews, so
// game and views change together only when the caller runs them in one transaction and rolls back
// on failure. The numbers of the columns here are the ones RowOf reads by.
constexpr const char* kReturnedColumns =
    " RETURNING status, step, seats, maker, onlyfriends, variant, created, state, state_at_id, "
    "state_at_seconds, state_at_message, step_time, next_due";

// The player still sits in the seat: for the WHERE of a change of games, $1 the game's id.
constexpr const char* kStillSeated =
    " AND EXISTS (SELECT 1 FROM seats WHERE game_id = $1 AND seat = $4 AND netindex = $5 "
    "AND left_game = $6)";

// Builds a GameRow from the columns of kReturnedColumns, by position: a column added in the middle
// there shifts each later index here. A failed statement, a WHERE that matched nothing and a state
// that does not read all give none, so callers cannot tell them apart.
std::optional<GameRow> RowOf(const SqlResult& result, long long id) {
    if (!result.ok || result.Empty()) return std::nullopt;
    auto state =
        StateText::FromParts(result.Text(0, 7).value_or(""), result.Int(0, 8).value_or(-1),
                             result.Int(0, 9).value_or(-1), result.Int(0, 10).value_or(-1));
    if (!state) return std::nullopt;
    GameRow row;
    row.id = id;
    // A status that does not read counts as ended, so the game is not played on by mistake.
    row.status = static_cast<int>(result.Int(0, 0).value_or(game_status::kEnded));
    row.step = result.Int(0, 1).value_or(0);
    row.seats = static_cast<int>(result.Int(0, 2).value_or(0));
    row.maker = result.Int(0, 3).value_or(0);
    row.onlyfriends = result.Int(0, 4).value_or(0) != 0;
    row.variant = static_cast<int>(result.Int(0, 5).value_or(0));
    row.created = result.Int(0, 6).value_or(0);
    row.stepTime = result.Int(0, 11).value_or(0);
    // Kept optional: none means that the game has no due time.
    row.nextDue = result.Int(0, 12);
    row.state = std::move(*state);
    return row;
}

SqlParam OrNull(std::optional<long long> value) {
    if (value) return *value;
    return nullptr;
}

// A PostgreSQL array literal of texts: {"a","b"}, each element quoted and escaped.
std::string TextArray(const std::vector<std::string>& values) {
    std::string text = "{";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) text += ',';
        text += '"';
        for (const char c : values[i]) {
            // Quotes and backslashes get a backslash before them, so the element a"b is written as
            // "a\"b". Commas and braces need none, because the whole element is quoted.
            if (c == '"' || c == '\\') text += '\\';
            text += c;
        }
        text += '"';
    }
    return text + "}";
}

// Numbers need no quotes: 0, 1 and 2 become {0,1,2}, and an empty list becomes {}.
std::string NumberArray(const std::vector<long long>& values) {
    std::string text = "{";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) text += ',';
        text += std::to_string(values[i]);
    }
    return text + "}";
}

// Updates the views of all seats in one round trip. unnest lines the five arrays up by position,
// so element k of each belongs to the same seat and the arrays must be equally long.
constexpr const char* kSeatViewsSql =
    "UPDATE seats SET view_text = v.t, view_at_id = v.i, view_at_seconds = v.s, "
    "view_at_message = v.m "
    "FROM unnest(CAST($2 AS BIGINT[]), CAST($3 AS TEXT[]), CAST($4 AS BIGINT[]), "
    "CAST($5 AS BIGINT[]), CAST($6 AS BIGINT[])) AS v(n, t, i, s, m) "
    "WHERE seats.game_id = $1 AND seats.seat = v.n";

}  // namespace

// Locks by writing: raising the version makes the database hold the row for this transaction until
// it ends, and RETURNING gives the row as it stands under that lock. The new version also makes a
// StoreAtVersion that still carries the old one fail. Outside a transaction the lock would be gone
// as soon as the statement ends.
std::optional<GameRow> GameRows::Lock(DbSession& db, long long id) {
    const std::string sql =
        std::string("UPDATE games SET version = version + 1 WHERE id = $1") + kReturnedColumns;
    return RowOf(db.Exec(sql, {id}), id);
}

// Checks and locks in a single statement, so nothing can change between the two. None comes back
// when the game has moved past the step, is not running, or the player no longer holds the seat.
// The parameters must keep their order, as kStillSeated expects the seat, the player and the
// left_game value at $4 to $6.
std::optional<GameRow> GameRows::LockAtStep(DbSession& db, long long id, long long step,
                                            long long seat, long long netindex) {
    const std::string sql =
        std::string(
            "UPDATE games SET version = version + 1 WHERE id = $1 AND status = $3 AND step = $2") +
        kStillSeated + kReturnedColumns;
    return RowOf(
        db.Exec(sql, {id, step, game_status::kRunning, seat, netindex, left_game::kNotLeft}), id);
}

// Tests the due time again while locking, so a caller working from an older list gets none if the
// game has since been given a later time or stopped running. The bound is inclusive: a game due at
// 100 is taken when now is 100.
std::optional<GameRow> GameRows::LockDue(DbSession& db, long long id, long long now) {
    const std::string sql =
        std::string(
            "UPDATE games SET version = version + 1 WHERE id = $1 AND status = $3 AND next_due IS "
            "NOT NULL AND next_due <= $2") +
        kReturnedColumns;
    return RowOf(db.Exec(sql, {id, now, game_status::kRunning}), id);
}

// Stores a move without an earlier lock. If the version was 7 when the caller read the game, the
// update matches only while it is still 7 and leaves it at 8; a second writer that also read 7
// then changes no row and gets false. False can also come after the games row was written, when a
// seat view fails, so the caller must roll back.
bool GameRows::StoreAtVersion(DbSession& db, long long id, long long version, long long seat,
                              long long netindex, const GameState& state, int status,
                              long long stepTime, std::optional<long long> nextDue) {
    const auto text = StateText::FromState(state);
    if (!text) return false;
    const std::string sql =
        std::string(
            "UPDATE games SET version = version + 1, state = $7, state_at_id = $8, "
            "state_at_seconds = $9, state_at_message = $10, status = $11, step = $12, "
            "step_time = $3, next_due = CAST($13 AS BIGINT) WHERE id = $1 AND version = $2") +
        kStillSeated;
    const SqlResult stored = db.Exec(
        sql, {id, version, stepTime, seat, netindex, left_game::kNotLeft, text->text(),
              text->atId(), text->atSeconds(), text->atMessage(), static_cast<long long>(status),
              static_cast<long long>(state.gameTurn.gameturnindex), OrNull(nextDue)});
    // No matching row is not an SQL error, so ok alone would hide a lost race; the count of
    // changed rows shows it.
    return stored.ok && stored.affected == 1 && StoreSeatViews(db, id, state);
}

// Works out each seat's own view of the state and writes it to that seat's row. All views are
// built before the first write, so a view that cannot be turned into text leaves the rows
// untouched. The rows for seats 0 up to the player count must already exist, since these are
// updates only.
bool GameRows::StoreSeatViews(DbSession& db, long long id, const GameState& state) {
    std::vector<long long> seats, atIds, atSeconds, atMessages;
    std::vector<std::string> texts;
    for (int seat = 0; seat < state.players.Count(); ++seat) {
        const auto view = StateText::FromState(SeatView::Of(state, seat));
        if (!view) return false;
        seats.push_back(seat);
        texts.push_back(view->text());
        atIds.push_back(view->atId());
        atSeconds.push_back(view->atSeconds());
        atMessages.push_back(view->atMessage());
    }
    if (db.dialect() == Dialect::Postgres) {
        const SqlResult stored =
            db.Exec(kSeatViewsSql, {id, NumberArray(seats), TextArray(texts), NumberArray(atIds),
                                    NumberArray(atSeconds), NumberArray(atMessages)});
        // A smaller count means that some seat has no row, which fails the store just as the check
        // in the loop below does.
        return stored.ok && stored.affected == static_cast<long long>(seats.size());
    }
    for (std::size_t i = 0; i < seats.size(); ++i) {
        const SqlResult stored = db.Exec(
            "UPDATE seats SET view_text = $3, view_at_id = $4, view_at_seconds = $5, "
            "view_at_message = $6 WHERE game_id = $1 AND seat = $2",
            {id, seats[i], texts[i], atIds[i], atSeconds[i], atMessages[i]});
        // Seats before this one are already written by now; only the caller's rollback undoes
        // them.
        if (!stored.ok || stored.affected != 1) return false;
    }
    return true;
}

// Creates the waiting game at step 0, then its seats, then their views, in that order: the seats
// need the id the first insert returns, and StoreSeatViews needs the seat rows. A failure on the
// way returns none but leaves the earlier inserts in the transaction for the caller to roll back.
std::optional<long long> GameRows::Insert(DbSession& db, const std::string& gamename,
                                          const GameState& state, long long maker, long long now) {
    const auto text = StateText::FromState(state);
    if (!text) return std::nullopt;
    const GameSettings& settings = state.gameSettings;
    const SqlResult added = db.Exec(
        "INSERT INTO games (gamename, variant, seats, maker, onlyfriends, status, step, state, "
        "state_at_id, "
        "state_at_seconds, state_at_message, created, step_time) "
        "VALUES ($1, $2, $3, $4, $5, $11, 0, $6, $7, $8, $9, $10, $10) RETURNING id",
        {gamename, static_cast<long long>(settings.indexgamename),
         static_cast<long long>(state.players.Count()), maker,
         static_cast<long long>(settings.onlyfriends ? 1 : 0), text->text(), text->atId(),
         text->atSeconds(), text->atMessage(), now, game_status::kWaiting});
    const auto id = added.Int(0, 0);
    if (!added.ok || !id) return std::nullopt;
    for (int seat = 0; seat < state.players.Count(); ++seat) {
        SqlParam player;  // NULL: a free seat
        // The maker takes seat 0, which Waiting relies on when it reads the maker's last poll from
        // that seat.
        if (seat == 0) player = maker;
        const SqlResult seated = db.Exec(
            "INSERT INTO seats (game_id, seat, netindex, left_game, last_poll, chat_seen) VALUES "
            "($1, $2, $3, $5, $4, 0)",
            {*id, static_cast<long long>(seat), player, now, left_game::kNotLeft});
        if (!seated.ok) return std::nullopt;
    }
    if (!StoreSeatViews(db, *id, state)) return std::nullopt;
    return id;
}

// Writes the state without testing or raising the version, so the caller should hold the game
// through one of the Lock calls, which raise it. The two optional times differ: no stepTime keeps
// the stored one, while no nextDue clears the due time.
bool GameRows::Store(DbSession& db, long long id, const GameState& state, int status,
                     std::optional<long long> stepTime, std::optional<long long> nextDue) {
    const auto text = StateText::FromState(state);
    if (!text) return false;
    SqlParam time;  // NULL keeps the stored time
    if (stepTime) time = *stepTime;
    const SqlResult stored = db.Exec(
        "UPDATE games SET state = $2, state_at_id = $3, state_at_seconds = $4, state_at_message = "
        "$5, "
        "status = $6, step = $7, step_time = COALESCE(CAST($8 AS BIGINT), step_time), "
        "next_due = CAST($9 AS BIGINT) WHERE id = $1",
        {id, text->text(), text->atId(), text->atSeconds(), text->atMessage(),
         static_cast<long long>(status), static_cast<long long>(state.gameTurn.gameturnindex), time,
         OrNull(nextDue)});
    return stored.ok && stored.affected == 1 && StoreSeatViews(db, id, state);
}

// Does not look at left_game, so a player who left is still found. None means either no seat or a
// failed query.
std::optional<int> GameRows::SeatOf(DbSession& db, long long id, long long netindex) {
    const SqlResult found =
        db.Exec("SELECT seat FROM seats WHERE game_id = $1 AND netindex = $2 ORDER BY seat LIMIT 1",
                {id, netindex});
    const auto seat = found.Int(0, 0);
    if (!found.ok || !seat) return std::nullopt;
    return static_cast<int>(*seat);
}

// Lists the waiting games of one name and variant, lowest id first, each with the time its maker
// last polled. None means that the query failed; an empty list means that no game is waiting.
std::optional<std::vector<WaitingGameRow>> GameRows::Waiting(DbSession& db,
                                                             const std::string& gamename,
                                                             int variant, int limit) {
    const SqlResult found = db.Exec(
        "SELECT g.id, g.created, s.last_poll, g.state, g.state_at_id, g.state_at_seconds, "
        "g.state_at_message "
        "FROM games g JOIN seats s ON s.game_id = g.id AND s.seat = 0 "
        "WHERE g.status = $3 AND g.gamename = $1 AND g.variant = $2 ORDER BY g.id LIMIT " +
            std::to_string(limit),
        {gamename, static_cast<long long>(variant), game_status::kWaiting});
    if (!found.ok) return std::nullopt;
    std::vector<WaitingGameRow> games;
    for (std::size_t row = 0; row < found.rows.size(); ++row) {
        auto state =
            StateText::FromParts(found.Text(row, 3).value_or(""), found.Int(row, 4).value_or(-1),
                                 found.Int(row, 5).value_or(-1), found.Int(row, 6).value_or(-1));
        const auto id = found.Int(row, 0);
        // A game that does not read is passed over, so one bad row does not hide the others. The
        // limit was already applied in the query, so the list may then be shorter than the limit
        // although more games wait.
        if (!state || !id) continue;
        WaitingGameRow& game = games.emplace_back();
        game.id = *id;
        game.created = found.Int(row, 1);
        game.makerPoll = found.Int(row, 2).value_or(0);
        game.state = std::move(*state);
    }
    return games;
}

// Finds the player's running game, the one with the highest id if there are several, together with
// the state and version that StoreAtVersion needs. It takes no lock, so the row may be out of date
// by the time it is used.
std::optional<RunningSeatRow> GameRows::RunningSeat(DbSession& db, long long netindex) {
    const SqlResult found = db.Exec(
        "SELECT s.game_id, s.seat, s.left_game, g.step, g.version, g.state, g.state_at_id, "
        "g.state_at_seconds, g.state_at_message FROM seats s JOIN games g ON g.id = s.game_id "
        "WHERE s.netindex = $1 AND g.status = $2 ORDER BY s.game_id DESC LIMIT 1",
        {netindex, game_status::kRunning});
    const auto game = found.Int(0, 0);
    const auto seat = found.Int(0, 1);
    if (!found.ok || !game || !seat) return std::nullopt;
    RunningSeatRow row;
    row.gameId = *game;
    row.seat = *seat;
    // A value that does not read counts as left, so the player is not taken for seated without
    // proof.
    row.left = found.Int(0, 2).value_or(left_game::kLeft) != left_game::kNotLeft;
    row.step = found.Int(0, 3).value_or(-1);
    row.version = found.Int(0, 4).value_or(-1);
    // A state that does not read does not drop the row: the game and seat are still returned.
    row.state = StateText::FromParts(found.Text(0, 5).value_or(""), found.Int(0, 6).value_or(-1),
                                     found.Int(0, 7).value_or(-1), found.Int(0, 8).value_or(-1));
    return row;
}

// Gives the last poll of each seat whose player is still in the game; free seats and players who
// left are filtered out by the query.
std::optional<std::vector<SeatPollRow>> GameRows::SeatPolls(DbSession& db, long long id) {
    const SqlResult found = db.Exec(
        "SELECT seat, last_poll FROM seats WHERE game_id = $1 AND netindex IS NOT NULL AND "
        "left_game = $2 "
        "ORDER BY seat",
        {id, left_game::kNotLeft});
    if (!found.ok) return std::nullopt;
    std::vector<SeatPollRow> seats;
    for (std::size_t row = 0; row < found.rows.size(); ++row) {
        const auto seat = found.Int(row, 0);
        const auto lastPoll = found.Int(row, 1);
        // Unlike Waiting, one unreadable row fails the whole call, so a seat is never silently
        // missing from the list.
        if (!seat || !lastPoll) return std::nullopt;
        seats.push_back(SeatPollRow{*seat, *lastPoll});
    }
    return seats;
}

}  // namespace torva::server
