// Make, join and lobby requests.
#include "server/services/GameLobby.h"

#include "core/NetRecords.h"
#include "server/services/GameInputs.h"
#include "server/services/ReplyCodes.h"
#include "server/services/SeatChanges.h"
#include "server/services/ServerClock.h"
#include "server/services/ServerConfig.h"
#include "server/services/ServerContext.h"
#include "server/services/ServerLog.h"
#include "server/services/UntrustedJson.h"
#include "server/storage/Database.h"
#include "server/storage/GameRows.h"
#include "server/storage/PlayerRecords.h"

namespace torva::server {

namespace {

// Answers the requests that make, join and list games. Each one proves the caller's login before
// it touches a game, and Make and Join change seats only inside a transaction. What a client sends
// is taken as a proposal: Make rebuilds the state through NewGameState, and Join uses nothing but
// the login of the player sent. List reads the waiting rows and passes each through LobbyEntry,
// which also clears out expired games, so a list request can write to the database.
constexpr int kLobbyLimit = 200;  // games listed at most

// The code goes out both as the record's dataconnect and as the reply's code. Refusals carry seat
// 0, which is also a seat number, so the code and not the index tells success.
HttpReply JoinReply(const char* code, int seat) {
    DataConnect reply;
    reply.dataconnect = code;
    reply.index = seat;
    return RecordReply(reply, code);
}

}  // namespace

// Works on its own copy of `sent` and reads seats[0] unchecked, so the caller must have made sure
// that the list is not empty, as Make does.
std::optional<GameState> GameLobby::NewGameState(DbSession& db, GameState sent, long long maker) {
    auto record = PlayerRecords::Load(db, maker);
    if (!record) return std::nullopt;
    std::vector<Player>& seats = sent.players.playerslist;
    // The stored record is the base here, and the sent seat is passed only for its game fields.
    seats[0] = SeatChanges::WithGameFields(std::move(*record), seats[0]);
    seats[0].dataplayer.playerindex = 0;
    for (std::size_t seat = 1; seat < seats.size(); ++seat) {
        seats[seat] = SeatChanges::FreeSeatAt(static_cast<int>(seat), seats[seat]);
    }
    // Index 0 marks a game not yet started: GameReferee::NextDue gives no due time for it.
    // Resetting both fields keeps a client from sending a game that is already under way or
    // finished.
    sent.gameTurn.gameturnindex = 0;
    sent.gameTurn.gameFinishStatus.finishgame = 0;
    return sent;
}

bool GameLobby::Serves(const std::string& gamename) const {
    return GameInputs::GameName(gamename) && gamename == ctx_.config.gameName;
}

HttpReply GameLobby::Make(const Request& request) const {
    const auto sent = ReadUntrusted<GameState>(request.form.Text("data"));
    // The empty list is refused here because the next line reads seat 0, before NewGame has
    // checked the seat count.
    if (!sent || sent->players.playerslist.empty()) return CodeReply(codes::kRefused);
    const NetDataLogin& login = sent->players.playerslist[0].netdatalogin;
    const auto maker = ctx_.identity.Prove(login.netindex, login.regtoken, login.gametoken);
    if (!maker) return CodeReply(codes::kNotAllowed);
    const std::string gamename = request.form.Text("gamename");
    if (!GameInputs::NewGame(*sent) || !Serves(gamename)) return CodeReply(codes::kRefused);
    const long long now = ctx_.clock.Now();
    // Set inside the transaction, before its outcome is known, so `made` has to be checked along
    // with it.
    std::optional<long long> id;
    const bool made = ctx_.db.Transaction([&](DbSession& db) {
        const auto state = NewGameState(db, *sent, *maker);
        // The maker leaves other games before Insert, so the new game is not among those left.
        // Sharing one transaction ties the two changes together.
        if (!state || !SeatChanges::LeaveAllGames(db, *maker, now)) return false;
        id = GameRows::Insert(db, gamename, *state, *maker, now);
        return id.has_value();
    });
    if (!made || !id) return CodeReply(codes::kRefused);
    ctx_.log.Write("game " + std::to_string(*id) + " made with " +
                   std::to_string(sent->players.Count()) + " seats");
    DataConnect reply;
    reply.dataconnect = std::to_string(*id);
    return RecordReply(reply, "made");
}

HttpReply GameLobby::Join(const Request& request) const {
    const auto sent = ReadUntrusted<Player>(request.form.Text("data"));
    if (!sent) return CodeReply(codes::kRefused);
    const NetDataLogin& login = sent->netdatalogin;
    const auto joiner = ctx_.identity.Prove(login.netindex, login.regtoken, login.gametoken);
    if (!joiner) return CodeReply(codes::kNotAllowed);
    // From here on a refusal is a JoinReply; the earlier ones, for unreadable data or an unproven
    // login, are plain code replies.
    const auto id = GameInputs::GameId(request.form.Text("game_id"));
    if (!id) return JoinReply(codes::kJoinRefused, 0);
    const long long now = ctx_.clock.Now();
    std::optional<int> seat;
    const bool joined = ctx_.db.Transaction([&](DbSession& db) {
        seat = SeatChanges::Join(db, *id, *joiner, now);
        return seat.has_value();
    });
    if (!joined || !seat) return JoinReply(codes::kJoinRefused, 0);
    return JoinReply(codes::kJoined, *seat);
}

std::optional<NetGame> GameLobby::LobbyEntry(long long id, long long created, long long makerPoll,
                                             StateText state, long long now) const {
    // The maker's last poll keeps a waiting game alive. The limit itself counts as expired: with a
    // setting of 60, a poll 60 seconds ago ends the game.
    if (now - makerPoll >= ctx_.config.waitingExpirySeconds) {
        const PollLimits limits{ctx_.config.leftAfterSeconds, ctx_.config.waitingExpirySeconds};
        ctx_.db.Transaction(
            [&](DbSession& db) { return SeatChanges::LeaveStaleSeats(db, id, now, limits); });
        ctx_.log.Write("game " + std::to_string(id) + " expired");
        return std::nullopt;
    }
    auto read = state.Read();
    if (!read) return std::nullopt;
    NetGame game;
    game.players = std::move(read->players);
    game.gameSettings = read->gameSettings;
    game.gameTurn = std::move(read->gameTurn);
    // In a lobby entry this field carries the game's id, not a player's.
    game.gameTurn.netindex = std::to_string(id);
    // The game's age in seconds: created at 1000 and listed at 1090 gives 90. A creation time
    // ahead of `now` gives 0, and the upper bound keeps the value within int.
    game.gameTurn.timestreamsecond =
        static_cast<int>(std::clamp<long long>(now - created, 0, 1 << 30));
    return game;
}

HttpReply GameLobby::List(const Request& request) const {
    if (!ctx_.identity.Prove(request.form.Text("netindex"), request.form.Text("regtoken"), "")) {
        return CodeReply(codes::kNotAllowed);
    }
    const auto variant = GameInputs::Variant(request.form.Text("indexfield"));
    const std::string gamename = request.form.Text("gamename");
    // Another game's name is refused rather than answered with an empty lobby, which would look
    // like a quiet server to a client set up for the wrong one.
    if (!variant || !Serves(gamename)) return CodeReply(codes::kRefused);
    // The limit counts rows before LobbyEntry drops expired or unreadable ones, so the reply can
    // hold fewer games than are waiting.
    auto games = GameRows::Waiting(ctx_.db, gamename, *variant, kLobbyLimit);
    if (!games) return CodeReply(codes::kRefused);
    const long long now = ctx_.clock.Now();
    NetGameLobby lobby;
    lobby.indexfield = {*variant};
    lobby.netgameslist.clear();
    for (WaitingGameRow& game : *games) {
        // A row without a creation time is listed with age 0. The state is moved out, so the row
        // must not be read again afterwards.
        auto entry = LobbyEntry(game.id, game.created.value_or(now), game.makerPoll,
                                std::move(game.state), now);
        if (entry) lobby.netgameslist.push_back(std::move(*entry));
    }
    return RecordReply(lobby, "lobby");
}

}  // namespace torva::server
