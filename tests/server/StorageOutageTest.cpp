// Storage that fails under the server. While the database cannot be reached, table polls and steps
// are answered 503 with nothing in the body, a transport failure the client shows and retries,
// never a reply code that ends the game; when it answers again the game goes on. What counts as a
// failure of storage, on either back end, and what stays a statement's own failure. The PostgreSQL
// outage cases stop and start a cluster of this test's own: ctest runs this program through
// scripts/with-postgres.sh, which names the cluster's control program.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include "engine/Json.h"
#include "engine/TempFolder.h"
#include "server/storage/Database.h"
#include "server/storage/SqliteDatabase.h"
#include "tests/server/support/LegalMove.h"
#include "tests/server/support/LiveServer.h"
#include "tests/server/support/MadeOnline.h"
#include "tests/server/support/OnlineMatch.h"
#include "tests/server/support/ServerProcess.h"
#include "tests/server/support/TestDatabases.h"

namespace torva::test {
namespace {

using server::Backend;
using server::Database;
using server::SqlResult;
using server::TestDatabase;

const std::string kTablePath = "/multiv4/multigame/gametable.php";
const std::string kStepPath = "/multiv4/multigame/gameturn.php";

// The program that stops and starts this test's own PostgreSQL cluster; null when there is none.
const char* ClusterControl() {
    const char* control = std::getenv("TORVA_TEST_POSTGRES_CONTROL");
    return control && *control && TestDatabase::Available(Backend::Postgres) ? control : nullptr;
}

#define SKIP_WITHOUT_OWN_CLUSTER()                                                     \
    do {                                                                               \
        if (!ClusterControl())                                                         \
            GTEST_SKIP() << "no PostgreSQL cluster of this test's own: ctest runs it " \
                            "through scripts/with-postgres.sh";                        \
    } while (false)

// The cluster stopped for as long as this lives, unless started again before.
class ClusterStopped {
public:
    ClusterStopped() : stopped_(Run("stop")) {}
    ~ClusterStopped() {
        if (stopped_) Start();
    }
    ClusterStopped(const ClusterStopped&) = delete;
    ClusterStopped& operator=(const ClusterStopped&) = delete;

    bool ok() const { return stopped_; }
    bool Start() {
        stopped_ = stopped_ && !Run("start");
        return !stopped_;
    }

private:
    static bool Run(const std::string& command) {
        std::string out;
        return RunProgram(ClusterControl(), {command}, out) == 0;
    }

    bool stopped_;
};

int LinesWith(const server::ServerLog& log, const std::string& text) {
    int count = 0;
    for (const std::string& line : log.Lines()) {
        if (line.find(text) != std::string::npos) ++count;
    }
    return count;
}

bool Accepted(const HttpsClient::Result& reply) {
    return reply.status == 200 && json::Read<GameState>(reply.body).has_value();
}

// Two guests at one game on the live server: the first made it, the second joined.
std::vector<std::unique_ptr<ProtocolClient>> SeatTwoGuests(const LiveServer& server) {
    std::vector<std::unique_ptr<ProtocolClient>> clients;
    for (int i = 0; i < 2; ++i) {
        auto client = server.NewClient();
        const auto login = client->LoginFree();
        EXPECT_TRUE(login && login->error == "2") << client->lastBody;
        EXPECT_TRUE(client->GetData().has_value()) << client->lastBody;
        clients.push_back(std::move(client));
    }
    EXPECT_TRUE(
        clients[0]->Make(MadeOnline(GameName::Torva, 2, clients[0]->Self(), 5)).has_value());
    const auto joined = clients[1]->Join(clients[0]->gameId);
    EXPECT_TRUE(joined && joined->dataconnect == "700") << clients[1]->lastBody;
    return clients;
}

std::vector<ProtocolClient*> Pointers(const std::vector<std::unique_ptr<ProtocolClient>>& all) {
    std::vector<ProtocolClient*> list;
    for (const auto& client : all) list.push_back(client.get());
    return list;
}

class StorageOutageTest : public ::testing::Test {};

TEST_F(StorageOutageTest, PollsAndStepsWhileTheDatabaseIsDownAre503AndTheGameGoesOnAfter) {
    SKIP_WITHOUT_OWN_CLUSTER();
    TestDatabase database(Backend::Postgres);
    ASSERT_TRUE(database.ok()) << database.error();
    database.Close();
    // The test moves the server's clock on to reach a player's turn, and a slow (sanitized) run
    // adds real seconds: no seat may count as left meanwhile, which would end the game.
    LiveServer server(database.Target(), [](server::ServerConfig& config) {
        config.leftAfterSeconds = 3600;
        config.waitingExpirySeconds = 3600;
    });
    ASSERT_TRUE(server.ok()) << server.error();
    auto clients = SeatTwoGuests(server);
    ASSERT_FALSE(HasFailure());
    server::ServerClock& clock = server.app().clock();
    ASSERT_EQ(OnlineMatch(Pointers(clients), database.Target(), &clock).Play(3000, 4).acceptedSteps,
              4);

    // The move the seat to move sends next, made once it is a player's turn.
    std::string error;
    const auto reader = server::OpenDatabase(database.Target(), error);
    ASSERT_NE(reader, nullptr) << error;
    std::optional<server::LegalMove> move;
    for (int second = 0; second < 20 && !move; ++second) {
        ASSERT_TRUE(clients[0]->Table().has_value()) << clients[0]->lastBody;
        move = server::LegalMoves::Of(*reader, std::stoll(clients[0]->gameId));
        if (!move) clock.Advance(1);
    }
    ASSERT_TRUE(move.has_value()) << "one of the two seats is to move";
    const std::size_t mover = clients[0]->seat == move->seat ? 0 : 1;
    const std::optional<GameState> step = move->sent;

    {
        ClusterStopped down;
        ASSERT_TRUE(down.ok());
        const auto stopped = std::chrono::steady_clock::now();
        for (int round = 0; round < 3; ++round) {
            for (auto& client : clients) {
                const auto poll = client->Send(kTablePath, client->TableFields());
                EXPECT_EQ(poll.status, 503) << "not a reply code: " << poll.body;
                EXPECT_EQ(poll.body, "");
            }
            ProtocolClient& sender = *clients[mover];
            const auto sent = sender.Send(kStepPath, sender.StepFields(*step));
            EXPECT_EQ(sent.status, 503) << "not a reply code: " << sent.body;
            EXPECT_EQ(sent.body, "");
        }
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::steady_clock::now() - stopped)
                                 .count();
        const int failures = LinesWith(server.log(), "storage failed");
        EXPECT_GE(failures, 1) << "the operator is told";
        EXPECT_LE(failures, 1 + seconds) << "at most a line a second";
        EXPECT_GE(LinesWith(server.log(), "gametable.php 503"), 1) << "the access log says 503";
        EXPECT_EQ(LinesWith(server.log(), "answers again"), 0);
        ASSERT_TRUE(down.Start());
    }

    // The first requests after it are served: connections lost meanwhile are made again.
    const auto polled = clients[mover]->Table();
    ASSERT_TRUE(polled.has_value()) << clients[mover]->lastBody;
    EXPECT_EQ(polled->gameTurn.gameturnindex, step->gameTurn.gameturnindex);
    EXPECT_TRUE(Accepted(clients[mover]->Step(*step))) << "the step sent again is taken";
    EXPECT_EQ(LinesWith(server.log(), "storage answers again"), 1);
    const MatchReport rest =
        OnlineMatch(Pointers(clients), database.Target(), &clock).Play(3000, 4);
    EXPECT_EQ(rest.acceptedSteps, 4);
    EXPECT_EQ(rest.refusedSteps, 0);

    // The lines name the database's error, never a secret of the requests.
    for (const std::string& line : server.log().Lines()) {
        EXPECT_EQ(line.find(server.accessCode()), std::string::npos) << line;
        for (const auto& client : clients) {
            EXPECT_EQ(line.find(client->login.regtoken), std::string::npos) << line;
            EXPECT_EQ(line.find(client->login.gametoken), std::string::npos) << line;
        }
    }
}

TEST_F(StorageOutageTest, AStoppedPostgresFailsStatementsAndTransactionsAsStorage) {
    SKIP_WITHOUT_OWN_CLUSTER();
    TestDatabase database(Backend::Postgres);
    ASSERT_TRUE(database.ok()) << database.error();
    Database& db = database.db();
    ASSERT_TRUE(db.Exec("CREATE TABLE kept (k TEXT PRIMARY KEY)").ok);
    {
        ClusterStopped down;
        ASSERT_TRUE(down.ok());
        const SqlResult read = db.Exec("SELECT k FROM kept WHERE k = $1", {"a-secret-value"});
        EXPECT_FALSE(read.ok);
        EXPECT_EQ(db.Health().Failures(), 1u);
        EXPECT_TRUE(db.Health().Down());
        EXPECT_FALSE(db.Transaction([](server::DbSession& session) {
            return session.Exec("INSERT INTO kept (k) VALUES ($1)", {"a-secret-value"}).ok;
        }));
        EXPECT_EQ(db.Health().Failures(), 2u);
        const std::string error = db.Health().LastError();
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find("a-secret-value"), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
        ASSERT_TRUE(down.Start());
    }
    EXPECT_TRUE(db.Exec("INSERT INTO kept (k) VALUES ($1)", {"b"}).ok);
    EXPECT_FALSE(db.Health().Down());
    EXPECT_EQ(db.Health().Failures(), 2u);
}

// Failures that are the statement's own, or that a retry mended, are not failures of storage:
// a refusal stays the handler's answer.
class StatementFailureTest : public server::BackendTest {};

TEST_P(StatementFailureTest, AreNotCountedAsStorageFailures) {
    ASSERT_TRUE(db().Exec("CREATE TABLE kept (k TEXT PRIMARY KEY)").ok);
    ASSERT_TRUE(db().Exec("INSERT INTO kept (k) VALUES ($1)", {"a"}).ok);
    struct Case {
        const char* name;
        bool (*fails)(Database&);
    };
    const Case cases[] = {
        {"a key twice",
         [](Database& db) { return !db.Exec("INSERT INTO kept (k) VALUES ($1)", {"a"}).ok; }},
        {"no such table", [](Database& db) { return !db.Exec("SELECT x FROM missing").ok; }},
        {"parameters missing",
         [](Database& db) { return !db.Exec("SELECT k FROM kept WHERE k = $1").ok; }},
        {"a key twice in a transaction",
         [](Database& db) {
             return !db.Transaction([](server::DbSession& session) {
                 return session.Exec("INSERT INTO kept (k) VALUES ($1)", {"a"}).ok;
             });
         }},
        {"a transaction rolled back by its body",
         [](Database& db) {
             return !db.Transaction([](server::DbSession& session) {
                 return !session.Exec("INSERT INTO kept (k) VALUES ($1)", {"b"}).ok;
             });
         }},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.fails(db())) << c.name;
        EXPECT_EQ(db().Health().Failures(), 0u) << c.name;
        EXPECT_FALSE(db().Health().Down()) << c.name;
    }
}

TEST_P(StatementFailureTest, ALostConnectionMadeAgainIsNoFailure) {
    if (GetParam() != Backend::Postgres) GTEST_SKIP() << "a PostgreSQL connection";
    ASSERT_TRUE(db().Exec("SELECT 1").ok);
    std::string error;
    std::unique_ptr<Database> other = database().OpenUnmigrated(error);
    ASSERT_NE(other, nullptr) << error;
    // Every connection of `db()` is ended by the server, as a restart or an operator would.
    const SqlResult ended = other->Exec(
        "SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
        "WHERE datname = current_database() AND pid <> pg_backend_pid()");
    ASSERT_TRUE(ended.ok) << ended.error;
    EXPECT_TRUE(db().Exec("SELECT 1").ok);
    EXPECT_TRUE(
        db().Transaction([](server::DbSession& session) { return session.Exec("SELECT 1").ok; }));
    EXPECT_EQ(db().Health().Failures(), 0u);
}

TORVA_ON_EVERY_BACKEND(StatementFailureTest);

// A disk that fills under the running server, as a file size limit makes it: writes fail as
// storage (not as a refusal of the step) until there is room again.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ok_ = ::getrlimit(RLIMIT_FSIZE, &before_) == 0;
        // Past the limit a write fails with EFBIG instead of the signal ending the process.
        oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = before_;
        lowered.rlim_cur = bytes;
        ok_ = ok_ && ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, oldSignal_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool ok() const { return ok_; }

private:
    rlimit before_{};
    void (*oldSignal_)(int) = SIG_DFL;
    bool ok_ = false;
};

TEST(SqliteStorageTest, AFullDiskFailsWritesAsStorageUntilThereIsRoom) {
    TempFolder folder("torva-outage");
    std::string error;
    std::unique_ptr<Database> db =
        server::SqliteDatabase::Open((folder.path() / "server.sqlite").string(), error);
    ASSERT_NE(db, nullptr) << error;
    ASSERT_TRUE(db->Exec("CREATE TABLE kept (k TEXT PRIMARY KEY)").ok);
    const std::string large(1 << 20, 'x');
    {
        FileSizeLimit full(256 * 1024);
        ASSERT_TRUE(full.ok());
        EXPECT_FALSE(db->Transaction([&](server::DbSession& session) {
            return session.Exec("INSERT INTO kept (k) VALUES ($1)", {large}).ok;
        }));
        EXPECT_EQ(db->Health().Failures(), 1u);
        EXPECT_TRUE(db->Health().Down());
        EXPECT_FALSE(db->Health().LastError().empty());
        EXPECT_EQ(db->Health().LastError().find(large.substr(0, 64)), std::string::npos);
        EXPECT_FALSE(db->Exec("INSERT INTO kept (k) VALUES ($1)", {large}).ok);
        EXPECT_EQ(db->Health().Failures(), 2u);
    }
    EXPECT_TRUE(db->Exec("INSERT INTO kept (k) VALUES ($1)", {large}).ok) << "room again";
    EXPECT_FALSE(db->Health().Down());
    EXPECT_EQ(db->Health().Failures(), 2u);
}

}  // namespace
}  // namespace torva::test
