// The torva-server program itself: a folder made by `init` and served by `run` plays a whole game
// with the tests' clients; the client settings `init` writes reach that server; a server killed
// with SIGKILL between steps loses no accepted step; two server processes on one PostgreSQL
// database hand out a seat and a step exactly once.
#include <atomic>
#include <barrier>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <thread>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/Json.h"
#include "engine/TempFolder.h"
#include "server/services/SettingsTable.h"
#include "server/storage/Database.h"
#include "tests/server/support/LegalMove.h"
#include "tests/server/support/MadeOnline.h"
#include "tests/server/support/OnlineMatch.h"
#include "tests/server/support/ServerProcess.h"
#include "tests/server/support/TestDatabases.h"

namespace torva::test {
namespace {

// Runs the built program as child processes and talks to it over HTTPS as a player's client would.
// A test first has `init` make a folder, takes the access code and certificate from the report or
// the client file, starts `run` on the folder, and then checks the answers, the log, the files or
// the stored steps. In the fixture, Run reads dir_ and Guest reads accessCode_ and caFile_ when
// called, so a test that changes folders must set them before it starts a server or logs a guest
// in.
const std::string kProgram = TORVA_SERVER_PROGRAM;

// A server folder made by the program, and what its report says a client must use.
class ServerProgramTest : public ::testing::Test {
protected:
    // Port 0 lets the system choose a free port at each start, so several servers can run side by
    // side; clients therefore ask the process for its port. The code and the certificate path are
    // read from the printed report, which also checks that the report names both. A failed
    // assertion here keeps the test body from running.
    void SetUp() override {
        dir_ = (folder_.path() / "server").string();
        std::string report;
        ASSERT_EQ(RunProgram(kProgram, {"init", dir_, "--port", "0"}, report), 0) << report;
        std::smatch match;
        ASSERT_TRUE(
            std::regex_search(report, match, std::regex("secret_code *= *([A-Za-z0-9]{37})")));
        accessCode_ = match[1].str();
        ASSERT_TRUE(std::regex_search(report, match, std::regex("ca_file *= *(\\S+)")));
        caFile_ = match[1].str();
    }

    // The extra arguments come after the folder, for options such as --db or --port that one run
    // needs. The counter gives each start its own log file, log1, log2 and so on, so two servers
    // of one test, or a server and its restart, never share one.
    bool Run(ServerProcess& process, std::vector<std::string> extra = {}) {
        std::vector<std::string> arguments = {"run", dir_};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return process.Start(kProgram, arguments,
                             (folder_.path() / ("log" + std::to_string(++runs_))).string());
    }

    // Logs a new guest in and fetches its data, which leaves the client ready to make or join a
    // game. The failures are recorded with EXPECT, since a fatal assertion cannot be used in a
    // function that returns a value; a test has to check HasFailure() itself if it must not go on
    // with a half-made client.
    std::unique_ptr<ProtocolClient> Guest(const ServerProcess& process) {
        auto client = std::make_unique<ProtocolClient>(
            "https://127.0.0.1:" + std::to_string(process.Port()), caFile_, accessCode_);
        const auto login = client->LoginFree();
        EXPECT_TRUE(login && login->error == "2") << client->lastBody;
        EXPECT_TRUE(client->GetData().has_value()) << client->lastBody;
        return client;
    }

    // A game of `seats` guests on the process: seat 0 makes it, the others join.
    std::vector<std::unique_ptr<ProtocolClient>> SeatGuests(const ServerProcess& process,
                                                            GameName variant, int seats) {
        std::vector<std::unique_ptr<ProtocolClient>> clients;
        for (int i = 0; i < seats; ++i) clients.push_back(Guest(process));
        EXPECT_TRUE(
            clients[0]->Make(MadeOnline(variant, seats, clients[0]->Self(), 3)).has_value());
        // Starts at 1 because the maker already holds seat 0. The joins run one after another, and
        // each must be answered with 700, the code these tests count as seated.
        for (int i = 1; i < seats; ++i) {
            const auto joined = clients[static_cast<size_t>(i)]->Join(clients[0]->gameId);
            EXPECT_TRUE(joined && joined->dataconnect == "700")
                << clients[static_cast<size_t>(i)]->lastBody;
        }
        return clients;
    }

    // The database a folder made by init serves.
    std::string Database() const { return dir_ + "/torva.sqlite"; }

    // The pointers are borrowed: the vector of clients must outlive any match built from them.
    static std::vector<ProtocolClient*> Pointers(
        const std::vector<std::unique_ptr<ProtocolClient>>& clients) {
        std::vector<ProtocolClient*> list;
        for (const auto& client : clients) list.push_back(client.get());
        return list;
    }

    TempFolder folder_{"torva-program"};
    std::string dir_;
    std::string accessCode_;
    std::string caFile_;
    int runs_ = 0;
};

TEST_F(ServerProgramTest, InitThenRunServesAGamePlayedToTheEndAndStopsOnSigterm) {
    ServerProcess server;
    ASSERT_TRUE(Run(server)) << server.output();
    auto clients = SeatGuests(server, GameName::Krevel, 3);
    ASSERT_FALSE(HasFailure());
    // The program keeps the wall clock, on which a whole game takes minutes of stage waits: a few
    // moves, then two players close and the server ends the game for the one still in.
    OnlineMatch match(Pointers(clients), Database());
    ASSERT_TRUE(match.ok());
    // The second argument bounds the accepted steps, so this call comes back after two moves with
    // the game still open.
    EXPECT_EQ(match.Play(600, 2).acceptedSteps, 2);
    EXPECT_EQ(clients[1]->Close().status, 200);
    EXPECT_EQ(clients[2]->Close().status, 200);
    // A new match holding only client 0, because the two closed players must no longer be polled.
    // No step count is given, so it plays on until the game is reported finished or the poll limit
    // ends it.
    const MatchReport report = OnlineMatch({clients[0].get()}, Database()).Play(600);
    EXPECT_TRUE(report.finished) << "polls " << report.polls;
    EXPECT_EQ(report.last.gameTurn.gameFinishStatus.finishgame, 2);

    EXPECT_EQ(server.Stop(SIGTERM), 0);
    // Read after the stop, so that the closing line is there to be found.
    const std::string& log = server.output();
    EXPECT_NE(log.find("POST /multiv4/multigame/gameturn.php 200"), std::string::npos);
    EXPECT_NE(log.find("stopped"), std::string::npos);
    // The access code and the players' tokens let a client in, so none of them may show up in the
    // log, even after a game full of requests.
    EXPECT_EQ(log.find(accessCode_), std::string::npos);
    for (const auto& client : clients) {
        EXPECT_EQ(log.find(client->login.regtoken), std::string::npos);
        EXPECT_EQ(log.find(client->login.gametoken), std::string::npos);
    }
}

TEST_F(ServerProgramTest, ASecondProcessOnTheSameSqliteFileIsRefused) {
    ServerProcess first;
    ASSERT_TRUE(Run(first)) << first.output();
    ServerProcess second;
    // Asking for port 0 rules out a clash of ports as the cause: the refusal has to come from the
    // database file, which both runs share through the same folder.
    EXPECT_FALSE(Run(second, {"--port", "0"}));
    EXPECT_NE(second.output().find("another torva-server serves this database"), std::string::npos)
        << second.output();
    EXPECT_EQ(first.Stop(SIGTERM), 0);
}

TEST_F(ServerProgramTest, AKilledServerServesTheLastAcceptedStepAfterARestart) {
    ServerProcess server;
    ASSERT_TRUE(Run(server)) << server.output();
    auto clients = SeatGuests(server, GameName::Torva, 3);
    ASSERT_FALSE(HasFailure());
    OnlineMatch match(Pointers(clients), Database());
    ASSERT_EQ(match.Play(2000, 4).acceptedSteps, 4);
    // The table as the first player sees it before the kill, kept to compare with what the
    // restarted server answers.
    const auto before = clients[0]->Table();
    ASSERT_TRUE(before.has_value());

    // SIGKILL cannot be caught, so the server gets no chance to save anything on its way out, and
    // whatever the next process serves must already have been stored. A death by signal is
    // reported as 128 plus its number, here 128 + 9 = 137.
    EXPECT_EQ(server.Stop(SIGKILL), 128 + SIGKILL);
    ServerProcess again;
    ASSERT_TRUE(Run(again)) << again.output();
    // Only the address changes, since the restarted server may listen on another port. The clients
    // keep their old logins and do not sign in again, so the next poll also shows that the
    // sessions outlived the process.
    for (auto& client : clients)
        client->Rebase("https://127.0.0.1:" + std::to_string(again.Port()));
    const auto after = clients[0]->Table();
    ASSERT_TRUE(after.has_value()) << clients[0]->lastBody;
    EXPECT_EQ(after->gameTurn.gameturnindex, before->gameTurn.gameturnindex);
    // Cards and players are compared as JSON text, which takes in every field that is written out.
    EXPECT_EQ(json::Write(after->cardsonfield), json::Write(before->cardsonfield));
    EXPECT_EQ(json::Write(after->players), json::Write(before->players));

    OnlineMatch rest(Pointers(clients), Database());
    EXPECT_EQ(rest.Play(2000, 3).acceptedSteps, 3) << "the game goes on after the restart";
}

TEST_F(ServerProgramTest, TwoProcessesOnOnePostgresGiveASeatAndAStepOnce) {
    TORVA_SKIP_UNLESS_AVAILABLE(server::Backend::Postgres);
    server::TestDatabase database(server::Backend::Postgres);
    ASSERT_TRUE(database.ok()) << database.error();
    ServerProcess first;
    ServerProcess second;
    // Both processes run on the one folder from SetUp, so they share access code and certificate;
    // --db sends them to the PostgreSQL test database in place of the folder's SQLite file.
    ASSERT_TRUE(Run(first, {"--db", database.Target()})) << first.output();
    ASSERT_TRUE(Run(second, {"--db", database.Target()})) << second.output();

    // The last seat of a two-seat game, wanted by eight guests, half on each process.
    auto maker = Guest(first);
    ASSERT_TRUE(maker->Make(MadeOnline(GameName::Torva, 2, maker->Self(), 3)).has_value());
    std::vector<std::unique_ptr<ProtocolClient>> joiners;
    for (int i = 0; i < 8; ++i) joiners.push_back(Guest(i % 2 == 0 ? first : second));
    std::atomic<int> seated{0};
    // Holds every thread until all eight have started. Without it the early joins could be over
    // before the late ones begin, and nothing would compete for the seat.
    std::barrier start(static_cast<std::ptrdiff_t>(joiners.size()));
    std::vector<std::thread> threads;
    for (auto& joiner : joiners) {
        // The client pointer is taken by value when the thread is made, because the loop variable
        // moves on to the next joiner while the thread runs. The threads only count; the assertion
        // waits until all are joined.
        threads.emplace_back([&, client = joiner.get()] {
            start.arrive_and_wait();
            const auto joined = client->Join(maker->gameId);
            if (joined && joined->dataconnect == "700") ++seated;
        });
    }
    for (auto& thread : threads) thread.join();
    ASSERT_EQ(seated.load(), 1);

    // The player to move sends the same legal move to both processes at once: one is taken, and
    // the stage that falls due after the circle is made once however both processes are polled.
    ProtocolClient* other = nullptr;
    // Whoever won the race holds seat 1, and that client plays the second seat from here on.
    for (auto& joiner : joiners) {
        if (joiner->seat == 1) other = joiner.get();
    }
    ASSERT_NE(other, nullptr);
    const long long game = std::stoll(maker->gameId);
    // The mover's twin: the same player, talking to the other process.
    const auto twinOf = [&](const ProtocolClient& client, const ServerProcess& process) {
        auto twin = std::make_unique<ProtocolClient>(
            "https://127.0.0.1:" + std::to_string(process.Port()), caFile_, accessCode_);
        // The login is copied, not made anew: a second login would be another guest, while the
        // test needs two connections that act as the same player.
        twin->login = client.login;
        twin->gameId = client.gameId;
        twin->seat = client.seat;
        return twin;
    };
    const auto pollBoth = [&] {
        maker->Table();
        other->Table();
    };
    int moves = 0;
    // A round without a legal move sleeps 100 ms, so the 200 rounds allow about 20 seconds of
    // waiting for stages to fall due, besides the time of the requests. The loop ends early once
    // three moves are made.
    for (int round = 0; round < 200 && moves < 3; ++round) {
        pollBoth();
        // The move is worked out from the stored game, not from a client's answer. An empty result
        // means nobody can move yet, and the next round polls again.
        const auto move = server::LegalMoves::Of(database.db(), game);
        if (!move) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        ProtocolClient& mover = move->seat == 0 ? *maker : *other;
        const ServerProcess& elsewhere = move->seat == 0 ? second : first;
        auto twin = twinOf(mover, elsewhere);
        std::atomic<int> taken{0};
        std::barrier both(2);
        const auto send = [&](ProtocolClient& client) {
            both.arrive_and_wait();
            // Only an accepted step is answered with a game state, so a body that does not read as
            // one counts as refused.
            if (json::Read<GameState>(client.Step(move->sent).body)) ++taken;
        };
        std::thread a([&] { send(mover); });
        std::thread b([&] { send(*twin); });
        a.join();
        b.join();
        EXPECT_EQ(taken.load(), 1) << "move " << moves;
        const auto stored = server::LegalMoves::FullState(database.db(), game);
        ASSERT_TRUE(stored.has_value());
        // The move was sent for index n and the stored state must stand at n + 1; had both copies
        // been applied, it would have gone further.
        EXPECT_EQ(stored->gameTurn.gameturnindex, move->sent.gameTurn.gameturnindex + 1);
        ++moves;
    }
    EXPECT_EQ(moves, 3);
    // Every stored step, the moves and the stages both processes raced to make, is in the log once,
    // numbered without a gap.
    const server::SqlResult steps = database.db().Exec(
        "SELECT COUNT(*), COUNT(DISTINCT step), MAX(step) - MIN(step) + 1 FROM game_steps WHERE "
        "game_id = $1",
        {game});
    ASSERT_TRUE(steps.ok) << steps.error;
    // More rows than the three moves, so the stored stages are covered too, and an empty result
    // cannot pass the two comparisons below as 0 = 0.
    EXPECT_GT(steps.Int(0, 0).value_or(0), 3);
    // As many distinct numbers as rows means no step was stored twice. The comparison after it
    // finds gaps: steps 1, 2, 3, 5 give 4 rows but a span of 5 - 1 + 1 = 5.
    EXPECT_EQ(steps.Int(0, 0), steps.Int(0, 1));
    EXPECT_EQ(steps.Int(0, 0), steps.Int(0, 2));
}

// The "key = value" lines of a settings file; comments and empty lines left out.
std::map<std::string, std::string> SettingsOf(const std::filesystem::path& file) {
    std::map<std::string, std::string> settings;
    std::ifstream in(file);
    const std::regex line("^([a-z_]+) = (.*)$");
    std::smatch match;
    for (std::string text; std::getline(in, text);) {
        if (text.empty() || text[0] == '#') continue;
        if (std::regex_match(text, match, line)) {
            // A key met again replaces the earlier value, so lines appended to a settings file
            // count over the ones above them.
            settings[match[1].str()] = match[2].str();
        } else {
            // The name holds a space, which the pattern does not allow in a key, so this entry
            // cannot collide with a real setting. A test looks for it to learn whether some line
            // did not fit the pattern.
            settings["unreadable line"] = text;
        }
    }
    return settings;
}

// A loopback port free at this moment, for a server that must be told its port in advance.
unsigned short FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port stays 0 and bind lets the system pick a free one; getsockname then tells
    // which it was. The result is in host byte order, and 0 means that bind or getsockname failed.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    unsigned short port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

TEST(ServerClientSettings, InitWritesAClientFileThatReachesTheServerItMade) {
    TempFolder folder("torva-client-conf");
    const std::filesystem::path dir = folder.path() / "server";
    // The port has to be known before `init`, because the client file written there already names
    // it in its host; port 0 would leave nothing to compare.
    const unsigned short port = FreePort();
    ASSERT_NE(port, 0);
    std::string report;
    ASSERT_EQ(RunProgram(kProgram, {"init", dir.string(), "--port", std::to_string(port)}, report),
              0)
        << report;
    const std::filesystem::path file = dir / "client.conf";
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The file holds the access code, so only its owner may read or write it. The mask drops the
    // file type bits, leaving the permissions alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    auto settings = SettingsOf(file);
    const auto server = SettingsOf(dir / "torva-server.conf");
    EXPECT_EQ(settings["host"], "https://127.0.0.1:" + std::to_string(port));
    EXPECT_EQ(settings["gamename"], "torva");
    EXPECT_EQ(settings["scorename"], "torva");
    ASSERT_EQ(settings["secret_code"].size(), 37u);
    EXPECT_EQ(settings["secret_code"], server.at("access_code"));
    const std::filesystem::path caFile = settings["ca_file"];
    EXPECT_TRUE(caFile.is_absolute());
    // Compares the files themselves, not the spelling of their paths, so a temporary folder
    // reached through a symbolic link does not matter.
    EXPECT_TRUE(std::filesystem::equivalent(caFile, dir / "server.crt"));
    EXPECT_EQ(settings.count("unreadable line"), 0u);
    EXPECT_NE(report.find(file.string()), std::string::npos) << report;

    // The server answers at that host, with that certificate and access code.
    ServerProcess process;
    ASSERT_TRUE(process.Start(kProgram, {"run", dir.string()}, (folder.path() / "log").string()))
        << process.output();
    // No port is passed to `run`, so the server must have taken it from its settings file.
    EXPECT_EQ(process.Port(), port);
    ProtocolClient client(settings["host"], caFile.string(), settings["secret_code"]);
    const auto login = client.LoginFree();
    EXPECT_TRUE(login && login->error == "2") << client.lastBody;
    // As long as a real code, 37 characters, so it can be refused only for its content and not for
    // its length.
    ProtocolClient wrongCode(settings["host"], caFile.string(), std::string(37, 'x'));
    const auto refused = wrongCode.LoginFree();
    EXPECT_FALSE(refused && refused->error == "2") << wrongCode.lastBody;
    EXPECT_EQ(process.Stop(SIGTERM), 0);
}

TEST(ServerClientSettings, APublicUrlIsTheClientsHostWithoutATrailingSlash) {
    TempFolder folder("torva-client-conf");
    const std::filesystem::path dir = folder.path() / "server";
    std::string report;
    ASSERT_EQ(RunProgram(kProgram,
                         {"init", dir.string(), "--public-url", "https://cards.example.org:9443/"},
                         report),
              0)
        << report;
    // The port in the URL stays and just the final slash goes.
    EXPECT_EQ(SettingsOf(dir / "client.conf")["host"], "https://cards.example.org:9443");
}

std::string FileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Gives -1 when the file cannot be examined. That equals no permission value, so a missing file
// fails the check for 0600, though FileText returns an empty string for it and two missing files
// would compare equal.
int ModeOf(const std::filesystem::path& file) {
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 0777) : -1;
}

// `init --like` makes a folder for a second process on the same PostgreSQL database: the same
// access code, certificate and key, the same settings but for the port, and never a second
// process on one SQLite file.
TEST(ServerFolderLike, CopiesTheSecretsAndSettingsOfAnotherFolder) {
    TempFolder folder("torva-like");
    const std::filesystem::path first = folder.path() / "first";
    // No server is started on this database and the test is not skipped without PostgreSQL, so
    // `init` has to accept the target without one answering there.
    const std::string postgres = "postgresql://torva@127.0.0.1:5432/torva";
    std::string report;
    ASSERT_EQ(RunProgram(kProgram, {"init", first.string(), "--port", "9000"}, report), 0);
    // These values differ from what `init` wrote, for example left_after is 30 where the default
    // is 15, so finding them in the new folders proves they were copied and not filled in afresh.
    std::ofstream(first / "torva-server.conf", std::ios::app)
        << "gamename = tarock\nscorename = tarock-scores\nleft_after = 30\n";

    // The first folder uses SQLite and no --db is given, so a copy would put two processes on one
    // file. The command must fail before it creates anything.
    const std::filesystem::path refused = folder.path() / "refused";
    EXPECT_EQ(RunProgram(kProgram, {"init", refused.string(), "--like", first.string()}, report),
              1);
    EXPECT_FALSE(std::filesystem::exists(refused)) << "a refusal leaves nothing behind";

    struct Case {
        const char* name;
        std::vector<std::string> options;  // after "init DIR --like"
        std::string port;
    };
    // The second folder names no port and gets the one after its model's, 9000 + 1 = 9001. The
    // third is made from the second, with its own port but no --db, so its PostgreSQL target can
    // only come from the copied settings.
    const Case cases[] = {
        {"second", {"first", "--db", postgres}, "9001"},
        {"third", {"second", "--port", "7000"}, "7000"},  // the database comes with the folder
    };
    const auto code = SettingsOf(first / "torva-server.conf").at("access_code");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path dir = folder.path() / c.name;
        // The first option is the name of the model folder and is turned into a path here; the
        // others are passed on unchanged.
        std::vector<std::string> arguments = {"init", dir.string(), "--like",
                                              (folder.path() / c.options[0]).string()};
        arguments.insert(arguments.end(), c.options.begin() + 1, c.options.end());
        ASSERT_EQ(RunProgram(kProgram, arguments, report), 0) << report;
        auto settings = SettingsOf(dir / "torva-server.conf");
        EXPECT_EQ(settings["access_code"], code);
        EXPECT_EQ(settings["database"], postgres);
        EXPECT_EQ(settings["port"], c.port);
        EXPECT_EQ(settings["left_after"], "30");
        auto client = SettingsOf(dir / "client.conf");
        EXPECT_EQ(client["gamename"], "tarock");
        EXPECT_EQ(client["scorename"], "tarock-scores");
        EXPECT_EQ(client["secret_code"], code);
        EXPECT_EQ(client["host"], "https://127.0.0.1:" + c.port);
        // Always compared with the first folder, so for the third this also shows that a copy of a
        // copy keeps the same bytes. The permissions are checked as well, since the copies must
        // stay private to their owner.
        for (const char* name : {"server.crt", "server.key"}) {
            EXPECT_EQ(FileText(dir / name), FileText(first / name)) << name;
            EXPECT_EQ(ModeOf(dir / name), 0600) << name;
        }
        EXPECT_NE(report.find("gamename     = tarock\n"), std::string::npos) << report;
        EXPECT_NE(report.find("scorename    = tarock-scores\n"), std::string::npos) << report;
        EXPECT_NE(report.find((dir / "client.conf").string()), std::string::npos) << report;
    }
}

TEST_F(ServerProgramTest, TwoProcessesMadeLikeEachOtherServeOneClientSetting) {
    TORVA_SKIP_UNLESS_AVAILABLE(server::Backend::Postgres);
    server::TestDatabase database(server::Backend::Postgres);
    ASSERT_TRUE(database.ok()) << database.error();
    const std::string shared = (folder_.path() / "shared").string();
    const std::string like = (folder_.path() / "like").string();
    std::string report;
    ASSERT_EQ(
        RunProgram(kProgram, {"init", shared, "--port", "0", "--db", database.Target()}, report), 0)
        << report;
    ASSERT_EQ(RunProgram(kProgram, {"init", like, "--like", shared}, report), 0) << report;
    // Points the fixture at the shared folder in place of the one from SetUp. Run picks up dir_ at
    // each call, which is why it is changed again before the second server starts; the code and
    // certificate are set once and must do for both.
    dir_ = shared;
    const auto client = SettingsOf(std::filesystem::path(shared) / "client.conf");
    accessCode_ = client.at("secret_code");
    caFile_ = client.at("ca_file");
    ServerProcess first;
    ASSERT_TRUE(Run(first)) << first.output();
    dir_ = like;
    ServerProcess second;
    ASSERT_TRUE(Run(second)) << second.output();

    // One client setting reaches both; a game made on one is joined on the other.
    auto maker = Guest(first);
    auto joiner = Guest(second);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(maker->Make(MadeOnline(GameName::Torva, 2, maker->Self(), 3)).has_value());
    const auto joined = joiner->Join(maker->gameId);
    EXPECT_TRUE(joined && joined->dataconnect == "700") << joiner->lastBody;
}

// The game and score names come from the settings: what the client file names is served, and a
// client set up for another game is refused instead of shown an empty lobby.
TEST_F(ServerProgramTest, OnlyTheGameAndScoreNamesOfTheSettingsAreServed) {
    // Appended before the server starts, below the lines `init` wrote, so that these names are the
    // ones in force.
    std::ofstream(std::filesystem::path(dir_) / "torva-server.conf", std::ios::app)
        << "gamename = tarock\nscorename = tarock-scores\n";
    ServerProcess server;
    ASSERT_TRUE(Run(server)) << server.output();
    auto served = Guest(server);
    auto other = Guest(server);
    ASSERT_FALSE(HasFailure());
    // Set only after both guests have logged in: signing in works with the clients' initial names,
    // and the name is checked by the lobby, game and score requests.
    served->gamename = "tarock";
    served->scorename = "tarock-scores";
    ASSERT_TRUE(served->Make(MadeOnline(GameName::Torva, 2, served->Self(), 3)).has_value())
        << served->lastBody;
    const auto lobby = served->Lobby(0);
    ASSERT_TRUE(lobby.has_value()) << served->lastBody;
    EXPECT_EQ(lobby->netgameslist.size(), 1u);
    EXPECT_TRUE(served->TopScores(0).has_value()) << served->lastBody;

    EXPECT_FALSE(other->Lobby(0).has_value());
    // The whole body is the bare code 1003, so the other client gets a plain refusal and not an
    // empty list.
    EXPECT_EQ(other->lastBody, "1003");
    EXPECT_FALSE(other->Make(MadeOnline(GameName::Torva, 2, other->Self(), 3)).has_value());
    EXPECT_EQ(other->lastBody, "1003");
    EXPECT_FALSE(other->TopScores(0).has_value());
    EXPECT_EQ(other->lastBody, "1003");
    EXPECT_EQ(server.Stop(SIGTERM), 0);
}

TEST(ServerHelp, ListsEverySettingWithItsRangeAndTheOperatorsCommands) {
    std::string help;
    ASSERT_EQ(RunProgram(kProgram, {"--help"}, help), 0);
    std::string settings;
    ASSERT_EQ(RunProgram(kProgram, {"settings"}, settings), 0);
    // Walks the table itself, so a setting added there is expected in both texts without a change
    // here.
    for (const server::SettingRow& row : server::SettingsTable::Rows()) {
        for (const std::string* text : {&help, &settings}) {
            EXPECT_NE(text->find("  " + row.key + " = "), std::string::npos) << row.key;
            EXPECT_NE(text->find(row.allowed), std::string::npos) << row.key;
        }
    }
    for (const char* part : {"init DIR --like OTHERDIR", "max_connections = 0 derives the cap",
                             "soft limit on open files to the hard", "torva-server settings"}) {
        EXPECT_NE(help.find(part), std::string::npos) << part;
    }
}

}  // namespace
}  // namespace torva::test
