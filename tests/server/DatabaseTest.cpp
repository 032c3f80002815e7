// The storage back ends against real databases: the schema, parameters, transactions, racing
// writers from two processes' worth of connections, and a commit surviving a killed process.
#include <atomic>
#include <csignal>
#include <limits>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "server/storage/Migrator.h"
#include "server/storage/Schema.h"
#include "tests/server/support/TestDatabases.h"

namespace torva::server {
namespace {

// Runs the same checks on each storage back end through the Database interface: migrations,
// parameters and columns, transactions, races, lost connections and a killed process. The fixture
// supplies a database with the schema already in place, and tests add small tables of their own.
// Where a test needs another process's view, it opens a second Database on the same target or
// forks. Tests of the migrations themselves start from a separate database without the schema.
// Racing threads wait on a shared flag so that their statements overlap.
class DatabaseTest : public BackendTest {
protected:
    // A second Database on the same data, as another server process would have.
    std::unique_ptr<Database> OpenAgain() {
        std::string error;
        std::unique_ptr<Database> other = OpenDatabase(database().Target(), error);
        // This is an EXPECT because the function returns a value, so a failure doesn't end the
        // test. Callers must check for null before using the result.
        EXPECT_NE(other, nullptr) << error;
        return other;
    }

    // ASSERT_TRUE returns from this helper alone. After a failure the calling test goes on, and
    // its later statements fail on the missing table.
    void MakeTable(const std::string& sql) {
        SqlResult made = db().Exec(sql);
        ASSERT_TRUE(made.ok) << made.error;
    }

    long long Count(const std::string& table) {
        // The table name is pasted into the SQL, since a parameter cannot stand for a name, so
        // pass fixed names only.
        SqlResult counted = db().Exec("SELECT COUNT(*) FROM " + table);
        EXPECT_TRUE(counted.ok) << counted.error;
        // A failed query gives -1, which no real count can equal.
        return counted.Int(0, 0).value_or(-1);
    }
};

TEST_P(DatabaseTest, MigrationsMakeEveryTableOnceAndKeepData) {
    for (const char* table :
         {"players", "games", "seats", "chat", "likes", "friend_requests", "complaints", "scores",
          "scores_sent", "links", "rate_limits", "game_steps"}) {
        EXPECT_EQ(Count(table), 0) << table;
    }
    // The version table holds one row per applied migration, so its row count must match the
    // program's list.
    EXPECT_EQ(Count("schema_version"), static_cast<long long>(SchemaMigrations().size()));
    ASSERT_TRUE(
        db().Exec("INSERT INTO players (name, created) VALUES ($1, $2)", {std::string("kept"), 1LL})
            .ok);

    std::string error;
    // Starting at -1 shows that ApplyMigrations itself reported the 0, meaning there was nothing
    // left to apply.
    int applied = -1;
    ASSERT_TRUE(ApplyMigrations(db(), error, &applied)) << error;
    EXPECT_EQ(applied, 0);
    std::unique_ptr<Database> reopened = OpenAgain();
    ASSERT_NE(reopened, nullptr);
    SqlResult kept = reopened->Exec("SELECT name FROM players");
    ASSERT_EQ(kept.rows.size(), 1u);
    EXPECT_EQ(kept.Text(0, 0), "kept");
    EXPECT_EQ(Count("schema_version"), static_cast<long long>(SchemaMigrations().size()));
}

// Server processes starting at once on one fresh database: each migration is applied once.
// A database of the schema before the seats' views: its waiting games' seats see the whole state
// (no card is dealt yet), and its running games fall due at once, so their next poll writes them.
TEST_P(DatabaseTest, TheSeatViewsMigrationServesTheGamesAlreadyThere) {
    // The false leaves this database without the schema, so that the test can build an old one by
    // hand.
    TestDatabase old(GetParam(), false);
    ASSERT_TRUE(old.ok()) << old.error();
    Database& db = old.db();
    ASSERT_TRUE(db.Exec("CREATE TABLE schema_version (version INTEGER PRIMARY KEY, applied BIGINT "
                        "NOT NULL)")
                    .ok);
    for (const Migration& migration : SchemaMigrations()) {
        // Stopping after version 3 leaves the later migrations to ApplyMigrations below. The
        // version rows written here are what tell it where to resume.
        if (migration.version > 3) continue;
        for (const std::string& statement : MigrationStatements(migration, db.dialect()))
            ASSERT_TRUE(db.Exec(statement).ok) << statement;
        ASSERT_TRUE(db.Exec("INSERT INTO schema_version (version, applied) VALUES ($1, 0)",
                            {static_cast<long long>(migration.version)})
                        .ok);
    }
    // Status 0 is a waiting game and 1 a running one. Both get the same state and a step_time of
    // 20, so any difference after the migration comes from the status.
    for (const long long status : {0LL, 1LL}) {
        ASSERT_TRUE(db.Exec("INSERT INTO games (gamename, variant, seats, maker, status, state, "
                            "state_at_id, state_at_seconds, state_at_message, created, step_time) "
                            "VALUES ('torva', 0, 2, 1, $1, '{\"a\":1}', 2, 3, 4, 10, 20)",
                            {status})
                        .ok);
    }
    // Selecting from games gives each game one seat without the test having to know the generated
    // ids.
    ASSERT_TRUE(
        db.Exec("INSERT INTO seats (game_id, seat, netindex) SELECT id, 0, 1 FROM games").ok);
    std::string error;
    ASSERT_TRUE(ApplyMigrations(db, error)) << error;
    // Ordering by status fixes the rows: 0 is the waiting game and 1 the running one.
    const SqlResult seats = db.Exec(
        "SELECT g.status, s.view_text, s.view_at_id, s.view_at_seconds, s.view_at_message, "
        "g.next_due FROM seats s JOIN games g ON g.id = s.game_id ORDER BY g.status");
    ASSERT_EQ(seats.rows.size(), 2u) << seats.error;
    EXPECT_EQ(seats.Text(0, 1), "{\"a\":1}");  // waiting: the whole state
    EXPECT_EQ(seats.Int(0, 2), 2);
    EXPECT_EQ(seats.Int(0, 3), 3);
    EXPECT_EQ(seats.Int(0, 4), 4);
    EXPECT_FALSE(seats.Int(0, 5).has_value());
    EXPECT_EQ(seats.Text(1, 1), "");  // running: written by the referee on the next poll
    // The running game's next_due is taken from its step_time of 20, whereas the waiting game's
    // stays NULL.
    EXPECT_EQ(seats.Int(1, 5), 20);
}

// Four separate Database objects stand in for four server processes. None may fail, including
// those that find another one already migrating.
TEST_P(DatabaseTest, ProcessesStartingTogetherMigrateOnce) {
    TestDatabase fresh(GetParam(), false);
    ASSERT_TRUE(fresh.ok()) << fresh.error();
    constexpr int kProcesses = 4;
    std::vector<std::unique_ptr<Database>> processes;
    for (int i = 0; i < kProcesses; ++i) {
        std::string error;
        // All are opened before any thread starts, so the race is over the migrations and not over
        // connecting.
        processes.push_back(fresh.OpenUnmigrated(error));
        ASSERT_NE(processes.back(), nullptr) << error;
    }
    std::atomic<int> applied = 0;
    std::atomic<int> failed = 0;
    std::atomic<bool> go = false;
    std::vector<std::thread> threads;
    for (auto& process : processes) {
        // The init-capture binds db to this round's Database, so the thread doesn't depend on the
        // loop variable.
        threads.emplace_back([&, &db = *process] {
            while (!go) std::this_thread::yield();
            std::string error;
            int count = 0;
            if (!ApplyMigrations(db, error, &count)) {
                ++failed;
                ADD_FAILURE() << error;
            }
            applied += count;
        });
    }
    go = true;
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failed, 0);
    // How the work is split among the four is open, but the sum is not: a migration applied twice
    // would push it above the list's size, and one left out would keep it below.
    EXPECT_EQ(applied, static_cast<int>(SchemaMigrations().size()));
    SqlResult versions = fresh.db().Exec("SELECT COUNT(*) FROM schema_version");
    EXPECT_EQ(versions.Int(0, 0), static_cast<long long>(SchemaMigrations().size()));
}

TEST_P(DatabaseTest, RefusesASchemaNewerThanTheProgram) {
    // A version far above the program's own list stands for a database that a later program has
    // migrated.
    ASSERT_TRUE(
        db().Exec("INSERT INTO schema_version (version, applied) VALUES ($1, 0)", {1000000LL}).ok);
    std::string error;
    EXPECT_FALSE(ApplyMigrations(db(), error));
    EXPECT_NE(error.find("newer"), std::string::npos) << error;
}

TEST_P(DatabaseTest, ParametersRoundTrip) {
    MakeTable("CREATE TABLE echo (id INTEGER NOT NULL, t TEXT, n BIGINT)");
    // The texts hold quotes, SQL and placeholder look-alikes, which must be stored as plain data.
    // The empty string must stay distinct from NULL, and the numbers reach both ends of the 64-bit
    // range.
    const std::vector<SqlParam> values = {
        std::string("O'Brien said \"hi\" \\ done"),
        std::string("'); DROP TABLE echo; --"),
        std::string("$1 $2 ? :name @x"),
        std::string("\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0 \xE2\x99\xA0\xE2\x99\xA5 \xE6\x97\xA5"),
        std::string(),
        std::string(100000, 'x'),
        0LL,
        -1LL,
        std::numeric_limits<long long>::max(),
        std::numeric_limits<long long>::min(),
        nullptr,
    };
    for (std::size_t i = 0; i < values.size(); ++i) {
        const bool text = std::holds_alternative<std::string>(values[i]);
        const SqlParam none = nullptr;
        // Each value goes into the column of its kind and NULL into the other. The last value,
        // nullptr, leaves both columns NULL.
        SqlResult stored = db().Exec(
            "INSERT INTO echo (id, t, n) VALUES ($1, $2, $3)",
            {static_cast<long long>(i), text ? values[i] : none, text ? none : values[i]});
        ASSERT_TRUE(stored.ok) << i << ": " << stored.error;
        EXPECT_EQ(stored.affected, 1);
    }
    // The full count also shows that the DROP TABLE text was stored and not run.
    EXPECT_EQ(Count("echo"), static_cast<long long>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i) {
        SqlResult back =
            db().Exec("SELECT t, n FROM echo WHERE id = $1", {static_cast<long long>(i)});
        ASSERT_EQ(back.rows.size(), 1u) << i << ": " << back.error;
        if (const auto* text = std::get_if<std::string>(&values[i])) {
            EXPECT_EQ(back.Text(0, 0), *text) << i;
            // Matching on the text finds exactly this row.
            SqlResult found = db().Exec("SELECT id FROM echo WHERE t = $1", {*text});
            ASSERT_EQ(found.rows.size(), 1u) << i;
            EXPECT_EQ(found.Int(0, 0), static_cast<long long>(i));
        } else if (const auto* number = std::get_if<long long>(&values[i])) {
            EXPECT_EQ(back.Int(0, 1), *number) << i;
        } else {
            EXPECT_EQ(back.Text(0, 0), std::nullopt);
            EXPECT_EQ(back.Text(0, 1), std::nullopt);
        }
    }
}

// Bytes of every value, NUL included, stored and matched as they are, and read back as bytes
// whatever form the back end sends them in.
TEST_P(DatabaseTest, BinaryParametersRoundTrip) {
    // The two dialects name their binary column type differently; the rest of the test is the same
    // for both.
    MakeTable(std::string("CREATE TABLE bytes (id INTEGER NOT NULL, b ") +
              (db().dialect() == Dialect::Sqlite ? "BLOB" : "BYTEA") + ")");
    std::string every;
    for (int i = 0; i < 256; ++i) every += static_cast<char>(i);
    // The single NUL needs an explicit length, because a plain C string would end before it. The
    // text starting with \x41 looks like PostgreSQL's hex form for bytes and must come back
    // unchanged, not as the letter A.
    const std::vector<std::string> values = {every, std::string(), std::string("\0", 1),
                                             "\\x41 not hex", std::string(200000, '\0') + every};
    for (std::size_t i = 0; i < values.size(); ++i) {
        SqlResult stored = db().Exec("INSERT INTO bytes (id, b) VALUES ($1, $2)",
                                     {static_cast<long long>(i), SqlBlob{values[i]}});
        ASSERT_TRUE(stored.ok) << i << ": " << stored.error;
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        SqlResult back =
            db().Exec("SELECT b FROM bytes WHERE id = $1", {static_cast<long long>(i)});
        ASSERT_EQ(back.rows.size(), 1u) << i << ": " << back.error;
        EXPECT_EQ(back.Text(0, 0), values[i]) << i;
        // The value is wrapped in SqlBlob here too, so that it is compared as bytes and not as
        // text.
        SqlResult found = db().Exec("SELECT id FROM bytes WHERE b = $1", {SqlBlob{values[i]}});
        ASSERT_EQ(found.rows.size(), 1u) << i << ": " << found.error;
        EXPECT_EQ(found.Int(0, 0), static_cast<long long>(i));
    }
}

TEST_P(DatabaseTest, RefusesBadStatementsAndParameters) {
    MakeTable("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)");
    struct Case {
        const char* name;
        const char* sql;
        std::vector<SqlParam> params;
    };
    // The NUL case passes its length of 3, otherwise the text would be cut to "a" and be accepted.
    const std::vector<Case> cases = {
        {"NUL in text", "INSERT INTO t (id, v) VALUES (1, $1)", {std::string("a\0b", 3)}},
        {"too few parameters", "INSERT INTO t (id, v) VALUES ($1, $2)", {1LL}},
        {"too many parameters", "INSERT INTO t (id, v) VALUES ($1, 'x')", {1LL, 2LL}},
        {"two statements",
         "INSERT INTO t (id, v) VALUES (1, 'a'); INSERT INTO t VALUES (2, 'b')",
         {}},
        {"syntax", "INSERT INTO t (id, v) VALUE (1, 'a')", {}},
        {"no table", "SELECT * FROM missing", {}},
    };
    for (const Case& c : cases) {
        SqlResult result = db().Exec(c.sql, c.params);
        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_FALSE(result.error.empty()) << c.name;
    }
    // This also shows that the first half of the two-statement text did not run on its own: its
    // row would make the count 1.
    EXPECT_EQ(Count("t"), 0);
    // The same connections still work.
    EXPECT_TRUE(db().Exec("INSERT INTO t (id, v) VALUES ($1, $2)", {1LL, std::string("a")}).ok);
}

TEST_P(DatabaseTest, ReadsColumnsByKind) {
    MakeTable("CREATE TABLE k (id INTEGER NOT NULL, t TEXT, n BIGINT, r DOUBLE PRECISION)");
    ASSERT_TRUE(db().Exec("INSERT INTO k VALUES (1, 'abc', 42, 1.5), (2, NULL, NULL, NULL), "
                          "(3, '12x', -7, 1000)")
                    .ok);
    SqlResult rows = db().Exec("SELECT t, n, r FROM k ORDER BY id");
    ASSERT_EQ(rows.rows.size(), 3u) << rows.error;
    EXPECT_EQ(rows.Text(0, 0), "abc");
    EXPECT_EQ(rows.Int(0, 1), 42);
    EXPECT_EQ(rows.Real(0, 2), 1.5);
    EXPECT_EQ(rows.Real(2, 2), 1000.0);
    EXPECT_EQ(rows.Int(2, 1), -7);
    // A NULL cell reads as no value through all three readers, never as an empty text or a zero.
    for (std::size_t column = 0; column < 3; ++column) {
        EXPECT_EQ(rows.Text(1, column), std::nullopt);
        EXPECT_EQ(rows.Int(1, column), std::nullopt);
        EXPECT_EQ(rows.Real(1, column), std::nullopt);
    }
    EXPECT_EQ(rows.Int(0, 0), std::nullopt);   // "abc"
    EXPECT_EQ(rows.Int(2, 0), std::nullopt);   // "12x"
    EXPECT_EQ(rows.Real(2, 0), std::nullopt);  // "12x"
    EXPECT_EQ(rows.Text(3, 0), std::nullopt);  // no such row
    EXPECT_EQ(rows.Int(0, 3), std::nullopt);   // no such column
    // A SELECT reports no affected rows, however many it returns.
    EXPECT_EQ(rows.affected, 0);
}

// Fills a result by hand, with no database, to pin down which texts count as numbers. Signs alone,
// spaces, hex and trailing characters are refused, and so is 99999999999999999999, which exceeds
// the long long maximum of 9223372036854775807.
TEST(SqlResultTest, NumbersOnlyFromWholeTexts) {
    SqlResult result;
    for (const char* text :
         {"", " 1", "1 ", "0x10", "1e3", "99999999999999999999", "-", "inf", "nan", "1.5"}) {
        result.rows.push_back({std::string(text)});
    }
    for (std::size_t row = 0; row < result.rows.size(); ++row) {
        EXPECT_EQ(result.Int(row, 0), std::nullopt) << *result.rows[row][0];
    }
    // Rows 4 and 9 are "1e3" and "1.5": refused as integers above, yet valid as reals. Rows 7 and
    // 8, "inf" and "nan", are refused as both.
    EXPECT_EQ(result.Real(4, 0), 1000.0);
    EXPECT_EQ(result.Real(9, 0), 1.5);
    EXPECT_EQ(result.Real(7, 0), std::nullopt);
    EXPECT_EQ(result.Real(8, 0), std::nullopt);
    EXPECT_EQ(result.Real(0, 0), std::nullopt);
}

TEST_P(DatabaseTest, TransactionsCommitOrLeaveNothing) {
    MakeTable("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)");
    auto insert = [](DbSession& session, long long id) {
        return session.Exec("INSERT INTO t (id, v) VALUES ($1, 'x')", {id}).ok;
    };
    // The insert succeeds first and the body then returns false, so the empty table shows a real
    // rollback.
    EXPECT_FALSE(db().Transaction([&](DbSession& session) { return insert(session, 1) && false; }));
    EXPECT_EQ(Count("t"), 0);

    // A failed statement spoils the transaction even when the body goes on.
    int refusedAfterFailure = 0;
    EXPECT_FALSE(db().Transaction([&](DbSession& session) {
        insert(session, 2);
        insert(session, 2);  // duplicate key
        // Id 3 is free, so this insert can be refused only because of the earlier failure. SQLite
        // alone would carry on after a duplicate key, so there the session has to do the refusing.
        if (!insert(session, 3)) ++refusedAfterFailure;
        return true;
    }));
    EXPECT_EQ(refusedAfterFailure, 1);
    EXPECT_EQ(Count("t"), 0);

    // An exception from the body must not reach the caller: the transaction is rolled back and
    // reported as false.
    EXPECT_FALSE(db().Transaction([&](DbSession& session) -> bool {
        insert(session, 4);
        throw std::runtime_error("body failed");
    }));
    EXPECT_EQ(Count("t"), 0);

    EXPECT_TRUE(db().Transaction([&](DbSession& session) {
        SqlResult inside = session.Exec("SELECT COUNT(*) FROM t");
        // The count was taken before the two inserts, so it must be 0 although the final count is
        // 2.
        return insert(session, 5) && insert(session, 6) && inside.Int(0, 0) == 0;
    }));
    EXPECT_EQ(Count("t"), 2);
}

// A read may be remembered, but never past a change: after every kind of committed write it
// answers what the database holds, and a write that was rolled back changes nothing.
TEST_P(DatabaseTest, AReadAnswersWhatTheDatabaseHoldsAfterEveryChange) {
    MakeTable("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)");
    // Called before the first read. All the writes that follow go through this same Database,
    // which can therefore notice each of them.
    db().SoleWriter();
    const std::string read = "SELECT v FROM t WHERE id = $1";
    // A missing row reads as "none", so one helper covers the times before the insert and after
    // the delete.
    auto value = [&] { return db().ExecRead(read, {1LL}).Text(0, 0).value_or("none"); };
    EXPECT_EQ(value(), "none");
    db().Exec("INSERT INTO t (id, v) VALUES (1, 'a')");
    EXPECT_EQ(value(), "a");
    // The same read again with no write between is the one that may be answered from memory.
    EXPECT_EQ(value(), "a");
    db().Exec("UPDATE t SET v = 'b' WHERE id = 1");
    EXPECT_EQ(value(), "b");
    db().Transaction(
        [](DbSession& session) { return session.Exec("UPDATE t SET v = 'c' WHERE id = 1").ok; });
    EXPECT_EQ(value(), "c");
    // Returning false rolls the update back, so "lost" must not turn up in a later read.
    db().Transaction([](DbSession& session) {
        session.Exec("UPDATE t SET v = 'lost' WHERE id = 1");
        return false;
    });
    EXPECT_EQ(value(), "c");
    // The text "1" and the number 1 are different parameters, so neither may be given the other's
    // remembered answer.
    EXPECT_EQ(db().ExecRead(read, {std::string("1")}).Text(0, 0).value_or("none"), "c")
        << "a text parameter is its own read";
    db().Exec("DELETE FROM t WHERE id = 1");
    EXPECT_EQ(value(), "none");
}

// Many threads over two pools run `attempt` at once; returns the sum of what they won.
int Race(Database& first, Database& second, const std::function<int(Database&, int)>& attempt) {
    constexpr int kThreadsPerPool = 6;
    std::atomic<int> wins = 0;
    std::atomic<bool> go = false;
    std::vector<std::thread> threads;
    for (int i = 0; i < 2 * kThreadsPerPool; ++i) {
        // Even threads use the first pool and odd ones the second, so 12 threads split six and
        // six.
        Database& db = i % 2 == 0 ? first : second;
        // The index is copied because the loop goes on changing i while the threads run.
        threads.emplace_back([&, i, &db = db] {
            while (!go) std::this_thread::yield();
            wins += attempt(db, i);
        });
    }
    go = true;
    // Joining comes before the return because the threads hold references to wins, go and the
    // caller's attempt.
    for (std::thread& thread : threads) thread.join();
    return wins;
}

TEST_P(DatabaseTest, ExactlyOneRacerTakesASeat) {
    MakeTable("CREATE TABLE t (id INTEGER PRIMARY KEY, owner BIGINT)");
    ASSERT_TRUE(db().Exec("INSERT INTO t (id, owner) VALUES (1, NULL)").ok);
    std::unique_ptr<Database> other = OpenAgain();
    ASSERT_NE(other, nullptr);
    std::atomic<int> winner = -1;
    const int wins = Race(db(), *other, [&](Database& racer, int i) {
        // The condition and the change are one statement, so there is no gap between checking the
        // seat and taking it. Losers get a successful result with 0 affected rows, not an error.
        SqlResult taken = racer.Exec("UPDATE t SET owner=$1 WHERE id=$2 AND owner IS NULL",
                                     {static_cast<long long>(i), 1LL});
        EXPECT_TRUE(taken.ok) << taken.error;
        if (taken.affected == 1) winner = i;
        return taken.affected == 1 ? 1 : 0;
    });
    EXPECT_EQ(wins, 1);
    // The stored owner must be the thread that was told it won, not merely some thread.
    EXPECT_EQ(db().Exec("SELECT owner FROM t WHERE id = 1").Int(0, 0), winner.load());
}

TEST_P(DatabaseTest, ExactlyOneRacerMakesEachStep) {
    MakeTable("CREATE TABLE t (id INTEGER PRIMARY KEY, step INTEGER NOT NULL)");
    ASSERT_TRUE(db().Exec("INSERT INTO t (id, step) VALUES (1, 0)").ok);
    std::unique_ptr<Database> other = OpenAgain();
    ASSERT_NE(other, nullptr);
    // The update takes effect only if the step is still the one the caller saw. A racer with an
    // outdated step changes no row.
    const char* const advance = "UPDATE t SET step = step + 1 WHERE id = $1 AND step = $2";

    // Everyone saw step 0.
    EXPECT_EQ(Race(db(), *other,
                   [&](Database& racer, int) {
                       return racer.Exec(advance, {1LL, 0LL}).affected == 1 ? 1 : 0;
                   }),
              1);

    // Everyone reads the step and tries to make the next, in a transaction, many times: no step
    // is made twice and none is lost.
    constexpr int kTries = 10;
    std::atomic<int> failures = 0;
    const int steps = Race(db(), *other, [&](Database& racer, int) {
        int made = 0;
        for (int t = 0; t < kTries; ++t) {
            bool advanced = false;
            const bool committed = racer.Transaction([&](DbSession& session) {
                // Cleared at the start of the body, so that a result from an earlier run can't
                // linger should the body be run more than once.
                advanced = false;
                SqlResult read = session.Exec("SELECT step FROM t WHERE id = $1", {1LL});
                const std::optional<long long> step = read.Int(0, 0);
                if (!step) return false;
                SqlResult moved = session.Exec(advance, {1LL, *step});
                advanced = moved.ok && moved.affected == 1;
                // Losing the race is still a success here: the update matched no row, and the
                // transaction commits without a change.
                return moved.ok;
            });
            if (!committed) ++failures;
            // A step counts only when its update changed the row and the commit went through.
            if (committed && advanced) ++made;
        }
        return made;
    });
    EXPECT_EQ(failures, 0);
    EXPECT_GT(steps, 0);
    // The 1 is the step made in the first race. If the second race reports 30 steps, the row must
    // stand at 31; a lower value means a lost step or one made twice.
    EXPECT_EQ(db().Exec("SELECT step FROM t WHERE id = 1").Int(0, 0), 1 + steps);
}

// A database server restarting cuts every connection; the next statements connect again.
TEST_P(DatabaseTest, LostConnectionsAreMadeAgain) {
    if (GetParam() == Backend::Sqlite) GTEST_SKIP() << "an SQLite file has no connection to lose";
    MakeTable("CREATE TABLE t (id INTEGER PRIMARY KEY)");
    std::unique_ptr<Database> other = OpenAgain();
    ASSERT_NE(other, nullptr);
    // Ends all other sessions on this database and spares the one running the query, which must
    // live to return its result.
    const char* const cut =
        "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() "
        "AND pid <> pg_backend_pid()";

    // The cut is sent through the second Database, so the first finds out only when it next uses a
    // connection.
    ASSERT_TRUE(other->Exec(cut).ok);
    SqlResult after = db().Exec("INSERT INTO t (id) VALUES ($1)", {1LL});
    EXPECT_TRUE(after.ok) << after.error;

    // Cut again, because a transaction has to recover at its very start, a different path from a
    // single statement.
    ASSERT_TRUE(other->Exec(cut).ok);
    EXPECT_TRUE(db().Transaction([](DbSession& session) {
        return session.Exec("INSERT INTO t (id) VALUES ($1)", {2LL}).ok;
    }));
    EXPECT_EQ(Count("t"), 2);
}

TEST_P(DatabaseTest, ACommitSurvivesTheProcessKilledRightAfter) {
    MakeTable("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT NOT NULL)");
    const std::string target = database().Target();
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        std::string error;
        // The child opens its own Database from the target text. Using the connections inherited
        // through fork would mix its traffic with the parent's.
        std::unique_ptr<Database> own = OpenDatabase(target, error);
        const bool done = own && own->Transaction([](DbSession& session) {
            return session.Exec("INSERT INTO t (id, v) VALUES ($1, $2)", {1LL, std::string("step")})
                .ok;
        });
        // SIGKILL can't be caught, so no destructor or orderly close runs after the commit.
        if (done) raise(SIGKILL);
        // _exit skips the exit handlers and the test framework's state copied from the parent.
        // Ending here and not by a signal tells the parent that the commit failed.
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child could not commit";
    EXPECT_EQ(WTERMSIG(status), SIGKILL);

    // Closing the parent's own Database first means that the row is read through a freshly opened
    // one.
    database().Close();
    std::unique_ptr<Database> reopened = OpenAgain();
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->Exec("SELECT v FROM t WHERE id = 1").Text(0, 0), "step");
}

// TEST_P bodies run only once they are instantiated; this line does that for the back ends.
TORVA_ON_EVERY_BACKEND(DatabaseTest);

}  // namespace
}  // namespace torva::server
