// The online-game requests driven through the server's router on real databases: making, joining,
// the lobby, the table poll, steps, leaving, chat, bad input, and racing servers on one database.
#include <atomic>
#include <cstdio>
#include <optional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/NetRecords.h"
#include "engine/Json.h"
#include "server/services/GameService.h"
#include "server/services/Router.h"
#include "server/services/SeatChanges.h"
#include "server/services/ServerClock.h"
#include "server/services/ServerConfig.h"
#include "server/services/ServerContext.h"
#include "server/services/ServerLog.h"
#include "server/storage/Database.h"
#include "server/storage/GameRows.h"
#include "server/storage/PostgresDatabase.h"
#include "server/storage/SqliteDatabase.h"
#include "server/storage/StateText.h"
#include "tests/server/support/HandlerHarness.h"
#include "tests/server/support/LegalMove.h"
#include "tests/server/support/TestDatabases.h"
#include "tests/server/support/TestPlayers.h"
#include "tests/support/EnumStateSample.h"

namespace torva::server {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

constexpr const char* kCode = "test-access-code";
constexpr const char* kGameName = "torva";

std::string Path(const char* file) {
    return std::string(kGameDirectory) + "/" + file;
}

// One server process: its context, service and router over one Database.
struct ServerUnderTest {
    ServerConfig config;
    ServerLog log{false, 100};
    ServerContext context;
    GameService service;
    Router router{kCode};

    ServerUnderTest(Database& db, ServerClock& clock)
        : context(db, MakeConfig(config), log, clock), service(context) {
        service.Register(router);
    }
    // Fills in the access code inside the initializer list, because the context is given the
    // config there, before the constructor body runs.
    static const ServerConfig& MakeConfig(ServerConfig& config) {
        config.accessCode = kCode;
        return config;
    }

    // Hands the request directly to the router, with no socket between. The access code is put in
    // front of the given fields, so a test that expects a refusal gets it for its own fields and
    // not for a missing code. Being const, it can be called from the racing threads below.
    HttpReply Post(const std::string& path, const Fields& fields) const {
        HttpRequest request;
        request.method = "POST";
        request.path = path;
        request.query = "timestamp=1";
        request.contentType = "application/x-www-form-urlencoded";
        Fields form = {{"secret_code", kCode}};
        form.insert(form.end(), fields.begin(), fields.end());
        request.body = HandlerHarness::Encode(form);
        return router.Handle(request);
    }
};

class GameServiceTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        // Skips and fatal failures in the base SetUp end only that function; without this check
        // the lines below would go on to use the database.
        if (IsSkipped() || HasFatalFailure()) return;
        clock_.Stop();  // seconds counted in replies must not depend on the wall clock
        server_.emplace(db(), clock_);
        // The order fixes the numbers used by P: 0 is Anna, 1 Boris, 2 Vera, 3 Gleb. In the tests
        // with three seats Gleb is the outsider who reads the lobby or is turned away.
        for (const char* name : {"Anna", "Boris", "Vera", "Gleb"})
            players_.push_back(AddTestPlayer(db(), name, 2));
    }

    const ServerUnderTest& server() { return *server_; }
    const TestPlayer& P(int i) { return players_[static_cast<std::size_t>(i)]; }
    HttpReply Post(const char* file, const Fields& fields) {
        return server_->Post(Path(file), fields);
    }

    // The state a client sends to make a game of `seats` seats; the names are the client's own.
    GameState NewState(int seats, int maker = 0) {
        // The number of seats appears in several places that must agree: the setting counts from
        // two (3 seats give 1), and the players, hands, tricks and turn entries get one element
        // per seat. Seat 0 alone carries an account, while "none" marks a free seat. The made-up
        // name lets a later check for "Anna" prove that the server uses the account's own name.
        GameState state;
        state.gameSettings.indexmaxplayers = seats - 2;
        state.gameSettings.indextimerstarted = 2;
        for (int seat = 0; seat < seats; ++seat) {
            Player& player = state.players.AddNew();
            player.dataplayer.playerindex = seat;
            player.dataplayer.playertype = PlayerType::Online;
            player.dataplayer.playername = "...";
            player.netdatalogin.netindex = "none";
            state.cardsonfield.cardshandlist.emplace_back();
            state.cardsonfield.cardstricklist.emplace_back();
            state.gameTurn.turnPlayers.emplace_back();
        }
        state.cardsonfield.fieldlist.emplace_back();
        Player& first = state.players.playerslist[0];
        first.dataplayer.playername = "ClientSaysKing";
        first.netdatalogin.netindex = P(maker).netindexText;
        first.netdatalogin.regtoken = P(maker).regtoken;
        first.netdatalogin.gametoken = P(maker).gametoken;
        return state;
    }

    HttpReply MakeRaw(const std::string& data, const std::string& gamename = kGameName) {
        return Post("gamemake.php", {{"gamename", gamename}, {"data", data}});
    }
    // Makes a game and returns its id.
    std::string Make(const GameState& state) {
        // Success is a record whose dataconnect is the new game's id. A bare error code is not
        // such a record, so it fails the check and leaves an empty id.
        const HttpReply reply = MakeRaw(json::Write(state));
        const auto connect = json::Read<DataConnect>(reply.body);
        EXPECT_TRUE(connect.has_value()) << reply.body;
        return connect ? connect->dataconnect : std::string();
    }
    std::string MakeGame(int seats, int maker = 0) { return Make(NewState(seats, maker)); }

    DataConnect Join(const std::string& game, int who) {
        Player player;
        player.dataplayer.playername = "ClientSaysQueen";
        player.netdatalogin.netindex = P(who).netindexText;
        player.netdatalogin.regtoken = P(who).regtoken;
        player.netdatalogin.gametoken = P(who).gametoken;
        const HttpReply reply =
            Post("gamejoin.php", {{"data", json::Write(player)}, {"game_id", game}});
        // A reply that is no record is turned into one with index -1 and the raw body in its text,
        // so comparisons with "700" or "701" fail and nothing has to be dereferenced.
        return json::Read<DataConnect>(reply.body)
            .value_or(DataConnect{"", "no record: " + reply.body, -1});
    }

    HttpReply TableRaw(const std::string& game, int who) {
        // A poll is proved by the regtoken, whereas steps, closing and chat below send the
        // gametoken.
        return Post("gametable.php", {{"game_id", game},
                                      {"turnscount", "0"},
                                      {"regtoken", P(who).regtoken},
                                      {"netindex", P(who).netindexText}});
    }
    // Polling is not a plain read. It counts as a sign of life for the player, makes the referee's
    // due steps, marks silent seats as left and hands over waiting chat, so an extra call in a
    // test can change what later calls show. A bare error code gives no value.
    std::optional<GameState> Table(const std::string& game, int who) {
        const HttpReply reply = TableRaw(game, who);
        return json::Read<GameState>(reply.body);
    }

    NetGameLobby Lobby(int who, const std::string& variant = "0",
                       const std::string& gamename = kGameName) {
        const HttpReply reply = Post("gamelist.php", {{"gamename", gamename},
                                                      {"regtoken", P(who).regtoken},
                                                      {"netindex", P(who).netindexText},
                                                      {"lang", "0"},
                                                      {"indexfield", variant},
                                                      {"ver", "1"}});
        auto lobby = json::Read<NetGameLobby>(reply.body);
        // A refused request fails here, so the empty lobby returned after it cannot satisfy a test
        // that expects an empty list.
        EXPECT_TRUE(lobby.has_value()) << reply.body;
        return lobby.value_or(NetGameLobby{});
    }

    HttpReply StepRaw(const std::string& data, int who, const std::string& gametoken = "") {
        NetDataLogin login;
        login.netindex = P(who).netindexText;
        // An empty gametoken stands for the player's own, which also means that this helper cannot
        // send an empty one.
        login.gametoken = gametoken.empty() ? P(who).gametoken : gametoken;
        return Post("gameturn.php", {{"data", data}, {"turnnetdatalogin", json::Write(login)}});
    }
    HttpReply Step(const GameState& state, int who) { return StepRaw(json::Write(state), who); }

    HttpReply Close(const std::string& game, int who, const char* file = "gameclose.php") {
        return Post(file, {{"netindex", P(who).netindexText},
                           {"game_id", game},
                           {"gametoken", P(who).gametoken}});
    }
    HttpReply SignOut(const std::string& game, int who) {
        return server_->Post(std::string(kLoginDirectory) + "/loginclose.php",
                             {{"netindex", P(who).netindexText},
                              {"game_id", game},
                              {"gametoken", P(who).gametoken}});
    }
    HttpReply Chat(const std::string& game, int who, const std::string& text) {
        return Post("gamemessage.php", {{"message", text},
                                        {"tonetindex", "none"},
                                        {"fromindex", P(who).netindexText},
                                        {"game_id", game},
                                        {"gametoken", P(who).gametoken}});
    }

    // A running game of `seats` seats, everyone seated in order.
    std::string RunningGame(int seats) {
        // Players take seats 0, 1, 2 in their own order, so a seat number is also a player number,
        // which Who relies on. The last join starts the game.
        const std::string game = MakeGame(seats);
        for (int who = 1; who < seats; ++who) EXPECT_EQ(Join(game, who).dataconnect, "700");
        return game;
    }

    // The game polled (the referee's due steps made) until it is a player's turn; that player's
    // legal move as its client sends it.
    LegalMove TurnOf(const std::string& game) {
        // The move is looked up in the database first. If no player is to act, one second passes
        // and Anna's poll makes whatever has fallen due. Ten rounds limit the wait to ten seconds;
        // the other seats do not poll meanwhile, and a seat that stays silent too long is marked
        // left.
        for (int second = 0; second < 10; ++second) {
            if (auto move = LegalMoves::Of(db(), std::stoll(game))) return *move;
            clock_.Advance(1);
            Table(game, 0);
        }
        ADD_FAILURE() << "no player's turn came";
        return LegalMove{};
    }
    // The netindex of the test player in `seat` (players sit in order in RunningGame).
    static int Who(int seat) { return seat; }

    // Everything stored about games, to show that a refused request changed nothing.
    std::string Snapshot() {
        // The fixed order of rows makes two snapshots comparable as text. NULL is written out so
        // that it differs from an empty string. Changes outside the listed columns go unnoticed.
        std::string text;
        for (const char* sql : {"SELECT id, status, step, version, state FROM games ORDER BY id",
                                "SELECT game_id, seat, netindex, left_game, chat_seen FROM seats "
                                "ORDER BY game_id, seat",
                                "SELECT id, text FROM chat ORDER BY id"}) {
            const SqlResult rows = db().Exec(sql);
            EXPECT_TRUE(rows.ok) << rows.error;
            for (const SqlRow& row : rows.rows) {
                for (const auto& column : row) text += column.value_or("NULL") + "|";
                text += "\n";
            }
        }
        return text;
    }

    ServerClock clock_;
    std::optional<ServerUnderTest> server_;
    std::vector<TestPlayer> players_;
};

TEST_P(GameServiceTest, MadeGameIsListedJoinedAndBegins) {
    const std::string game = MakeGame(3);
    ASSERT_FALSE(game.empty());
    // The clock is stopped, so the lobby must count exactly these 5 seconds since the game was
    // made.
    clock_.Advance(5);
    const NetGameLobby lobby = Lobby(3);
    ASSERT_EQ(lobby.netgameslist.size(), 1u);
    EXPECT_EQ(lobby.indexfield, std::vector<int>{0});
    const NetGame& listed = lobby.netgameslist[0];
    EXPECT_EQ(listed.gameTurn.netindex, game);
    EXPECT_EQ(listed.gameTurn.timestreamsecond, 5);
    ASSERT_EQ(listed.players.Count(), 3);
    EXPECT_EQ(listed.players.playerslist[0].dataplayer.playername, "Anna");
    EXPECT_EQ(listed.players.playerslist[0].netdatalogin.regtoken, "");
    EXPECT_EQ(listed.players.playerslist[0].netdatalogin.gametoken, "");
    EXPECT_EQ(listed.players.playerslist[1].netdatalogin.netindex, "none");
    EXPECT_TRUE(Lobby(3, "1").netgameslist.empty());
    // Another game's name is refused rather than answered with an empty lobby.
    EXPECT_EQ(Post("gamelist.php", {{"gamename", "otherGame"},
                                    {"regtoken", P(3).regtoken},
                                    {"netindex", P(3).netindexText},
                                    {"lang", "0"},
                                    {"indexfield", "0"},
                                    {"ver", "1"}})
                  .body,
              "1003");

    const DataConnect first = Join(game, 1);
    EXPECT_EQ(first.dataconnect, "700");
    EXPECT_EQ(first.index, 1);
    // One seat is still free, so a poll does not start the game: the index stays 0 until the
    // second join fills the table, after which the next poll shows 2.
    EXPECT_EQ(Table(game, 0)->gameTurn.gameturnindex, 0);
    const DataConnect second = Join(game, 2);
    EXPECT_EQ(second.dataconnect, "700");
    EXPECT_EQ(second.index, 2);

    // The last seat taken makes the first stage due at once: the first poll shows it made.
    const auto state = Table(game, 2);
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->gameTurn.gameturnindex, 2);
    EXPECT_EQ(state->gameTurn.gameturnevent, GameTurnEvent::preparecards);
    EXPECT_TRUE(Lobby(3).netgameslist.empty());
    EXPECT_EQ(Join(game, 3).dataconnect, "701");
}

TEST_P(GameServiceTest, TableShowsTheServersPlayersWithoutTokens) {
    const std::string game = RunningGame(3);
    // At a player's turn nothing else falls due: the seconds count from the step that opened it.
    TurnOf(game);
    // TurnOf returns without moving the clock after the poll that opened the turn, so the reply
    // must show exactly 7 seconds.
    clock_.Advance(7);
    const HttpReply reply = TableRaw(game, 1);
    const auto state = json::Read<GameState>(reply.body);
    ASSERT_TRUE(state.has_value()) << reply.body;
    EXPECT_EQ(state->gameTurn.netindex, game);
    EXPECT_EQ(state->gameTurn.timestreamsecond, 7);
    const char* names[] = {"Anna", "Boris", "Vera"};
    for (int seat = 0; seat < 3; ++seat) {
        const Player& player = state->players.playerslist[static_cast<std::size_t>(seat)];
        EXPECT_EQ(player.dataplayer.playername, names[seat]);
        EXPECT_EQ(player.dataplayer.playerindex, seat);
        EXPECT_EQ(player.netdatalogin.netindex, P(seat).netindexText);
        EXPECT_EQ(player.netdatalogin.status, PlayerNetStatus::ingame);
        EXPECT_EQ(player.netparameters.activation, 2);
    }
    // The whole body is searched, not just the token fields, so a token that slipped into another
    // place would be found too. The list includes tokens of the asking player, who does not get
    // his own back either.
    for (const std::string& secret :
         {P(0).regtoken, P(0).gametoken, P(1).regtoken, P(2).gametoken}) {
        EXPECT_EQ(reply.body.find(secret), std::string::npos);
    }
    // Three refusals are told apart: 1003 for a proved player without a seat in the game, 1001 for
    // a game that is not there, and 1002 for a token that does not belong to the given netindex.
    EXPECT_EQ(TableRaw(game, 3).body, "1003");
    EXPECT_EQ(TableRaw("999999", 1).body, "1001");
    const HttpReply forged = Post("gametable.php", {{"game_id", game},
                                                    {"turnscount", "0"},
                                                    {"regtoken", P(0).regtoken},
                                                    {"netindex", P(1).netindexText}});
    EXPECT_EQ(forged.body, "1002");
}

// The poll proves its sender from the same read that finds the game; the sender is still judged
// first, whether or not the game is there.
TEST_P(GameServiceTest, TableProvesTheSenderWhateverTheGame) {
    const std::string game = RunningGame(3);
    const std::string wrong(64, '0');
    struct Case {
        std::string id;
        std::string netindex;
        std::string regtoken;
        std::string reply;
    };
    // The last four rows try an absent game and an id that is no number, first with a wrong token
    // and then with the right one. The answer changes from 1002 to 1001, which shows the order of
    // the two checks.
    const std::vector<Case> cases = {
        {game, P(1).netindexText, wrong, "1002"},
        {game, P(1).netindexText, "", "1002"},
        {game, P(1).netindexText, P(1).gametoken, "1002"},  // the poll takes the account token only
        {game, "987654321", P(1).regtoken, "1002"},
        {game, "abc", P(1).regtoken, "1002"},
        {game, P(3).netindexText, P(3).regtoken, "1003"},
        {"999999", P(1).netindexText, wrong, "1002"},
        {"999999", P(1).netindexText, P(1).regtoken, "1001"},
        {"abc", P(1).netindexText, wrong, "1002"},
        {"abc", P(1).netindexText, P(1).regtoken, "1001"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const HttpReply reply = Post("gametable.php", {{"game_id", c.id},
                                                       {"turnscount", "0"},
                                                       {"regtoken", c.regtoken},
                                                       {"netindex", c.netindex}});
        EXPECT_EQ(reply.body, c.reply) << "case " << i;
    }
    EXPECT_TRUE(Table(game, 1).has_value());
}

TEST_P(GameServiceTest, StepIsAcceptedOnceAtItsIndex) {
    const std::string game = RunningGame(2);
    // Two states come with the move: sent is what the client posts, and full holds the outcome
    // that the stored game is compared with afterwards.
    const LegalMove move = TurnOf(game);
    const int mover = Who(move.seat);
    GameState step = move.sent;
    // The players' identities are the server's: a client's names for them change nothing.
    step.players.playerslist[1].dataplayer.playername = "Impostor";
    step.players.playerslist[1].netdatalogin.netindex = P(3).netindexText;
    clock_.Advance(1);
    const HttpReply reply = Step(step, mover);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.code, "state");

    auto after = Table(game, 1 - mover);
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->gameTurn.gameturnindex, move.sent.gameTurn.gameturnindex + 1);
    EXPECT_EQ(after->gameTurn.playerturnindex, move.full.gameTurn.playerturnindex);
    // The clock moved one second before the step was posted, so 0 here means that the count
    // restarts with the accepted step.
    EXPECT_EQ(after->gameTurn.timestreamsecond, 0);
    EXPECT_EQ(after->players.playerslist[1].dataplayer.playername, "Boris");
    EXPECT_EQ(after->players.playerslist[1].netdatalogin.netindex, P(1).netindexText);

    // The stored index is now one past the index in the posted state. That makes the same text
    // stale for both seats, and the snapshots show that the refusals stored nothing.
    const std::string before = Snapshot();
    EXPECT_EQ(Step(step, mover).body, "1003");      // the same step again
    EXPECT_EQ(Step(step, 1 - mover).body, "1003");  // stale index from the other seat
    EXPECT_EQ(Snapshot(), before);
}

TEST_P(GameServiceTest, RefusedStepsChangeNothing) {
    const std::string game = RunningGame(2);
    // The bad variants below are copies of a state the server itself has just served, each changed
    // in one respect, so the refusal can be put down to that change.
    GameState step = *Table(game, 0);
    GameState moreSeats = step;
    moreSeats.players.AddNew();
    GameState otherVariant = step;
    otherVariant.gameSettings.indexgamename = GameName::Krevel;
    GameState lostCard = step;
    // The deck gets one card more than the game holds, so the cards no longer add up.
    lostCard.cardsonfield.deck.cardslist.push_back(Card{51, 0, 0, 0});
    const std::string before = Snapshot();
    struct Case {
        const char* what;
        std::string data;
        int who;
        std::string gametoken;
        const char* code;
    } cases[] = {
        {"not seated", json::Write(step), 3, "", "1003"},
        {"wrong token", json::Write(step), 0, P(1).gametoken, "1002"},
        {"not a state", "{\"players\": 5}", 0, "", "1003"},
        {"not json", "<html>", 0, "", "1003"},
        {"deep json", std::string(5000, '[') + std::string(5000, ']'), 0, "", "1003"},
        {"seat added", json::Write(moreSeats), 0, "", "1003"},
        {"variant changed", json::Write(otherVariant), 0, "", "1003"},
        {"cards broken", json::Write(lostCard), 0, "", "1003"},
    };
    // The snapshot is compared after each case and not once at the end, so a failure names the
    // request that changed something. An empty gametoken in a case means the sender's own.
    for (const Case& c : cases) {
        EXPECT_EQ(StepRaw(c.data, c.who, c.gametoken).body, c.code) << c.what;
        EXPECT_EQ(Snapshot(), before) << c.what;
    }
    EXPECT_EQ(Close(game, 1).status, 200);
    step.players.playerslist[0].datagamescore.score = 3;
    // Closing the game changed Boris's seat, so the earlier snapshot no longer applies and a new
    // one is needed.
    const std::string afterClose = Snapshot();
    EXPECT_EQ(Step(step, 1).body, "1003");  // a player who left
    EXPECT_EQ(Snapshot(), afterClose);
}

// A step reads the game before its transaction and waits for its group there: a change of the
// game committed meanwhile (a seat's player, here) must be in what the step stores.
TEST_P(GameServiceTest, AStepKeepsAChangeCommittedWhileItWaitedForItsCommit) {
    auto* sqlite = dynamic_cast<SqliteDatabase*>(&db());
    auto* postgres = dynamic_cast<PostgresDatabase*>(&db());
    ASSERT_TRUE(sqlite != nullptr || postgres != nullptr);
    // The count of waiting transactions is asked of the concrete back ends, hence the two casts
    // above, of which one succeeds.
    const auto queued = [&] {
        return sqlite != nullptr ? sqlite->QueuedTransactions() : postgres->QueuedTransactions();
    };
    const std::string game = RunningGame(2);
    const long long id = std::stoll(game);
    const LegalMove move = TurnOf(game);
    std::atomic<bool> changing = false;
    // The thread opens a grouped transaction, raises the flag and then holds the group until
    // another transaction is queued behind it. That one is the step posted by the main thread,
    // which has by then read the game with the old name. The rename commits first and the step
    // runs after it. The move must be one that gets as far as queueing, because the inner wait
    // ends on nothing else.
    std::thread change([&] {
        EXPECT_TRUE(db().GroupedTransaction([&](DbSession& session) {
            changing = true;
            while (queued() < 1) std::this_thread::yield();
            const auto row = GameRows::Lock(session, id);
            auto state = row ? row->state.Read() : std::nullopt;
            if (!state) return false;
            state->players.playerslist[1].dataplayer.playername = "Borya";
            // The due time that was read is stored again, so the name is the one thing this
            // transaction changes in the game's course.
            return GameRows::Store(session, id, *state, game_status::kRunning, std::nullopt,
                                   row->nextDue);
        }));
    });
    while (!changing) std::this_thread::yield();
    EXPECT_EQ(Step(move.sent, Who(move.seat)).status, 200);
    change.join();

    const auto after = Table(game, 1);
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->gameTurn.gameturnindex, move.sent.gameTurn.gameturnindex + 1);
    EXPECT_EQ(after->gameTurn.playerturnindex, move.full.gameTurn.playerturnindex);
    // A step that stored the state from its early read would have put "Boris" back here.
    EXPECT_EQ(after->players.playerslist[1].dataplayer.playername, "Borya");
}

// The game's end is the server's: with one seat left in it, the next poll ends it.
TEST_P(GameServiceTest, FinishingStepKeepsTheFinalStateForTheSeated) {
    const std::string game = RunningGame(2);
    const LegalMove move = TurnOf(game);
    // With two seats, the one that is not the mover's is 1 minus it. After this close a single
    // player remains.
    ASSERT_EQ(Close(game, 1 - Who(move.seat)).status, 200);
    clock_.Advance(1);
    const auto final = Table(game, Who(move.seat));
    ASSERT_TRUE(final.has_value());
    EXPECT_EQ(final->gameTurn.gameFinishStatus.finishgame, 2);
    // The ending is a step of its own and moves the index by one, so the move prepared before it
    // is stale and refused with 1003.
    EXPECT_EQ(final->gameTurn.gameturnindex, move.sent.gameTurn.gameturnindex + 1);
    EXPECT_EQ(Step(move.sent, Who(move.seat)).body, "1003");
    EXPECT_TRUE(Table(game, Who(move.seat)).has_value()) << "the final state is still served";
}

TEST_P(GameServiceTest, JoinRefusals) {
    const std::string full = RunningGame(2);
    const std::string waiting = MakeGame(2, 1);
    // The lambda is called on the spot and keeps the changed state local. The snapshot follows
    // after all three games are made, since making a game also takes its maker out of an earlier
    // one.
    const std::string friendsOnly = [&] {
        GameState state = NewState(3);
        state.gameSettings.onlyfriends = true;
        return Make(state);
    }();
    const std::string before = Snapshot();
    // Joining answers 701 alike for a game that cannot be entered, an absent one and a text that
    // is no id; the last number has 23 digits and does not fit 64 bits. Polling, closing and chat
    // answer 1001 for such ids instead.
    for (const std::string& id :
         {full, std::string("123456"), friendsOnly, std::string("1 OR 1=1"), std::string("-1"),
          std::string("abc"), std::string("99999999999999999999999")}) {
        EXPECT_EQ(Join(id, 2).dataconnect, "701") << id;
    }
    EXPECT_EQ(Snapshot(), before);
    Player forged;
    forged.netdatalogin.netindex = P(2).netindexText;
    forged.netdatalogin.regtoken = P(3).regtoken;
    EXPECT_EQ(Post("gamejoin.php", {{"data", json::Write(forged)}, {"game_id", waiting}}).body,
              "1002");
    EXPECT_EQ(Post("gamejoin.php", {{"data", "[1,2"}, {"game_id", waiting}}).body, "1003");
    EXPECT_EQ(Snapshot(), before);

    // Friends: each asked the other.
    for (const auto& [from, to] :
         {std::pair{P(0).netindex, P(2).netindex}, std::pair{P(2).netindex, P(0).netindex}}) {
        ASSERT_TRUE(db().Exec("INSERT INTO friend_requests (from_netindex, to_netindex, created) "
                              "VALUES ($1, $2, 0)",
                              {from, to})
                        .ok);
    }
    EXPECT_EQ(Join(friendsOnly, 2).dataconnect, "700");
}

TEST_P(GameServiceTest, MakeRefusesBadStatesAndSenders) {
    const std::string before = Snapshot();
    // NewState gives an acceptable state, and each variant spoils one thing: a fifth seat, three
    // seats where the setting of 0 means two, a variant number or a timer index outside the
    // accepted ones, or the wrong token.
    GameState tooMany = NewState(4);
    tooMany.players.AddNew();
    GameState mismatch = NewState(3);
    mismatch.gameSettings.indexmaxplayers = 0;
    GameState variant = NewState(2);
    variant.gameSettings.indexgamename = static_cast<GameName>(2);
    GameState timer = NewState(2);
    timer.gameSettings.indextimerstarted = 10;
    GameState forged = NewState(2);
    forged.players.playerslist[0].netdatalogin.gametoken = P(1).gametoken;
    // With the regtoken gone, Boris's gametoken is all that is left to prove Anna as the maker, so
    // the server cannot fall back on a valid one.
    forged.players.playerslist[0].netdatalogin.regtoken.clear();
    struct Case {
        const char* what;
        std::string data;
        std::string gamename;
        const char* code;
    } cases[] = {
        {"five seats", json::Write(tooMany), kGameName, "1003"},
        {"seats not as set", json::Write(mismatch), kGameName, "1003"},
        {"unknown variant", json::Write(variant), kGameName, "1003"},
        {"timer out of table", json::Write(timer), kGameName, "1003"},
        {"another's token", json::Write(forged), kGameName, "1002"},
        {"not a state", "null", kGameName, "1003"},
        {"no game name", json::Write(NewState(2)), "", "1003"},
        {"another game's name", json::Write(NewState(2)), "otherGame", "1003"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MakeRaw(c.data, c.gamename).body, c.code) << c.what;
        EXPECT_EQ(Snapshot(), before) << c.what;
    }
}

TEST_P(GameServiceTest, ClosingAWaitingGame) {
    const std::string game = MakeGame(3);
    ASSERT_EQ(Join(game, 1).dataconnect, "700");
    EXPECT_EQ(Close(game, 1).status, 200);
    const NetGameLobby lobby = Lobby(3);
    ASSERT_EQ(lobby.netgameslist.size(), 1u);
    // In a waiting game a leaver's seat becomes free again, and his next poll finds him not
    // seated. Seats 1 and 2 are both free now, and Vera gets the lower one, index 1.
    EXPECT_EQ(lobby.netgameslist[0].players.playerslist[1].netdatalogin.netindex, "none");
    EXPECT_EQ(TableRaw(game, 1).body, "1003");
    const DataConnect again = Join(game, 2);
    EXPECT_EQ(again.dataconnect, "700");
    EXPECT_EQ(again.index, 1);

    // Unlike a guest's leaving, the maker's ends the waiting game for everyone: Vera still sits in
    // it, yet her poll and her close both find no game.
    EXPECT_EQ(Close(game, 0).status, 200);
    EXPECT_TRUE(Lobby(3).netgameslist.empty());
    EXPECT_EQ(TableRaw(game, 2).body, "1001");
    EXPECT_EQ(Close(game, 2).body, "1001");
}

TEST_P(GameServiceTest, LeavingARunningGameShowsTheSeatLeftToEveryone) {
    const std::string game = RunningGame(3);
    EXPECT_EQ(SignOut(game, 2).status, 200);
    // Once a game runs, the seat is kept and marked instead of being freed. The loop includes
    // player 2, who has left but may still read the table; closing a second time is what he is
    // refused.
    for (int who = 0; who < 3; ++who) {
        const auto state = Table(game, who);
        ASSERT_TRUE(state.has_value()) << who;
        EXPECT_EQ(state->players.playerslist[2].netdatalogin.status, PlayerNetStatus::leftgame)
            << who;
        EXPECT_EQ(state->players.playerslist[0].netdatalogin.status, PlayerNetStatus::ingame)
            << who;
    }
    EXPECT_EQ(Close(game, 2).body, "1003");  // left already
    EXPECT_EQ(Close(game, 0).status, 200);
    EXPECT_EQ(Close(game, 1).status, 200);
    EXPECT_EQ(TableRaw(game, 0).body, "1001");  // nobody left in it: it has ended
}

TEST_P(GameServiceTest, MakingOrJoiningLeavesTheOtherGame) {
    const std::string first = RunningGame(2);
    const std::string second = MakeGame(2, 2);
    // Boris still sits in the first game. Joining Vera's game marks his seat there as left, which
    // Anna's poll then shows.
    EXPECT_EQ(Join(second, 1).dataconnect, "700");
    EXPECT_EQ(Table(first, 0)->players.playerslist[1].netdatalogin.status,
              PlayerNetStatus::leftgame);
    const std::string third = MakeGame(2, 0);  // Anna was alone in the first game: it ends
    EXPECT_EQ(TableRaw(first, 0).body, "1001");
    // Called directly, without a request: Anna is the maker of the waiting third game, so taking
    // her out of her games ends it.
    ASSERT_TRUE(LeaveAllGames(db(), P(0).netindex, clock_.Now()));
    EXPECT_EQ(TableRaw(third, 0).body, "1001");
}

TEST_P(GameServiceTest, StoppedPollsMarkASeatLeft) {
    const std::string game = RunningGame(3);
    // At 10 seconds Anna and Boris poll and Vera does not. At 15 seconds Anna's poll finds Vera
    // silent for 15 seconds and Boris for 5, so only Vera's seat is marked.
    clock_.Advance(10);
    ASSERT_TRUE(Table(game, 0).has_value());
    ASSERT_TRUE(Table(game, 1).has_value());
    clock_.Advance(5);  // Vera's last poll was 15 s ago
    const auto state = Table(game, 0);
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->players.playerslist[2].netdatalogin.status, PlayerNetStatus::leftgame);
    EXPECT_EQ(state->players.playerslist[1].netdatalogin.status, PlayerNetStatus::ingame);
    // The seat's row is read as well, to show that the mark is stored and not just worked out for
    // the reply.
    const SqlResult seat =
        db().Exec("SELECT left_game FROM seats WHERE netindex = $1", {P(2).netindex});
    EXPECT_EQ(seat.Int(0, 0), 1);

    clock_.Advance(10);
    ASSERT_TRUE(Table(game, 0).has_value());
    clock_.Advance(10);  // Boris is too late as well, found by his own poll
    const auto late = Table(game, 1);
    ASSERT_TRUE(late.has_value());
    // A late poll is still answered with the state, but it does not win the seat back.
    EXPECT_EQ(late->players.playerslist[1].netdatalogin.status, PlayerNetStatus::leftgame);
}

TEST_P(GameServiceTest, WaitingGameExpiresWhenItsMakerStopsPolling) {
    const std::string game = MakeGame(2);
    clock_.Advance(30);
    ASSERT_TRUE(Table(game, 0).has_value());
    clock_.Advance(30);
    EXPECT_EQ(Lobby(3).netgameslist.size(), 1u);  // polled 30 s ago: still waiting
    // The configured expiry is added to the 30 seconds already passed since Anna's poll, so the
    // silence exceeds the limit whatever its setting. The lobby request of another player is
    // enough to make the game disappear.
    clock_.Advance(server().config.waitingExpirySeconds);
    EXPECT_TRUE(Lobby(3).netgameslist.empty());
    EXPECT_EQ(TableRaw(game, 0).body, "1001");
    EXPECT_EQ(Join(game, 1).dataconnect, "701");
}

TEST_P(GameServiceTest, ChatIsDeliveredOnceToEverySeat) {
    const std::string game = MakeGame(3);
    ASSERT_EQ(Join(game, 1).dataconnect, "700");
    // Quotes, SQL and Cyrillic letters in one line must come through the form, the database and
    // the JSON unchanged, and the chat table must still be there afterwards.
    const std::string text = "It's \"x\"'); DROP TABLE chat; -- Привет, мир";
    ASSERT_EQ(Chat(game, 0, text).status, 200);
    ASSERT_EQ(Join(game, 2).dataconnect, "700");  // sat down after the line
    // The first poll of each seat brings the line, the sender's own included, and the second
    // brings an empty text. Vera took her seat later and gets nothing. The row itself stays in the
    // table after delivery.
    for (int who = 0; who < 2; ++who) {
        const GameMessage first = Table(game, who)->gameTurn.gameMessage;
        EXPECT_EQ(first.text, text) << who;
        EXPECT_EQ(first.fromindex, P(0).netindexText) << who;
        EXPECT_EQ(first.netindex, "none") << who;
        EXPECT_EQ(Table(game, who)->gameTurn.gameMessage.text, "") << who;
    }
    EXPECT_EQ(Table(game, 2)->gameTurn.gameMessage.text, "");
    const SqlResult stored = db().Exec("SELECT text FROM chat");
    ASSERT_EQ(stored.rows.size(), 1u);
    EXPECT_EQ(stored.Text(0, 0), text);
}

TEST_P(GameServiceTest, RefusedChatChangesNothing) {
    const std::string game = MakeGame(2);
    const std::string before = Snapshot();
    // Boris sends his own valid token here, so the missing seat is the reason for the refusal.
    EXPECT_EQ(Chat(game, 1, "hello").body, "1003");  // not seated
    EXPECT_EQ(Chat(game, 0, "").body, "1003");
    EXPECT_EQ(Chat(game, 0, std::string(201, 'a')).body, "1003");
    EXPECT_EQ(Chat(game, 0, "line\nbreak").body, "1003");
    EXPECT_EQ(Chat("777777", 0, "hello").body, "1001");
    EXPECT_EQ(Snapshot(), before);
    // The length limit is inclusive: 200 letters pass and 201 were refused. This accepted line
    // comes after the snapshot check because it does change the chat.
    EXPECT_EQ(Chat(game, 0, std::string(200, 'a')).status, 200);
}

TEST_P(GameServiceTest, RequestsWithoutTheGameTokenAreRefused) {
    const std::string game = RunningGame(2);
    const std::string before = Snapshot();
    const Fields chat = {{"message", "hi"},
                         {"tonetindex", "none"},
                         {"fromindex", P(0).netindexText},
                         {"game_id", game}};
    const Fields close = {{"netindex", P(0).netindexText}, {"game_id", game}};
    EXPECT_EQ(Post("gamemessage.php", chat).body, "1002");
    EXPECT_EQ(Post("gameclose.php", close).body, "1002");
    EXPECT_EQ(server().Post(std::string(kLoginDirectory) + "/loginclose.php", close).body, "1002");
    // The account token is put where the game token belongs and is refused, just as the poll
    // refuses a game token in place of the account token.
    Fields withRegtoken = close;
    withRegtoken.emplace_back("gametoken", P(0).regtoken);
    EXPECT_EQ(Post("gameclose.php", withRegtoken).body, "1002");
    EXPECT_EQ(Snapshot(), before);
}

TEST_P(GameServiceTest, GameIdsThatAreNotIdsAreRefused) {
    const std::string game = RunningGame(2);
    const std::string before = Snapshot();
    // The sender is Anna with her own valid tokens, so the id alone causes the refusal. The last
    // text begins with a real id, which shows that a number followed by other text is not cut down
    // to the number.
    for (const std::string& id :
         std::vector<std::string>{"1 OR 1=1", "-1", "abc", "0", "", "99999999999999999999",
                                  game + "; DELETE FROM games"}) {
        EXPECT_EQ(TableRaw(id, 0).body, "1001") << id;
        EXPECT_EQ(Close(id, 0).body, "1001") << id;
        EXPECT_EQ(Chat(id, 0, "x").body, "1001") << id;
        EXPECT_EQ(Snapshot(), before) << id;
    }
}

// Two server processes on one database: many threads race for the last seat, then for one step.
TEST_P(GameServiceTest, RacingServersGiveTheLastSeatAndAStepToOneSenderOnly) {
    std::string error;
    // The second server gets its own Database on the same target, so the two can settle a race
    // only through what is stored there. They do share the test's clock.
    std::unique_ptr<Database> otherDb = OpenDatabase(database().Target(), error);
    ASSERT_NE(otherDb, nullptr) << error;
    ServerUnderTest other(*otherDb, clock_);
    const std::string game = MakeGame(2);
    std::vector<TestPlayer> joiners;
    for (int i = 0; i < 8; ++i) joiners.push_back(AddTestPlayer(db(), "J" + std::to_string(i), 2));

    std::atomic<int> joined{0};
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < joiners.size(); ++i) {
        // The index is captured by value because the loop goes on changing it while the thread
        // runs; the rest is by reference and outlives the threads, which are joined below. Even
        // numbers go through the first server, odd ones through the second. The joiners send a
        // gametoken and no regtoken, which is enough to join.
        threads.emplace_back([&, i] {
            const ServerUnderTest& via = i % 2 == 0 ? server() : other;
            Player player;
            player.netdatalogin.netindex = joiners[i].netindexText;
            player.netdatalogin.gametoken = joiners[i].gametoken;
            const HttpReply reply =
                via.Post(Path("gamejoin.php"), {{"data", json::Write(player)}, {"game_id", game}});
            if (json::Read<DataConnect>(reply.body).value_or(DataConnect{}).dataconnect == "700")
                ++joined;
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(joined.load(), 1);

    const LegalMove move = TurnOf(game);
    // Seat 1 went to whichever joiner won, so Who does not hold here. The mover is found by the
    // netindex in the state, with Anna, the maker, as the starting value in case it is her turn.
    const std::string moverIndex =
        move.full.players.playerslist[static_cast<std::size_t>(move.seat)].netdatalogin.netindex;
    TestPlayer mover = P(0);
    for (const TestPlayer& joiner : joiners)
        if (joiner.netindexText == moverIndex) mover = joiner;
    const std::string data = json::Write(move.sent);
    std::atomic<int> accepted{0};
    // The joined threads are dropped first; otherwise the second round of joins would try to join
    // them again.
    threads.clear();
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&, i] {
            const ServerUnderTest& via = i % 2 == 0 ? server() : other;
            NetDataLogin login;
            login.netindex = mover.netindexText;
            login.gametoken = mover.gametoken;
            const HttpReply reply = via.Post(
                Path("gameturn.php"), {{"data", data}, {"turnnetdatalogin", json::Write(login)}});
            // Anything other than 1003 is counted, so an unexpected error would raise the count
            // and fail the test instead of passing for a refusal. The eight steps are identical:
            // the first moves the index and leaves the others stale.
            if (reply.body != "1003") ++accepted;
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(accepted.load(), 1);
    EXPECT_EQ(Table(game, 0)->gameTurn.gameturnindex, move.sent.gameTurn.gameturnindex + 1);
}

TORVA_ON_EVERY_BACKEND(GameServiceTest);

// The stored text gives back exactly the state with the spliced values, whatever its strings hold.
TEST(StateTextTest, SplicedReplyReadsAsTheState) {
    GameState state;
    // The name and the start time hold text that looks like the fields to be replaced. A splice
    // that searched the text for them would hit the wrong place, which is why the stored text
    // comes with three positions.
    state.players.AddNew().dataplayer.playername = "\",\"gameMessage\":{\"text\":\"x\"}";
    state.players.playerslist[0].netdatalogin.regtoken = "secret-r";
    state.players.playerslist[0].netdatalogin.gametoken = "secret-g";
    state.gameTurn.datetimestart = ",\"timestreamsecond\":0,\"gameMessage\":";
    state.gameTurn.gameturnindex = 9;
    state.gameTurn.gameHistory.card = 17;
    const auto stored = StateText::FromState(state);
    ASSERT_TRUE(stored.has_value());
    const GameMessage message{"none", "quote \" and \\ backslash", "12"};
    // The reply puts in the game id, the seconds and the message. The message holds a quote and a
    // backslash, so it must be escaped on the way in to match the written state below.
    const std::string reply = stored->Reply("42", 13, message);
    EXPECT_EQ(reply.find("secret-"), std::string::npos);

    GameState expected = state;
    expected.players.playerslist[0].netdatalogin.regtoken.clear();
    expected.players.playerslist[0].netdatalogin.gametoken.clear();
    expected.gameTurn.netindex = "42";
    expected.gameTurn.timestreamsecond = 13;
    expected.gameTurn.gameMessage = message;
    EXPECT_EQ(reply, json::Write(expected));

    // Rebuilds the value from the text and its three positions alone, and it must still read as
    // the full state.
    const auto rebuilt = StateText::FromParts(stored->text(), stored->atId(), stored->atSeconds(),
                                              stored->atMessage());
    ASSERT_TRUE(rebuilt.has_value());
    const auto read = rebuilt->Read();
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->gameTurn.gameturnindex, 9);
    EXPECT_EQ(read->players.playerslist[0].dataplayer.playername,
              state.players.playerslist[0].dataplayer.playername);
    // Positions are checked before use: the first call has them out of order, the second has one
    // at 4, beyond the three bytes of the text.
    EXPECT_FALSE(StateText::FromParts("abc", 2, 1, 3).has_value());
    EXPECT_FALSE(StateText::FromParts("abc", 0, 1, 4).has_value());
}

// A stored game gives back the state it was given byte for byte: every enum field stays the number
// it came as, named by its enum or not.
class StoredStateTest : public BackendTest {};

TEST_P(StoredStateTest, AStateStoredAndReadBackIsTheTextItCameAs) {
    const TestPlayer maker = AddTestPlayer(db(), "Ann", 2);
    // The values set below go outside the usual range of each field, with negative numbers and
    // both ends of int among them. The lowest is written as a subtraction because 2147483648 does
    // not fit an int as a literal.
    GameState unnamed = test::EnumStateSample();
    Player& bob = unnamed.players.playerslist[1];
    bob.dataplayer.playertype = PlayerType{9};
    bob.datagamescore.resultat = ScoreResultat{-3};
    bob.datagamescore.messageevent = GameHistoryEnyEvent{2147483647};
    bob.netdatalogin.status = PlayerNetStatus{7};
    unnamed.gameSettings.indexgametype = GameType{-1};
    unnamed.gameTurn.gameturnevent = GameTurnEvent{-2147483647 - 1};
    unnamed.gameTurn.gameHistory.anyevent = GameHistoryEnyEvent{11};
    unnamed.gameTurn.turnPlayers[0] = TurnPlayers{PlayerTurnType{5}, PlayerTurnEvent{-9}, false};
    struct Case {
        const char* what;
        GameState state;
        std::string text;
    };
    // The first case is held against a fixed text, which would reveal a change in how states are
    // written; the second is held against what json::Write gives for the altered state.
    for (const Case& c :
         {Case{"named", test::EnumStateSample(), std::string(test::kEnumStateSampleText)},
          Case{"unnamed", unnamed, json::Write(unnamed)}}) {
        SCOPED_TRACE(c.what);
        const auto id = GameRows::Insert(db(), kGameName, c.state, maker.netindex, 100);
        ASSERT_TRUE(id.has_value());
        const auto inserted = GameRows::Lock(db(), *id);
        ASSERT_TRUE(inserted.has_value());
        // Both ways of writing a game are checked, Insert here and Store below. An empty id, 0
        // seconds and an empty message are spliced in, so the expected text must carry those same
        // values for the comparison to hold.
        EXPECT_EQ(inserted->state.Reply("", 0, GameMessage{}), c.text);

        ASSERT_TRUE(GameRows::Store(db(), *id, c.state, game_status::kRunning, 200, std::nullopt));
        const auto stored = GameRows::Lock(db(), *id);
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(stored->state.Reply("", 0, GameMessage{}), c.text);
        const auto read = stored->state.Read();
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(json::Write(*read), c.text);
        EXPECT_EQ(read->players.playerslist.at(1).netdatalogin.status,
                  c.state.players.playerslist[1].netdatalogin.status);
        EXPECT_EQ(read->gameTurn.gameturnevent, c.state.gameTurn.gameturnevent);
    }
}

TORVA_ON_EVERY_BACKEND(StoredStateTest);

}  // namespace
}  // namespace torva::server
