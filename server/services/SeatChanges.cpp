// Seat changes under the game's row lock: the seats table and the players of the stored state
// change together.
#include "server/services/SeatChanges.h"

#include <algorithm>

#include "server/services/GameReferee.h"
#include "server/storage/Database.h"
#include "server/storage/GameRows.h"
#include "server/storage/PlayerRecords.h"

namespace torva::server {

namespace {

// Moves players in and out of seats while keeping the seats table and the stored game state in
// step. Join fills the lowest free seat and starts the game when none is left. Leave and
// LeaveStaleSeats lock the game's row, read its state, run LeaveSeat for each departing seat and
// then store the result once through StoreLeft. LeaveSeat changes the row and state in memory, so
// its work is lost to the games table unless StoreLeft follows.
long long ActiveSeats(DbSession& db, long long gameId) {
    const SqlResult count = db.Exec(
        "SELECT COUNT(*) FROM seats WHERE game_id = $1 AND netindex IS NOT NULL AND left_game = $2",
        {gameId, left_game::kNotLeft});
    // An unreadable count becomes -1, not 0, so a database error is not taken for an empty game.
    return count.Int(0, 0).value_or(-1);
}

// An update that matched no row counts as a failure too, which is how a seat that is no longer
// free is noticed.
bool SeatsUpdated(const SqlResult& result) {
    return result.ok && result.affected == 1;
}

}  // namespace

Player SeatChanges::WithGameFields(Player server, const Player& sent) {
    server.datagamescore = sent.datagamescore;
    server.dataplayer.playerindex = sent.dataplayer.playerindex;
    return server;
}

std::optional<int> SeatChanges::Join(DbSession& db, long long gameId, long long netindex,
                                     long long now) {
    auto row = GameRows::Lock(db, gameId);
    if (!row || row->status != game_status::kWaiting) return std::nullopt;
    // A repeated join ends here, so it takes no second seat, skips the friends check and leaves
    // the player's other games alone.
    if (const auto seated = GameRows::SeatOf(db, gameId, netindex)) return seated;
    if (row->onlyfriends) {
        const std::vector<int> friends = PlayerRecords::Friends(db, row->maker);
        if (std::find(friends.begin(), friends.end(), netindex) == friends.end())
            return std::nullopt;
    }
    // MIN over no rows is NULL, so a full game yields no seat and the join stops at the check
    // below.
    const SqlResult free =
        db.Exec("SELECT MIN(seat) FROM seats WHERE game_id = $1 AND netindex IS NULL", {gameId});
    const auto seat = free.Int(0, 0);
    auto state = row->state.Read();
    auto record = PlayerRecords::Load(db, netindex);
    if (!seat || !state || !record) return std::nullopt;
    Player* place = state->players.At(*seat);
    // The player gives up its seats in other unfinished games first; if that fails, this seat is
    // not taken. Passing gameId keeps the call off the game being joined.
    if (place == nullptr || !LeaveAllGames(db, netindex, now, gameId)) return std::nullopt;
    // Lines said before the player sat down are not for it.
    const SqlResult lastChat =
        db.Exec("SELECT COALESCE(MAX(id), 0) FROM chat WHERE game_id = $1", {gameId});
    // last_poll starts at the time of joining, so the silence measured by LeaveStaleSeats counts
    // from now and not from an earlier occupant's last poll.
    const SqlResult taken = db.Exec(
        "UPDATE seats SET netindex = $3, left_game = $6, last_poll = $4, chat_seen = $5 "
        "WHERE game_id = $1 AND seat = $2 AND netindex IS NULL",
        {gameId, *seat, netindex, now, lastChat.Int(0, 0).value_or(0), left_game::kNotLeft});
    if (!SeatsUpdated(taken)) return std::nullopt;
    *place = WithGameFields(std::move(*record), *place);
    // The index is set from the seat actually taken, whatever the maker's state held in that
    // place.
    place->dataplayer.playerindex = static_cast<int>(*seat);
    const SqlResult stillFree =
        db.Exec("SELECT COUNT(*) FROM seats WHERE game_id = $1 AND netindex IS NULL", {gameId});
    // An unreadable count is treated as one seat still free, so the game stays waiting and is not
    // started by mistake.
    const bool full = stillFree.ok && stillFree.Int(0, 0).value_or(1) == 0;
    if (full) {
        // The game begins with the server's own deal, whatever stage the maker's state named.
        state->gameTurn.gameturnindex = 1;
        state->gameTurn.gameturnevent = GameTurnEvent::firstturn;
        // One turn entry, hand and trick pile per seat, whatever the maker's state held.
        const auto seats = static_cast<std::size_t>(state->players.Count());
        // resize cuts longer lists and appends default entries to shorter ones: with 4 players, 6
        // stored hands become 4, and 2 stored hands gain two more.
        state->gameTurn.turnPlayers.resize(seats);
        state->cardsonfield.cardshandlist.resize(seats);
        state->cardsonfield.cardstricklist.resize(seats);
    }
    // The last seat taken: the first stage falls due at once.
    const bool stored =
        GameRows::Store(db, gameId, *state, full ? game_status::kRunning : game_status::kWaiting,
                        full ? std::optional<long long>(now) : std::nullopt,
                        full ? GameReferee::NextDue(*state, now) : std::nullopt);
    if (!stored) return std::nullopt;
    return static_cast<int>(*seat);
}

// row.status may have been changed to ended by LeaveSeat, and this call writes it to the database.
// A game that is not running gets no due time.
bool SeatChanges::StoreLeft(DbSession& db, const GameRow& row, const GameState& state) {
    // A departed current player's move, or the end of a game too few are still in, falls due now
    // (a step stored this very second still shows a second first).
    const std::optional<long long> due = row.status == game_status::kRunning
                                             ? GameReferee::NextDue(state, row.stepTime)
                                             : std::nullopt;
    return GameRows::Store(db, row.id, state, row.status, std::nullopt, due);
}

Player SeatChanges::FreeSeatAt(int seat, const Player& old) {
    Player player = WithGameFields(PlayerRecords::FreeSeat(), old);
    player.dataplayer.playerindex = seat;
    return player;
}

bool SeatChanges::LeaveSeat(DbSession& db, GameRow& row, GameState& state, int seat,
                            long long now) {
    Player* place = state.players.At(seat);
    if (place == nullptr) return false;
    const long long seatParam = seat;
    // Seat 0 is the maker's. In a waiting game, seat 2 leaving is emptied here and the game goes
    // on waiting, while seat 0 leaving falls through and ends it.
    if (row.status == game_status::kWaiting && seat != 0) {
        *place = FreeSeatAt(seat, *place);
        return SeatsUpdated(
            db.Exec("UPDATE seats SET netindex = NULL, left_game = $3, chat_seen = 0 WHERE game_id "
                    "= $1 AND seat = $2",
                    {row.id, seatParam, left_game::kNotLeft}));
    }
    place->netdatalogin.status = PlayerNetStatus::leftgame;
    // Out of the game from now on: the turn passes it by and its open turn holds no circle open.
    if (row.status == game_status::kRunning) place->datagamescore.resultat = ScoreResultat::outgame;
    if (!SeatsUpdated(db.Exec("UPDATE seats SET left_game = $3 WHERE game_id = $1 AND seat = $2",
                              {row.id, seatParam, left_game::kLeft}))) {
        return false;
    }
    // Joiners of a waiting game have already returned above, so a game still waiting here has lost
    // its maker.
    const bool makerGone = row.status == game_status::kWaiting;
    // The count must follow the update above: before it, the last player leaving would still count
    // as 1 and the game would not end.
    const bool nobodyLeft = row.status == game_status::kRunning && ActiveSeats(db, row.id) == 0;
    if (makerGone || nobodyLeft) {
        row.status = game_status::kEnded;
        db.Exec("UPDATE games SET step_time = $2 WHERE id = $1", {row.id, now});
    }
    return true;
}

bool SeatChanges::Leave(DbSession& db, long long gameId, long long netindex, long long now) {
    auto row = GameRows::Lock(db, gameId);
    if (!row || row->status == game_status::kEnded) return false;
    const SqlResult seats = db.Exec(
        "SELECT seat FROM seats WHERE game_id = $1 AND netindex = $2 AND left_game = $3 ORDER BY "
        "seat",
        {gameId, netindex, left_game::kNotLeft});
    auto state = row->state.Read();
    if (!seats.ok || seats.Empty() || !state) return false;
    for (std::size_t i = 0; i < seats.rows.size(); ++i) {
        const auto seat = seats.Int(i, 0);
        // A failure here can come after earlier seat rows were changed but before the state is
        // stored, so the caller must not commit on false.
        if (!seat || !LeaveSeat(db, *row, *state, static_cast<int>(*seat), now)) return false;
    }
    return StoreLeft(db, *row, *state);
}

bool SeatChanges::LeaveAllGames(DbSession& db, long long netindex, long long now,
                                long long exceptGame) {
    // Games are left, and so locked, in ascending id order; two such calls that share games then
    // take those locks in the same order instead of each waiting for the other.
    const SqlResult games = db.Exec(
        "SELECT DISTINCT s.game_id FROM seats s JOIN games g ON g.id = s.game_id "
        "WHERE s.netindex = $1 AND s.left_game = $3 AND g.status IN ($4, $5) AND s.game_id <> $2 "
        "ORDER BY s.game_id",
        {netindex, exceptGame, left_game::kNotLeft, game_status::kWaiting, game_status::kRunning});
    if (!games.ok) return false;
    for (std::size_t i = 0; i < games.rows.size(); ++i) {
        const auto game = games.Int(i, 0);
        if (!game || !Leave(db, *game, netindex, now)) return false;
    }
    return true;
}

bool SeatChanges::LeaveStaleSeats(DbSession& db, long long gameId, long long now,
                                  const PollLimits& limits) {
    auto row = GameRows::Lock(db, gameId);
    if (!row || (row->status != game_status::kWaiting && row->status != game_status::kRunning))
        return false;
    const auto seats = GameRows::SeatPolls(db, gameId);
    auto state = row->state.Read();
    if (!seats || !state) return false;
    const bool waiting = row->status == game_status::kWaiting;
    bool changed = false;
    // The loop stops once a departure ends the game; the seats after it stay as they are.
    for (std::size_t i = 0; i < seats->size() && row->status != game_status::kEnded; ++i) {
        const SeatPollRow& seat = (*seats)[i];
        // With the default limits, a maker silent for 40 seconds in a waiting game stays (40 <
        // 60), while a joiner silent for exactly 15 seconds leaves.
        const long long limit =
            waiting && seat.seat == 0 ? limits.waitingExpirySeconds : limits.leftAfterSeconds;
        if (now - seat.lastPoll < limit) continue;
        if (!LeaveSeat(db, *row, *state, static_cast<int>(seat.seat), now)) return false;
        changed = true;
    }
    // When no seat was stale this succeeds without writing, so the stored due time is not touched.
    return !changed || StoreLeft(db, *row, *state);
}

bool LeaveAllGames(DbSession& db, long long netindex, long long now) {
    return SeatChanges::LeaveAllGames(db, netindex, now);
}

}  // namespace torva::server
