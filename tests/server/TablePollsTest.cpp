// Table polls answered from memory on PostgreSQL: two server processes on one database (each with
// its own connections, listener and memory), changes made through one seen by polls on the other,
// and polls that stay right while the notification channel is down.
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/NetRecords.h"
#include "engine/Json.h"
#include "server/services/GameService.h"
#include "server/services/Router.h"
#include "server/services/Secrets.h"
#include "server/services/ServerClock.h"
#include "server/services/ServerConfig.h"
#include "server/services/ServerContext.h"
#include "server/services/ServerLog.h"
#include "server/storage/Database.h"
#include "server/storage/PostgresDatabase.h"
#include "server/storage/TablePolls.h"
#include "tests/server/support/HandlerHarness.h"
#include "tests/server/support/LegalMove.h"
#include "tests/server/support/TestDatabases.h"
#include "tests/server/support/TestPlayers.h"

namespace torva::server {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;
using namespace std::chrono_literals;

constexpr const char* kCode = "test-access-code";
constexpr auto kPollInterval = 1s;
// Generous: the channel is local and these only bound a hang.
constexpr auto kLongWait = 20s;

std::string GamePath(const char* file) {
    return std::string(kGameDirectory) + "/" + file;
}

// Waits for `done` for at most kLongWait.
bool Eventually(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + kLongWait;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// One server process: its own connections, table memory and listener, handlers and router.
struct Process {
    std::unique_ptr<Database> db;
    ServerConfig config;
    ServerLog log{false, 100};
    std::optional<ServerContext> context;
    std::unique_ptr<TablePolls> polls;
    std::optional<GameService> service;
    Router router{kCode};

    Process(const std::string& target, ServerClock& clock) {
        std::string error;
        db = OpenDatabase(target, error);
        if (!db) {
            ADD_FAILURE() << error;
            return;
        }
        config.accessCode = kCode;
        context.emplace(*db, config, log, clock);
        polls = std::make_unique<TablePolls>(target, *db);
        context->tablePolls = polls.get();
        service.emplace(*context);
        service->Register(router);
    }
    ~Process() {
        service.reset();
        polls.reset();
    }

    HttpReply Post(const char* file, const Fields& fields) const {
        HttpRequest request;
        request.method = "POST";
        request.path = GamePath(file);
        request.query = "timestamp=1";
        request.contentType = "application/x-www-form-urlencoded";
        Fields form = {{"secret_code", kCode}};
        form.insert(form.end(), fields.begin(), fields.end());
        request.body = HandlerHarness::Encode(form);
        return router.Handle(request);
    }
    // Every change committed so far has been heard here.
    bool CatchUp() { return polls->listener().CatchUp(*db, kLongWait); }
    bool Remembers(const std::string& game) {
        return polls->cache().Find(std::stoll(game)) != nullptr;
    }
};

class TablePollsTest : public ::testing::Test {
protected:
    void SetUp() override {
        TORVA_SKIP_UNLESS_AVAILABLE(Backend::Postgres);
        database_ = std::make_unique<TestDatabase>(Backend::Postgres);
        ASSERT_TRUE(database_->ok()) << database_->error();
        ASSERT_TRUE(Secrets::Init());
        clock_.Stop();
        for (const char* name : {"Anna", "Boris", "Vera"})
            players_.push_back(AddTestPlayer(database_->db(), name, 2));
        a_ = std::make_unique<Process>(database_->Target(), clock_);
        b_ = std::make_unique<Process>(database_->Target(), clock_);
        ASSERT_TRUE(Eventually([&] { return Serving(*a_) && Serving(*b_); }));
    }
    void TearDown() override {
        a_.reset();
        b_.reset();
    }

    static bool Serving(Process& process) { return process.polls->cache().Serving(); }
    const TestPlayer& P(int i) const { return players_[static_cast<std::size_t>(i)]; }
    Process& A() { return *a_; }
    Process& B() { return *b_; }

    std::string MakeGame(Process& via, int seats) {
        GameState state;
        state.gameSettings.indexmaxplayers = seats - 2;
        state.gameSettings.indextimerstarted = 2;
        for (int seat = 0; seat < seats; ++seat) {
            Player& player = state.players.AddNew();
            player.dataplayer.playerindex = seat;
            player.dataplayer.playertype = PlayerType::Online;
            player.netdatalogin.netindex = "none";
            state.cardsonfield.cardshandlist.emplace_back();
            state.cardsonfield.cardstricklist.emplace_back();
            state.gameTurn.turnPlayers.emplace_back();
        }
        state.cardsonfield.fieldlist.emplace_back();
        NetDataLogin& maker = state.players.playerslist[0].netdatalogin;
        maker.netindex = P(0).netindexText;
        maker.regtoken = P(0).regtoken;
        const HttpReply reply =
            via.Post("gamemake.php", {{"gamename", "torva"}, {"data", json::Write(state)}});
        return json::Read<DataConnect>(reply.body).value_or(DataConnect{}).dataconnect;
    }
    std::string Join(Process& via, const std::string& game, int who) {
        Player player;
        player.netdatalogin.netindex = P(who).netindexText;
        player.netdatalogin.gametoken = P(who).gametoken;
        const HttpReply reply =
            via.Post("gamejoin.php", {{"data", json::Write(player)}, {"game_id", game}});
        return json::Read<DataConnect>(reply.body).value_or(DataConnect{}).dataconnect;
    }
    // A running game; with `toTurn`, polled (its stages made as the clock moves on) until a player
    // is to move.
    std::string RunningGame(int seats, bool toTurn = true) {
        const std::string game = MakeGame(A(), seats);
        for (int who = 1; who < seats; ++who)
            EXPECT_EQ(Join(who % 2 ? B() : A(), game, who), "700");
        if (toTurn) {
            EXPECT_TRUE(ToTurn(A(), game)) << "no player's turn came";
        }
        return game;
    }
    // Moves the clock on a second at a time, polling through `via`, until a player is to move.
    bool ToTurn(Process& via, const std::string& game) {
        for (int second = 0; second < 20; ++second) {
            if (LegalMoves::Of(database_->db(), std::stoll(game))) return true;
            clock_.Advance(1);
            // Every seat polls, so that none counts as gone meanwhile.
            for (int who = 0; who < 3; ++who) TableRaw(via, game, who);
        }
        return false;
    }
    HttpReply TableRaw(Process& via, const std::string& game, int who,
                       const std::string& regtoken = "") {
        return via.Post("gametable.php",
                        {{"game_id", game},
                         {"turnscount", "0"},
                         {"regtoken", regtoken.empty() ? P(who).regtoken : regtoken},
                         {"netindex", P(who).netindexText}});
    }
    std::optional<GameState> Table(Process& via, const std::string& game, int who) {
        return json::Read<GameState>(TableRaw(via, game, who).body);
    }
    int StepIndex(Process& via, const std::string& game, int who) {
        const auto state = Table(via, game, who);
        return state ? state->gameTurn.gameturnindex : -1;
    }
    // The legal move of the player to move, sent through `via` (after the stages due first); the
    // game's step index after it, -1 when it was not taken.
    int Step(Process& via, const std::string& game) {
        if (!ToTurn(via, game)) return -1;
        const auto move = LegalMoves::Of(database_->db(), std::stoll(game));
        if (!move) return -1;
        NetDataLogin login;
        login.netindex = P(move->seat).netindexText;
        login.gametoken = P(move->seat).gametoken;
        const HttpReply reply =
            via.Post("gameturn.php",
                     {{"data", json::Write(move->sent)}, {"turnnetdatalogin", json::Write(login)}});
        const auto after = json::Read<GameState>(reply.body);
        return reply.code == "state" && after ? after->gameTurn.gameturnindex : -1;
    }
    HttpReply Post(Process& via, const char* file, const std::string& game, int who,
                   const Fields& more = {}) {
        Fields fields = {{"netindex", P(who).netindexText},
                         {"fromindex", P(who).netindexText},
                         {"game_id", game},
                         {"gametoken", P(who).gametoken}};
        fields.insert(fields.end(), more.begin(), more.end());
        return via.Post(file, fields);
    }
    // Polls by every seated player on both processes, so that both remember the game (once they
    // have heard of its making).
    void PollEverywhere(const std::string& game, int seats) {
        for (Process* via : {&A(), &B()}) {
            ASSERT_TRUE(via->CatchUp());
            for (int who = 0; who < seats; ++who) TableRaw(*via, game, who);
            EXPECT_TRUE(via->Remembers(game));
        }
    }
    std::string DatabaseName() const {
        const std::string target = database_->Target();
        return target.substr(target.rfind('/') + 1);
    }
    // A connection to the server's own maintenance database.
    static std::unique_ptr<Database> Admin() {
        std::string error;
        auto admin = PostgresDatabase::Open(std::getenv("TORVA_TEST_POSTGRES"), error);
        EXPECT_NE(admin, nullptr) << error;
        return admin;
    }

    std::unique_ptr<TestDatabase> database_;
    ServerClock clock_;
    std::vector<TestPlayer> players_;
    std::unique_ptr<Process> a_;
    std::unique_ptr<Process> b_;
};

TEST_F(TablePollsTest, StepsAlternatingBetweenProcessesAreSeenOnBoth) {
    const std::string game = RunningGame(2);
    PollEverywhere(game, 2);
    for (int step = 1; step <= 6; ++step) {
        Process& stepper = step % 2 ? A() : B();
        const int index = Step(stepper, game);
        ASSERT_GT(index, 0) << "step " << step;
        for (Process* via : {&A(), &B()}) {
            ASSERT_TRUE(via->CatchUp());
            for (int who = 0; who < 2; ++who) {
                EXPECT_EQ(StepIndex(*via, game, who), index) << "step " << step << " who " << who;
            }
            EXPECT_TRUE(via->Remembers(game));
        }
    }
}

// Without waiting for the channel: the poll a poll interval after the step's reply answers it.
TEST_F(TablePollsTest, APollOneIntervalAfterAStepAnswersIt) {
    const std::string game = RunningGame(2);
    PollEverywhere(game, 2);
    for (int step = 1; step <= 2; ++step) {
        Process& stepper = step % 2 ? A() : B();
        Process& other = step % 2 ? B() : A();
        const int index = Step(stepper, game);
        ASSERT_GT(index, 0);
        std::this_thread::sleep_for(kPollInterval);
        EXPECT_EQ(StepIndex(other, game, 1), index);
        EXPECT_EQ(StepIndex(stepper, game, 1), index);
    }
}

// Each kind of change made through process A, after both remember the game, shows in B's polls.
TEST_F(TablePollsTest, EveryKindOfChangeIsSeenByTheOtherProcess) {
    struct Case {
        const char* name;
        int seats;
        bool running;
        std::function<void(const std::string& game)> change;
        std::function<void(const std::string& game)> check;
    };
    int stepped = -1;
    const std::vector<Case> cases = {
        {"step", 2, true,
         [&](const std::string& game) {
             stepped = Step(A(), game);
             ASSERT_GT(stepped, 0);
         },
         [&](const std::string& game) { EXPECT_EQ(StepIndex(B(), game, 1), stepped); }},
        {"join", 3, false, [&](const std::string& game) { ASSERT_EQ(Join(A(), game, 1), "700"); },
         [&](const std::string& game) {
             const auto state = Table(B(), game, 0);
             ASSERT_TRUE(state.has_value());
             EXPECT_EQ(state->players.playerslist[1].netdatalogin.netindex, P(1).netindexText);
             EXPECT_TRUE(Table(B(), game, 1).has_value());  // the new seat's own poll
         }},
        {"leave", 3, true,
         [&](const std::string& game) {
             ASSERT_EQ(Post(A(), "gameclose.php", game, 2).status, 200);
         },
         [&](const std::string& game) {
             const auto state = Table(B(), game, 0);
             ASSERT_TRUE(state.has_value());
             EXPECT_EQ(state->players.playerslist[2].netdatalogin.status,
                       PlayerNetStatus::leftgame);
         }},
        {"chat", 2, true,
         [&](const std::string& game) {
             ASSERT_EQ(Post(A(), "gamemessage.php", game, 0,
                            {{"message", "hello"}, {"tonetindex", "none"}})
                           .status,
                       200);
         },
         [&](const std::string& game) {
             EXPECT_EQ(Table(B(), game, 1)->gameTurn.gameMessage.text, "hello");
             ASSERT_TRUE(B().CatchUp());
             ASSERT_TRUE(A().CatchUp());
             // Delivered once, whichever process the next poll goes to.
             EXPECT_EQ(Table(A(), game, 1)->gameTurn.gameMessage.text, "");
             EXPECT_EQ(Table(B(), game, 1)->gameTurn.gameMessage.text, "");
             EXPECT_EQ(Table(A(), game, 0)->gameTurn.gameMessage.text, "hello");
         }},
        {"close", 2, true,
         [&](const std::string& game) {
             ASSERT_EQ(Post(A(), "gameclose.php", game, 1).status, 200);
             ASSERT_EQ(Post(A(), "gameclose.php", game, 0).status, 200);
         },
         [&](const std::string& game) { EXPECT_EQ(TableRaw(B(), game, 0).body, "1001"); }},
        {"new token", 2, true,
         [&](const std::string&) {
             // What a sign-in elsewhere does to the account token.
             ASSERT_TRUE(A().db
                             ->Exec("UPDATE players SET regtoken_hash = $1 WHERE netindex = $2",
                                    {Secrets::TokenHash("another"), P(1).netindex})
                             .ok);
         },
         [&](const std::string& game) {
             EXPECT_EQ(TableRaw(B(), game, 1).body, "1002");
             EXPECT_TRUE(json::Read<GameState>(TableRaw(B(), game, 1, "another").body));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string game = c.running ? RunningGame(c.seats) : MakeGame(A(), c.seats);
        ASSERT_FALSE(game.empty());
        PollEverywhere(game, c.running ? c.seats : 1);
        c.change(game);
        ASSERT_TRUE(B().CatchUp());
        c.check(game);
    }
}

// The listener's connection is cut and cannot come back for a while: polls read the database
// meanwhile, and once it is back they are answered from memory again, forgetting what went
// unheard.
TEST_F(TablePollsTest, WhileTheChannelIsDownPollsStayRight) {
    const std::string game = RunningGame(2);
    PollEverywhere(game, 2);
    auto admin = Admin();
    ASSERT_NE(admin, nullptr);
    const std::string name = DatabaseName();
    const int connectedBefore = B().polls->listener().Connections();
    ASSERT_TRUE(admin->Exec("ALTER DATABASE " + name + " ALLOW_CONNECTIONS false").ok);
    ASSERT_TRUE(admin
                    ->Exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = "
                           "$1 AND application_name = 'torva-table-listener'",
                           {name})
                    .ok);
    ASSERT_TRUE(Eventually([&] { return !Serving(A()) && !Serving(B()); }));

    const int first = Step(A(), game);  // heard by no listener
    ASSERT_GT(first, 0);
    for (Process* via : {&A(), &B()}) {
        EXPECT_EQ(StepIndex(*via, game, 0), first);
        EXPECT_EQ(StepIndex(*via, game, 1), first);
        EXPECT_FALSE(via->Remembers(game));
    }

    ASSERT_TRUE(admin->Exec("ALTER DATABASE " + name + " ALLOW_CONNECTIONS true").ok);
    ASSERT_TRUE(Eventually([&] { return Serving(A()) && Serving(B()); }));
    EXPECT_GT(B().polls->listener().Connections(), connectedBefore);
    EXPECT_EQ(StepIndex(B(), game, 1), first);
    EXPECT_TRUE(B().Remembers(game));
    const int second = Step(B(), game);
    ASSERT_GT(second, first);
    ASSERT_TRUE(A().CatchUp());
    EXPECT_EQ(StepIndex(A(), game, 0), second);
}

// A poll answered from memory is answered without a handler thread; whatever needs the database
// (not remembered, a wrong code or token, a chat line to mark delivered) is left to the full poll.
TEST_F(TablePollsTest, OnlyPollsThatMemoryAnswersAreReadyAtOnce) {
    const std::string game = RunningGame(2);
    PollEverywhere(game, 2);
    const auto ready = [&](const std::string& code, const std::string& id, int who,
                           const std::string& regtoken) {
        HttpRequest request;
        request.method = "POST";
        request.path = GamePath("gametable.php");
        request.contentType = "application/x-www-form-urlencoded";
        request.body = HandlerHarness::Encode({{"secret_code", code},
                                               {"game_id", id},
                                               {"turnscount", "0"},
                                               {"regtoken", regtoken},
                                               {"netindex", P(who).netindexText}});
        return B().router.HandleReady(request);
    };
    const auto answered = ready(kCode, game, 1, P(1).regtoken);
    ASSERT_TRUE(answered.has_value());
    const auto state = json::Read<GameState>(answered->body);
    ASSERT_TRUE(state.has_value()) << answered->body;
    EXPECT_EQ(state->gameTurn.netindex, game);
    struct Case {
        const char* name;
        std::string code;
        std::string id;
        int who;
        std::string regtoken;
    };
    const std::vector<Case> cases = {
        {"wrong access code", "another-code", game, 1, P(1).regtoken},
        {"wrong token", kCode, game, 1, P(0).regtoken},
        {"not seated", kCode, game, 2, P(2).regtoken},
        {"no such game", kCode, "999999", 1, P(1).regtoken},
    };
    for (const Case& c : cases) EXPECT_FALSE(ready(c.code, c.id, c.who, c.regtoken)) << c.name;

    ASSERT_EQ(
        Post(A(), "gamemessage.php", game, 0, {{"message", "hi"}, {"tonetindex", "none"}}).status,
        200);
    ASSERT_TRUE(B().CatchUp());
    TableRaw(B(), game, 0);  // remembered again, with Boris's line still to deliver
    EXPECT_FALSE(ready(kCode, game, 1, P(1).regtoken)) << "chat line";
    EXPECT_EQ(Table(B(), game, 1)->gameTurn.gameMessage.text, "hi");
}

// A poll's liveness mark waits for the process's next write, which covers all its seats at once;
// a process judges a game's seats only after writing its own marks of that game.
TEST_F(TablePollsTest, LivenessMarksAreWrittenTogetherAndCountBeforeSeatsAreJudged) {
    const std::string game = RunningGame(3, false);  // no poll before the marks are read
    const auto marks = [&] {
        const SqlResult rows = A().db->Exec(
            "SELECT last_poll FROM seats WHERE game_id = $1 ORDER BY seat", {std::stoll(game)});
        std::vector<long long> found;
        for (std::size_t row = 0; row < rows.rows.size(); ++row)
            found.push_back(rows.Int(row, 0).value_or(-1));
        return found;
    };
    const std::vector<long long> joined = marks();
    ASSERT_EQ(joined.size(), 3u);
    clock_.Advance(10);
    ASSERT_TRUE(Table(A(), game, 0).has_value());
    ASSERT_TRUE(Table(B(), game, 1).has_value());  // written by B's next write
    ASSERT_TRUE(A().polls->batch().Flush(*A().db));
    EXPECT_EQ(marks()[0], clock_.Now());
    EXPECT_EQ(marks()[2], joined[2]);

    clock_.Advance(6);  // Vera's last poll was 16 s ago, Boris's 6 s ago
    const auto state = Table(B(), game, 0);
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->players.playerslist[2].netdatalogin.status, PlayerNetStatus::leftgame);
    EXPECT_EQ(state->players.playerslist[1].netdatalogin.status, PlayerNetStatus::ingame);
    EXPECT_EQ(marks()[1], clock_.Now() - 6);
}

}  // namespace
}  // namespace torva::server
