// Write transactions that arrive together sharing one commit: on a real SQLite file each body of a
// group is kept or rolled back alone, a failed commit fails every member, a body is run again when
// its run asks for it, and the real server accepts 64 concurrent steps of 64 games, every one of
// them on the disk when the server is killed right after the replies.
#include <atomic>
#include <barrier>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include "engine/Json.h"
#include "engine/TempFolder.h"
#include "server/storage/GroupCommit.h"
#include "server/storage/PostgresDatabase.h"
#include "server/storage/SqliteDatabase.h"
#include "tests/server/support/LegalMove.h"
#include "tests/server/support/ProtocolClient.h"
#include "tests/server/support/ServerProcess.h"
#include "tests/server/support/TestDatabases.h"

namespace torva::server {
namespace {

using Body = std::function<bool(DbSession&)>;

// Runs bodies[0] alone through `run`; while it runs, every other body is queued (`queued` counts
// the bodies waiting), so they all share the next group. Each thread calls `afterwards` with its
// index right after its run returns. What each run returned, in the bodies' order.
std::vector<bool> RunInOneGroup(const std::vector<Body>& bodies,
                                const std::function<bool(const Body&)>& run,
                                const std::function<std::size_t()>& queued,
                                const std::function<void(std::size_t, bool)>& afterwards = {}) {
    std::vector<char> committed(bodies.size(), 0);
    const auto runOne = [&](std::size_t i, const Body& body) {
        committed[i] = run(body);
        if (afterwards) afterwards(i, committed[i] != 0);
    };
    std::atomic<bool> leading = false;
    std::vector<std::thread> threads;
    threads.emplace_back(runOne, 0, [&](DbSession& session) {
        leading = true;
        const bool kept = bodies[0](session);
        while (queued() < bodies.size() - 1) std::this_thread::yield();
        return kept;
    });
    while (!leading) std::this_thread::yield();
    for (std::size_t i = 1; i < bodies.size(); ++i) threads.emplace_back(runOne, i, bodies[i]);
    for (std::thread& thread : threads) thread.join();
    return std::vector<bool>(committed.begin(), committed.end());
}

class GroupCommitTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        db_ = SqliteDatabase::Open(path_.string(), error);
        ASSERT_NE(db_, nullptr) << error;
        ASSERT_TRUE(db_->Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT NOT NULL)").ok);
    }

    std::vector<bool> RunTogether(const std::vector<Body>& bodies,
                                  const std::function<void(std::size_t, bool)>& afterwards = {}) {
        return RunInOneGroup(
            bodies, [&](const Body& body) { return db_->Transaction(body); },
            [&] { return db_->QueuedTransactions(); }, afterwards);
    }

    static bool Insert(DbSession& session, long long id, const std::string& value = "v") {
        return session.Exec("INSERT INTO t (id, v) VALUES ($1, $2)", {id, value}).ok;
    }

    long long Rows() { return db_->Exec("SELECT COUNT(*) FROM t").Int(0, 0).value_or(-1); }

    // The write-ahead log's frames so far: each commit appends the pages it changed.
    long long WalFrames() {
        const long long page = db_->Exec("PRAGMA page_size").Int(0, 0).value_or(4096);
        const auto bytes =
            static_cast<long long>(std::filesystem::file_size(path_.string() + "-wal"));
        return bytes <= 32 ? 0 : (bytes - 32) / (page + 24);
    }

    TempFolder folder_{"torva-group"};
    std::filesystem::path path_ = folder_.path() / "group.sqlite";
    std::unique_ptr<SqliteDatabase> db_;
};

// How a body of a group ends.
enum class Ending { Commit, ReturnFalse, FailedStatement, Throw };

TEST_F(GroupCommitTest, EachBodyOfAGroupIsKeptOrRolledBackAlone) {
    const std::vector<Ending> endings = {Ending::Commit, Ending::ReturnFalse,
                                         Ending::FailedStatement, Ending::Throw};
    constexpr long long kBodies = 32;
    const auto endingOf = [&](long long id) {
        return endings[static_cast<std::size_t>(id) % endings.size()];
    };
    const std::string read = "SELECT v FROM t WHERE id = $1";
    db_->SoleWriter();
    // Remembered answers of "not there": each caller's commit must make its own stale.
    for (long long id = 0; id < kBodies; ++id) ASSERT_TRUE(db_->ExecRead(read, {id}).Empty());
    std::atomic<int> sawOwnWrite = 0;
    std::vector<Body> bodies;
    for (long long id = 0; id < kBodies; ++id) {
        bodies.push_back([&, id, ending = endingOf(id)](DbSession& session) {
            if (!Insert(session, id)) return false;
            if (!session.Exec(read, {id}).Empty()) ++sawOwnWrite;
            if (ending == Ending::FailedStatement) Insert(session, id);  // the same key again
            if (ending == Ending::Throw) throw std::runtime_error("the body gave up");
            return ending != Ending::ReturnFalse;
        });
    }
    std::atomic<int> staleAfterCommit = 0;
    const long long framesBefore = WalFrames();
    const std::vector<bool> committed = RunTogether(bodies, [&](std::size_t i, bool done) {
        if (done && db_->ExecRead(read, {static_cast<long long>(i)}).Empty()) ++staleAfterCommit;
    });
    const long long framesAfter = WalFrames();

    int kept = 0;
    for (long long id = 0; id < kBodies; ++id) {
        const bool commits = endingOf(id) == Ending::Commit;
        EXPECT_EQ(committed[static_cast<std::size_t>(id)], commits) << id;
        EXPECT_EQ(!db_->Exec(read, {id}).Empty(), commits) << id;
        kept += commits ? 1 : 0;
    }
    EXPECT_EQ(Rows(), kept);
    EXPECT_EQ(sawOwnWrite, kBodies);
    EXPECT_EQ(staleAfterCommit, 0);
    // A commit each would append the table's page each time; two groups append about two.
    EXPECT_LT(framesAfter - framesBefore, kept / 2) << kept << " bodies kept";
}

// Files of this process may not grow past their size now, as on a full disk, while it lives.
class FileSizeCap {
public:
    explicit FileSizeCap(std::uintmax_t bytes) {
        previousSignal_ = std::signal(SIGXFSZ, SIG_IGN);  // a write past the cap fails instead
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit capped = previous_;
        capped.rlim_cur = static_cast<rlim_t>(bytes);
        applied_ = setrlimit(RLIMIT_FSIZE, &capped) == 0;
    }
    ~FileSizeCap() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousSignal_);
    }
    bool applied() const { return applied_; }

private:
    rlimit previous_{};
    void (*previousSignal_)(int) = SIG_DFL;
    bool applied_ = false;
};

TEST_F(GroupCommitTest, AFailedCommitFailsEveryMemberAndKeepsNothing) {
    constexpr long long kBodies = 8;
    std::vector<Body> bodies;
    std::atomic<int> ran = 0;
    for (long long id = 0; id < kBodies; ++id) {
        bodies.push_back([&, id](DbSession& session) {
            ++ran;
            // Small enough to stay in memory until the commit writes it to the log.
            return Insert(session, id, std::string(20000, 'x'));
        });
    }
    std::vector<bool> committed;
    {
        const FileSizeCap cap(std::filesystem::file_size(path_.string() + "-wal"));
        ASSERT_TRUE(cap.applied());
        committed = RunTogether(bodies);
    }
    EXPECT_EQ(ran, kBodies) << "each body runs once: a failed write is no conflict";
    for (long long id = 0; id < kBodies; ++id) {
        EXPECT_FALSE(committed[static_cast<std::size_t>(id)]) << id;
    }
    EXPECT_EQ(Rows(), 0);
    // The file is whole and takes the next transaction.
    EXPECT_TRUE(db_->Transaction([](DbSession& session) { return Insert(session, 100); }));
    db_.reset();
    std::string error;
    db_ = SqliteDatabase::Open(path_.string(), error);
    ASSERT_NE(db_, nullptr) << error;
    EXPECT_EQ(Rows(), 1);
}

TEST_F(GroupCommitTest, ATransactionBegunInsideABodyFailsInsteadOfWaitingForItself) {
    bool nested = true;
    EXPECT_TRUE(db_->Transaction([&](DbSession& session) {
        nested = db_->Transaction([](DbSession& inner) { return Insert(inner, 2); });
        return Insert(session, 1);
    }));
    EXPECT_FALSE(nested);
    EXPECT_EQ(Rows(), 1);
}

// A stand-in session: a conflict cannot be made to happen on demand in SQLite (a held write lock
// is waited for), so the runner below reports one as the database would.
class NoSession final : public DbSession {
public:
    SqlResult Exec(std::string_view, const std::vector<SqlParam>&) override { return {}; }
    Dialect dialect() const override { return Dialect::Postgres; }
};

TEST(GroupCommitQueueTest, ABodyWhoseRunMetAConflictRunsAgainInALaterGroup) {
    struct Case {
        const char* name;
        int conflicts;  // runs of the body that meet a conflict before one succeeds
        bool committed;
        int runs;
    };
    constexpr int kAttempts = 3;
    for (const Case& c : {Case{"once", 1, true, 2}, Case{"every time", 100, false, kAttempts}}) {
        std::map<const Body*, int> runs;
        NoSession session;
        GroupCommit group(
            [&](std::span<GroupCommit::Member* const> members) {
                for (GroupCommit::Member* member : members) {
                    const bool kept = (*member->body)(session);
                    const int run = ++runs[member->body];
                    member->outcome = run <= c.conflicts ? GroupCommit::Outcome::Retry
                                      : kept             ? GroupCommit::Outcome::Committed
                                                         : GroupCommit::Outcome::RolledBack;
                }
            },
            kAttempts, 16);
        int bodyRuns = 0;
        const Body body = [&](DbSession&) { return ++bodyRuns > 0; };
        EXPECT_EQ(group.Run(body), c.committed) << c.name;
        EXPECT_EQ(bodyRuns, c.runs) << c.name;
        EXPECT_EQ(group.Queued(), 0u) << c.name;
    }
}

// Grouped transactions on PostgreSQL: one transaction for the whole group and no savepoints, so a
// body that cannot share it sends the group back to a transaction per body.
class PostgresGroupTest : public ::testing::Test {
protected:
    void SetUp() override {
        TORVA_SKIP_UNLESS_AVAILABLE(Backend::Postgres);
        database_ = std::make_unique<TestDatabase>(Backend::Postgres);
        ASSERT_TRUE(database_->ok()) << database_->error();
        db_ = dynamic_cast<PostgresDatabase*>(&database_->db());
        ASSERT_NE(db_, nullptr);
        // A deferred reference is checked only at the commit: a way to make one fail.
        ASSERT_TRUE(db_->Exec("CREATE TABLE t (id BIGINT PRIMARY KEY, v TEXT NOT NULL, ref BIGINT "
                              "REFERENCES t (id) DEFERRABLE INITIALLY DEFERRED)")
                        .ok);
    }

    std::vector<bool> Grouped(const std::vector<Body>& bodies) {
        return RunInOneGroup(
            bodies, [&](const Body& body) { return db_->GroupedTransaction(body); },
            [&] { return db_->QueuedTransactions(); });
    }

    // `dangling`: refers to a row no one makes.
    static bool Insert(DbSession& session, long long id, bool dangling = false) {
        const char* sql = dangling ? "INSERT INTO t (id, v, ref) VALUES ($1, 'v', 999)"
                                   : "INSERT INTO t (id, v) VALUES ($1, 'v')";
        return session.Exec(sql, {id}).ok;
    }
    static long long TransactionId(DbSession& session) {
        return session.Exec("SELECT txid_current()").Int(0, 0).value_or(-1);
    }
    bool Stored(long long id) { return !db_->Exec("SELECT 1 FROM t WHERE id = $1", {id}).Empty(); }

    std::unique_ptr<TestDatabase> database_;
    PostgresDatabase* db_ = nullptr;
};

// How a body of a group ends; those after a change cannot share the group's transaction.
enum class GroupEnding { Commit, Refuse, RefuseAfterChange, FailedStatement, ThrowAfterChange };

TEST_F(PostgresGroupTest, EachBodyIsKeptOrRefusedAloneAndCleanOnesShareOneTransaction) {
    using enum GroupEnding;
    struct Case {
        const char* name;
        std::vector<GroupEnding> closes;  // the first runs alone, the others as one group
        bool shared;                      // the group's committed bodies ran in one transaction
    };
    const std::vector<Case> cases = {
        {"commits and clean refusals", {Commit, Commit, Refuse, Commit, Refuse, Commit}, true},
        {"a failed statement", {Commit, Commit, FailedStatement, Commit}, false},
        {"a refusal after a change", {Commit, Commit, RefuseAfterChange, Commit}, false},
        {"a throw after a change", {Commit, ThrowAfterChange, Commit, Commit}, false},
    };
    long long next = 0;
    for (const Case& c : cases) {
        const long long first = next;
        std::vector<long long> transactions(c.closes.size(), -1);
        std::vector<Body> bodies;
        for (std::size_t i = 0; i < c.closes.size(); ++i) {
            bodies.push_back([&, i, close = c.closes[i], id = next++](DbSession& session) {
                transactions[i] = TransactionId(session);
                if (close == Refuse) return false;
                if (!Insert(session, id)) return false;
                if (close == FailedStatement) Insert(session, id);  // the same key again
                if (close == ThrowAfterChange) throw std::runtime_error("the body gave up");
                return close != RefuseAfterChange;
            });
        }
        const std::vector<bool> committed = Grouped(bodies);
        std::set<long long> groupTransactions;
        int groupCommits = 0;
        for (std::size_t i = 0; i < c.closes.size(); ++i) {
            const bool commits = c.closes[i] == Commit;
            EXPECT_EQ(committed[i], commits) << c.name << ", body " << i;
            EXPECT_EQ(Stored(first + static_cast<long long>(i)), commits) << c.name << ", " << i;
            if (i > 0 && commits) {
                groupTransactions.insert(transactions[i]);
                ++groupCommits;
            }
        }
        EXPECT_EQ(groupTransactions.size(), c.shared ? 1u : static_cast<std::size_t>(groupCommits))
            << c.name;
    }
}

TEST_F(PostgresGroupTest, AFailedCommitFailsEveryMemberAndKeepsNothing) {
    constexpr long long kBodies = 6;
    std::atomic<int> ran = 0;
    std::vector<Body> bodies = {[](DbSession& session) { return Insert(session, 0); }};
    for (long long id = 1; id < kBodies; ++id) {
        bodies.push_back([&, id](DbSession& session) {
            ++ran;
            // One member refers to a row no one makes: its own statements pass, the commit fails.
            return Insert(session, id, id == 3);
        });
    }
    const std::vector<bool> committed = Grouped(bodies);
    EXPECT_TRUE(committed[0]);
    EXPECT_EQ(ran, kBodies - 1) << "each body runs once: a refused commit is no conflict";
    for (long long id = 1; id < kBodies; ++id) {
        EXPECT_FALSE(committed[static_cast<std::size_t>(id)]) << id;
        EXPECT_FALSE(Stored(id)) << id;
    }
    // The connection takes the next group.
    EXPECT_TRUE(db_->GroupedTransaction([](DbSession& session) { return Insert(session, 100); }));
    EXPECT_TRUE(Stored(100));
}

}  // namespace
}  // namespace torva::server

namespace torva::test {
namespace {

const std::string kProgram = TORVA_SERVER_PROGRAM;
constexpr int kGames = 64;
constexpr int kSeats = 3;
constexpr int kStepsPerGame = 3;

// One game of guests on the server, made and filled: its players make its moves.
struct ReadyGame {
    std::vector<std::unique_ptr<ProtocolClient>> seats;
    GameState state;  // as the maker polled it
};

std::optional<ReadyGame> MakeGame(const std::string& url, const std::string& caFile,
                                  const std::string& accessCode) {
    ReadyGame game;
    for (int i = 0; i < kSeats; ++i) {
        auto& seat =
            game.seats.emplace_back(std::make_unique<ProtocolClient>(url, caFile, accessCode));
        const auto login = seat->LoginFree();
        if (!login || login->error.value_or("") != "2") return std::nullopt;
    }
    ProtocolClient& maker = *game.seats.front();
    if (!maker.Make(maker.NewGameState(0, kSeats)) || maker.gameId == "-1") return std::nullopt;
    for (int i = 1; i < kSeats; ++i) {
        const auto joined = game.seats[static_cast<std::size_t>(i)]->Join(maker.gameId);
        if (!joined || joined->dataconnect != "700") return std::nullopt;
    }
    const auto polled = maker.Table();
    if (!polled) return std::nullopt;
    game.state = *polled;
    return game;
}

TEST(GroupCommitServerTest, SixtyFourConcurrentStepsAreAllAcceptedAndSurviveAKill) {
    TempFolder folder("torva-group-server");
    const std::string dir = (folder.path() / "server").string();
    std::string report;
    ASSERT_EQ(RunProgram(kProgram, {"init", dir, "--port", "0"}, report), 0) << report;
    std::smatch match;
    ASSERT_TRUE(std::regex_search(report, match, std::regex("secret_code *= *([A-Za-z0-9]{37})")));
    const std::string accessCode = match[1].str();
    ASSERT_TRUE(std::regex_search(report, match, std::regex("ca_file *= *(\\S+)")));
    const std::string caFile = match[1].str();
    ServerProcess server;
    ASSERT_TRUE(server.Start(kProgram, {"run", dir}, (folder.path() / "log").string()))
        << server.output();
    const std::string url = "https://127.0.0.1:" + std::to_string(server.Port());

    std::vector<std::optional<ReadyGame>> games(kGames);
    {
        constexpr int kMakers = 8;
        std::vector<std::thread> makers;
        for (int m = 0; m < kMakers; ++m) {
            makers.emplace_back([&, m] {
                for (int g = m; g < kGames; g += kMakers)
                    games[static_cast<std::size_t>(g)] = MakeGame(url, caFile, accessCode);
            });
        }
        for (std::thread& maker : makers) maker.join();
    }
    for (const auto& game : games) ASSERT_TRUE(game.has_value()) << "a game could not be made";

    // The server deals every game on its polls; each waits for its first player's turn.
    std::string error;
    const auto reader = server::OpenDatabase(dir + "/torva.sqlite", error);
    ASSERT_NE(reader, nullptr) << error;
    const auto idOf = [](const ReadyGame& game) { return std::stoll(game.seats.front()->gameId); };
    for (const auto& game : games) {
        for (int tries = 0; tries < 100 && !server::LegalMoves::Of(*reader, idOf(*game)); ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            game->seats.front()->Table();
        }
        ASSERT_TRUE(server::LegalMoves::Of(*reader, idOf(*game))) << "no player's turn came";
    }

    // Every game's players make their moves at once, one circle of moves one after another.
    std::barrier start(kGames);
    std::vector<int> accepted(kGames, 0);
    std::vector<std::thread> steppers;
    for (int g = 0; g < kGames; ++g) {
        steppers.emplace_back([&, g] {
            ReadyGame& game = *games[static_cast<std::size_t>(g)];
            start.arrive_and_wait();
            for (int s = 0; s < kStepsPerGame; ++s) {
                const auto move = server::LegalMoves::Of(*reader, idOf(game));
                if (!move) return;
                ProtocolClient& mover = *game.seats.at(static_cast<std::size_t>(move->seat));
                const auto reply = json::Read<GameState>(mover.Step(move->sent).body);
                if (!reply || reply->gameTurn.netindex != mover.gameId ||
                    reply->gameTurn.gameturnindex != move->sent.gameTurn.gameturnindex + 1) {
                    return;
                }
                ++accepted[static_cast<std::size_t>(g)];
                game.state.gameTurn.gameturnindex = reply->gameTurn.gameturnindex;
            }
        });
    }
    for (std::thread& stepper : steppers) stepper.join();
    for (int g = 0; g < kGames; ++g) {
        EXPECT_EQ(accepted[static_cast<std::size_t>(g)], kStepsPerGame) << "game " << g;
    }

    // A reply is sent only once its commit is on the disk: a kill right after loses nothing.
    EXPECT_EQ(server.Stop(SIGKILL), 128 + SIGKILL);
    const auto reopened = server::OpenDatabase(dir + "/torva.sqlite", error);
    ASSERT_NE(reopened, nullptr) << error;
    for (const auto& game : games) {
        const auto stored = reopened->Exec("SELECT step FROM games WHERE id = $1",
                                           {std::stoll(game->seats.front()->gameId)});
        EXPECT_EQ(stored.Int(0, 0), game->state.gameTurn.gameturnindex)
            << "game " << game->seats.front()->gameId;
    }
}

}  // namespace
}  // namespace torva::test
