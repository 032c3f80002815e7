// The game log on both back ends: a played game's states kept and read back in step order, a step
// kept twice in one transaction, damaged rows refused with their step named, the purge by age and
// its timer, and `torva-server game-log` writing the steps as JSON lines through the real program.
#include <chrono>
#include <csignal>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Json.h"
#include "engine/TempFolder.h"
#include "server/services/GameLogPurge.h"
#include "server/services/ServerClock.h"
#include "server/services/ServerLog.h"
#include "server/storage/GameLog.h"
#include "server/storage/GameRows.h"
#include "server/storage/ZlibCodec.h"
#include "tests/server/support/HandlerHarness.h"
#include "tests/server/support/ServerProcess.h"
#include "tests/server/support/TestDatabases.h"
#include "tools/Simulator.h"

namespace torva::server {
namespace {

constexpr long long kDay = 86400;

// Every committed state of one robot game to its end, in order: a real game's steps.
std::vector<GameState> PlayGame() {
    SimOptions options;
    options.players = 3;
    options.seed = 16;
    std::stringstream lines;
    const SimSummary summary = Simulator(options).Run(&lines);
    EXPECT_TRUE(summary.Ok()) << summary.firstProblem;
    std::vector<GameState> states;
    // The simulator writes one JSON state per line. The checks are EXPECT rather than ASSERT
    // because a function that returns a value cannot use ASSERT; an unreadable line therefore
    // fails the test but is left out of the list.
    for (std::string line; std::getline(lines, line);) {
        if (line.empty()) continue;
        auto state = json::Read<GameState>(line);
        EXPECT_TRUE(state.has_value()) << line;
        if (state) states.push_back(std::move(*state));
    }
    // The tests below index this list directly, up to state 4, so a game that ended too early must
    // show up here.
    EXPECT_GT(states.size(), 10u);
    return states;
}

// The game is played at the first call and then shared by reference for the rest of the program. A
// test that wants to change a state must copy the list first, as the token test does.
const std::vector<GameState>& PlayedGame() {
    static const std::vector<GameState> states = PlayGame();
    return states;
}

// The state's text as the log keeps it: without the players' tokens.
std::string Kept(GameState state) {
    // The state came in by value, so clearing the tokens here leaves the caller's state as it was.
    for (Player& player : state.players.playerslist) {
        player.netdatalogin.gametoken.clear();
        player.netdatalogin.regtoken.clear();
    }
    return json::Write(state);
}

// A failed compression comes back as an empty string, so a test that builds damaged rows from the
// result must first check that it is not empty.
std::string Compressed(const std::string& text) {
    return ZlibCodec::Compress(text).value_or("");
}

class GameLogTest : public BackendTest {
protected:
    // A failed count gives -1, which cannot be mistaken for an empty table, neither by the checks
    // for 0 nor by the loop that waits for the timer's purge.
    long long Rows() { return db().Exec("SELECT COUNT(*) FROM game_steps").Int(0, 0).value_or(-1); }
    // Writes the row straight into the table, past GameLog::Append and its compression. This is
    // how bytes that Append would not produce get into the log.
    void PutRaw(long long game, long long step, std::string bytes) {
        const SqlResult put = db().Exec(
            "INSERT INTO game_steps (game_id, step, state, created) VALUES ($1, $2, $3, 1)",
            {game, step, SqlBlob{std::move(bytes)}});
        ASSERT_TRUE(put.ok) << put.error;
    }
};

TEST_P(GameLogTest, KeepsEveryStepOfAPlayedGameInStepOrderWithoutTokens) {
    std::vector<GameState> states = PlayedGame();
    states[0].players.playerslist.at(0).netdatalogin.gametoken = "a-secret-gametoken";
    states[0].players.playerslist.at(0).netdatalogin.regtoken = "a-secret-regtoken";
    // Appended last step first, with another game's step among them.
    ASSERT_TRUE(db().Transaction([&](DbSession& session) {
        // The index is unsigned, so the test comes before the decrement: the body sees size - 1
        // down to 0 and then stops. Because the rows go in backwards, the ascending order checked
        // below has to come from Steps and not from the order of insertion.
        for (std::size_t i = states.size(); i-- > 0;) {
            if (!GameLog::Append(session, 7, static_cast<long long>(i), states[i], 1000))
                return false;
        }
        return GameLog::Append(session, 8, 0, states.back(), 1000);
    }));
    std::string error;
    const auto steps = GameLog::Steps(db(), 7, &error);
    ASSERT_TRUE(steps.has_value()) << error;
    ASSERT_EQ(steps->size(), states.size());
    // Tokens are cleared on the expected side alone. Had Append stored the two secrets put into
    // state 0, step 0 would differ here.
    for (std::size_t i = 0; i < states.size(); ++i)
        ASSERT_EQ(json::Write((*steps)[i]), Kept(states[i])) << "step " << i;
    EXPECT_TRUE((*steps)[0].players.playerslist.at(0).netdatalogin.gametoken.empty());

    const auto other = GameLog::Steps(db(), 8);
    ASSERT_TRUE(other.has_value());
    ASSERT_EQ(other->size(), 1u);
    EXPECT_EQ(json::Write(other->front()), Kept(states.back()));
    // A game without rows is an empty list and not an error; the missing value is what a damaged
    // row gives.
    const auto none = GameLog::Steps(db(), 9);
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
}

// A step stored twice (a retried step, two processes) keeps the first and must not abort the
// transaction around it, which on PostgreSQL a failed statement would.
TEST_P(GameLogTest, ASecondAppendOfAStepKeepsTheFirstAndTheTransactionGoesOn) {
    // Two different states are used so that the surviving one can be told apart. Step 5 is offered
    // the first and then the second, step 6 the second, so the log must read first, second. Append
    // has to report success for the duplicate too, or the chain of && would end there, and the
    // closing SELECT shows that the session still takes statements.
    const GameState& first = PlayedGame()[3];
    const GameState& second = PlayedGame()[4];
    ASSERT_TRUE(db().Transaction([&](DbSession& session) {
        return GameLog::Append(session, 1, 5, first, 10) &&
               GameLog::Append(session, 1, 5, second, 10) &&
               GameLog::Append(session, 1, 6, second, 10) &&
               session.Exec("SELECT COUNT(*) FROM game_steps").ok;
    }));
    const auto steps = GameLog::Steps(db(), 1);
    ASSERT_TRUE(steps.has_value());
    ASSERT_EQ(steps->size(), 2u);
    EXPECT_EQ(json::Write((*steps)[0]), Kept(first));
    EXPECT_EQ(json::Write((*steps)[1]), Kept(second));
}

TEST_P(GameLogTest, ADamagedRowIsAnErrorThatNamesItsStep) {
    const std::string good = Compressed(json::Write(PlayedGame()[0]));
    ASSERT_FALSE(good.empty());
    struct Case {
        const char* name;
        std::string bytes;
        const char* why;
    };
    // Each row breaks at a different stage of reading. The garbage needs its length of 12 because
    // it starts with a zero byte. Cutting 8 bytes removes the 4-byte zlib checksum and some of the
    // data before it. The list of numbers decompresses well but is no state, and the spaces shrink
    // to a small row that would grow to eight times the limit.
    const std::vector<Case> cases = {
        {"not zlib", std::string("\x00\xff garbage \x01", 12), "damaged"},
        {"empty", "", "cut short"},
        {"cut short", good.substr(0, good.size() - 8), "cut short"},
        {"bytes after the stream", good + "tail", "other bytes follow"},
        {"not a state", Compressed("[1, 2, 3]"), "not a game state"},
        {"a bomb beyond the limit", Compressed(std::string(8 * GameLog::kMaxStateBytes, ' ')),
         "more than"},
    };
    long long game = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new game for each case keeps earlier damage out of the read. Sound steps 0 and 2 stand
        // around the damaged step 1, so the error must pick out the right one, and one bad row
        // must fail the whole read rather than be skipped.
        ++game;
        ASSERT_TRUE(GameLog::Append(db(), game, 0, PlayedGame()[0], 1));
        PutRaw(game, 1, c.bytes);
        ASSERT_TRUE(GameLog::Append(db(), game, 2, PlayedGame()[1], 1));
        std::string error;
        EXPECT_FALSE(GameLog::Steps(db(), game, &error).has_value());
        EXPECT_NE(error.find("step 1 of game " + std::to_string(game)), std::string::npos) << error;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
}

TEST_P(GameLogTest, PurgeDeletesOnlyStepsCreatedBeforeTheTime) {
    const std::vector<GameState>& states = PlayedGame();
    for (long long step = 0; step < 3; ++step)
        ASSERT_TRUE(GameLog::Append(db(), 1, step, states[static_cast<std::size_t>(step)],
                                    100 * (step + 1)));
    ASSERT_TRUE(GameLog::Append(db(), 2, 0, states[0], 100));

    // The rows of game 1 were created at 100, 200 and 300, that of game 2 at 100. The limit is
    // exclusive: 200 removes the two rows from 100 and keeps the one from exactly 200, a repeat
    // finds nothing, and 301 takes the remaining two.
    EXPECT_EQ(GameLog::Purge(db(), 200), 2);
    const auto kept = GameLog::Steps(db(), 1);
    ASSERT_TRUE(kept.has_value());
    ASSERT_EQ(kept->size(), 2u);
    EXPECT_EQ(json::Write((*kept)[0]), Kept(states[1]));
    EXPECT_EQ(GameLog::Purge(db(), 200), 0);
    EXPECT_EQ(GameLog::Purge(db(), 301), 2);
    EXPECT_EQ(Rows(), 0);
}

TEST_P(GameLogTest, ThePurgeRunsAtOnceAndThenOnItsTimerUntilItGoes) {
    ServerClock clock;
    clock.Stop();
    ServerLog log(false, 100);
    const long long now = clock.Now();
    ASSERT_TRUE(GameLog::Append(db(), 1, 0, PlayedGame()[0], now - 2 * kDay));
    // This step is 60 seconds short of a day old, so the first purge must leave it. With the clock
    // stopped it does not age until the test advances the time.
    ASSERT_TRUE(GameLog::Append(db(), 1, 1, PlayedGame()[1], now - kDay + 60));
    {
        GameLogPurge purge(db(), log, clock, 1, std::chrono::milliseconds(20));
        EXPECT_EQ(purge.PurgeNow(), 1);
        EXPECT_TRUE(log.Contains("game log: 1 steps purged (kept 1 days)"));
        EXPECT_EQ(Rows(), 1);
        purge.Start();
        // The step's age becomes two days less 60 seconds, well past the one day kept. The loop
        // below allows up to 30 seconds (3000 waits of 10 ms) for a slow machine but ends as soon
        // as the table is empty.
        clock.Advance(kDay);
        // The timer's next purge finds the second step a day old.
        for (int wait = 0; wait < 3000 && Rows() != 0; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(Rows(), 0);
    }
    // Gone with its owner: nothing purges any more.
    ASSERT_TRUE(GameLog::Append(db(), 1, 2, PlayedGame()[2], now - 2 * kDay));
    // This is five periods of the 20 ms timer, and the new row is already old enough to go, so a
    // timer that outlived its owner would remove it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(Rows(), 1);
}

TORVA_ON_EVERY_BACKEND(GameLogTest);

TEST(GameLogZlib, DecompressesUpToTheLimitAndRefusesMore) {
    const std::string text(1000, 'x');
    const std::string bytes = Compressed(text);
    std::string error;
    // The limit counts decompressed bytes and is inclusive: 1000 bytes pass a limit of 1000 and
    // fail one of 999.
    EXPECT_EQ(ZlibCodec::Decompress(bytes, 1000, error), text) << error;
    EXPECT_FALSE(ZlibCodec::Decompress(bytes, 999, error).has_value());
    EXPECT_NE(error.find("more than 999 bytes"), std::string::npos) << error;
}

const std::string kProgram = TORVA_SERVER_PROGRAM;

// `torva-server game-log` on a folder made by `init`, with the test's database as --db.
class GameLogCommandTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        // A skip in the base SetUp leaves only that function, so it has to be asked about here
        // before the folder is prepared.
        if (IsSkipped()) return;
        dir_ = (folder_.path() / "server").string();
        std::string report;
        ASSERT_EQ(test::RunProgram(kProgram, {"init", dir_, "--port", "0"}, report), 0) << report;
    }

    int GameLogOf(std::vector<std::string> words, std::string& out, std::string& err) {
        // The database option goes last, after the words under test, so a call with too few or too
        // many words still differs from a good one in those words alone. The result is the
        // program's exit status.
        std::vector<std::string> arguments = {"game-log", dir_};
        arguments.insert(arguments.end(), words.begin(), words.end());
        arguments.insert(arguments.end(), {"--db", database().Target()});
        return test::RunProgram(kProgram, arguments, out, err);
    }

    long long AddGame() {
        return AddTestGame(db(), 0, game_status::kRunning, json::Write(PlayedGame()[0]), {});
    }

    TempFolder folder_;
    std::string dir_;
};

TEST_P(GameLogCommandTest, WritesEveryStepAsAJsonLineInStepOrder) {
    const std::vector<GameState>& states = PlayedGame();
    const long long game = AddGame();
    for (std::size_t i = states.size(); i-- > 0;)
        ASSERT_TRUE(GameLog::Append(db(), game, static_cast<long long>(i), states[i], 1000));
    ASSERT_TRUE(GameLog::Append(db(), game + 1, 0, states[0], 1000));

    std::string out;
    std::string err;
    ASSERT_EQ(GameLogOf({std::to_string(game)}, out, err), 0) << err;
    EXPECT_EQ(err, "");
    std::istringstream lines(out);
    std::size_t count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        // The check stands before the indexing so that a surplus line cannot read past the states;
        // the count after the loop catches missing lines.
        ASSERT_LT(count, states.size());
        const auto state = json::Read<GameState>(line);
        ASSERT_TRUE(state.has_value()) << line;
        EXPECT_EQ(json::Write(*state), Kept(states[count])) << "line " << count;
    }
    EXPECT_EQ(count, states.size());
}

TEST_P(GameLogCommandTest, RefusesWhatItCannotWriteWithAMessageAndNoLines) {
    const long long logged = AddGame();
    ASSERT_TRUE(GameLog::Append(db(), logged, 0, PlayedGame()[0], 1000));
    ASSERT_TRUE(db().Exec("INSERT INTO game_steps (game_id, step, state, created) "
                          "VALUES ($1, 1, $2, 1000)",
                          {logged, SqlBlob{"damaged"}})
                    .ok);
    const long long empty = AddGame();
    struct Case {
        std::vector<std::string> words;
        int status;
        std::string message;
    };
    // Status 1 is for a well-formed request that cannot be met, status 2 for wrong command words.
    // The first game has a sound step 0 before its damaged step 1, yet no output is allowed, so
    // the steps must be read in full before the first line is written.
    const std::vector<Case> cases = {
        {{std::to_string(logged)}, 1, "step 1 of game " + std::to_string(logged)},
        {{std::to_string(empty)}, 1, "game " + std::to_string(empty) + " has no steps"},
        {{std::to_string(empty + 100)}, 1, "no game " + std::to_string(empty + 100)},
        {{"0"}, 2, "the game id must be a whole number from 1"},
        {{"12x"}, 2, "the game id must be a whole number from 1"},
        {{}, 2, "game-log needs a folder and a game id"},
        {{"1", "2"}, 2, "game-log needs a folder and a game id"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::string out;
        std::string err;
        EXPECT_EQ(GameLogOf(c.words, out, err), c.status);
        EXPECT_EQ(out, "");
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
}

TORVA_ON_EVERY_BACKEND(GameLogCommandTest);

// The server folder's own database and settings: the server purges at start by game_log_days,
// and game-log reads what is left.
TEST(GameLogProgram, TheServerPurgesOldStepsAtStartAndTheCommandReadsTheRest) {
    TempFolder folder;
    const std::string dir = (folder.path() / "server").string();
    std::string report;
    ASSERT_EQ(test::RunProgram(kProgram, {"init", dir, "--port", "0"}, report), 0) << report;
    const long long now = ServerClock().Now();
    long long game = 0;
    {
        // The inner block closes this connection before the server process opens the same file.
        // The steps are 8 and 6 days old, a day on either side of the 7 days in the log line, so
        // the time the test takes does not matter.
        std::string error;
        const auto db = OpenDatabase((folder.path() / "server" / "torva.sqlite").string(), error);
        ASSERT_NE(db, nullptr) << error;
        game = AddTestGame(*db, 0, game_status::kRunning, json::Write(PlayedGame()[0]), {});
        ASSERT_TRUE(GameLog::Append(*db, game, 0, PlayedGame()[0], now - 8 * kDay));
        ASSERT_TRUE(GameLog::Append(*db, game, 1, PlayedGame()[1], now - 6 * kDay));
    }
    {
        test::ServerProcess server;
        ASSERT_TRUE(server.Start(kProgram, {"run", dir}, (folder.path() / "log").string()))
            << server.output();
        EXPECT_NE(server.output().find("game log: 1 steps purged (kept 7 days)"), std::string::npos)
            << server.output();
        EXPECT_EQ(server.Stop(SIGTERM), 0);
    }
    std::string out;
    std::string err;
    ASSERT_EQ(test::RunProgram(kProgram, {"game-log", dir, std::to_string(game)}, out, err), 0)
        << err;
    EXPECT_EQ(out, Kept(PlayedGame()[1]) + "\n");
}

}  // namespace
}  // namespace torva::server
