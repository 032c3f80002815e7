// What refereeing costs the server: accepted steps per second from many threads at once, each
// owning its three-seat games, on one database. First refereed: every thread sends the current
// player's legal move through the router, one request at a time per game, and polls a game whose
// stage is due after moving the server's clock on. Then the way steps were stored before: the
// same full states, read untrusted, checked for shape and stored at the game's version, on fresh
// games of the same database. Prints one table (a plain program, not a Google Benchmark).
//   torva_server_referee_steps [sqlite-file|postgresql://...] [threads] [games] [moves]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "core/NetRecords.h"
#include "core/StateValidator.h"
#include "engine/Json.h"
#include "server/services/GameAdvance.h"
#include "server/services/GameService.h"
#include "server/services/Router.h"
#include "server/services/Secrets.h"
#include "server/services/ServerClock.h"
#include "server/services/ServerConfig.h"
#include "server/services/ServerContext.h"
#include "server/services/ServerLog.h"
#include "server/services/UntrustedJson.h"
#include "server/storage/Database.h"
#include "server/storage/GameRows.h"
#include "tests/server/support/HandlerHarness.h"
#include "tests/server/support/LegalMove.h"
#include "tests/server/support/MadeOnline.h"
#include "tests/server/support/TestPlayers.h"

namespace torva::server {
namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr const char* kCode = "referee-steps-access-code";
constexpr int kSeats = 3;
constexpr int kStagePolls = 30;  // a stage is due within a few seconds; more means it is stuck

struct Settings {
    std::string target;
    bool removeAfter = false;  // a file this program chose itself
    int threads = 64;
    int games = 4;    // per thread
    int moves = 150;  // per game at most
};

// One server's handlers in this process, with a clock that moves only when told to.
struct Server {
    std::unique_ptr<Database> db;
    ServerConfig config;
    ServerLog log{false, 100};
    ServerClock clock;
    std::optional<ServerContext> context;
    std::optional<GameService> service;
    Router router{kCode};

    bool Open(const std::string& target) {
        std::string error;
        db = OpenDatabase(target, error);
        if (!db) {
            std::fprintf(stderr, "referee-steps: %s\n", error.c_str());
            return false;
        }
        config.accessCode = kCode;
        // The clock runs ahead by every thread's stage waits: no seat may count as left.
        config.leftAfterSeconds = 100'000'000;
        clock.Stop();
        context.emplace(*db, config, log, clock);
        service.emplace(*context);
        service->Register(router);
        return true;
    }
    HttpReply Post(const char* file, const FormFields& fields) const {
        HttpRequest request;
        request.method = "POST";
        request.path = std::string(kGameDirectory) + "/" + file;
        request.contentType = "application/x-www-form-urlencoded";
        request.peer = "127.0.0.1";
        FormFields form = {{"secret_code", kCode}};
        form.insert(form.end(), fields.begin(), fields.end());
        request.body = HandlerHarness::Encode(form);
        return router.Handle(request);
    }
};

// A step as the game's client would have sent it before refereeing: the whole state after it.
struct Recorded {
    int seat = 0;
    std::string full;
};

struct Game {
    std::string id;
    long long idNumber = 0;
    std::vector<TestPlayer> players;
    std::vector<Recorded> steps;
};

// A running three-seat game made and joined through the handlers; none when a request fails.
std::optional<Game> StartGame(Server& server, int number) {
    Game game;
    for (int seat = 0; seat < kSeats; ++seat) {
        const std::string name = "P" + std::to_string(number) + "s" + std::to_string(seat);
        game.players.push_back(AddTestPlayer(*server.db, name, 2));
    }
    Player maker;
    maker.dataplayer.playername = "P" + std::to_string(number);
    maker.netdatalogin.netindex = game.players[0].netindexText;
    maker.netdatalogin.regtoken = game.players[0].regtoken;
    maker.netdatalogin.gametoken = game.players[0].gametoken;
    const GameState state =
        test::MadeOnline(GameName::Torva, kSeats, maker, static_cast<std::uint64_t>(number) + 1);
    const HttpReply made =
        server.Post("gamemake.php", {{"gamename", "torva"}, {"data", json::Write(state)}});
    game.id = json::Read<DataConnect>(made.body).value_or(DataConnect{}).dataconnect;
    game.idNumber = std::atoll(game.id.c_str());
    if (game.idNumber <= 0) return std::nullopt;
    for (int seat = 1; seat < kSeats; ++seat) {
        Player joiner;
        joiner.netdatalogin.netindex = game.players[static_cast<std::size_t>(seat)].netindexText;
        joiner.netdatalogin.gametoken = game.players[static_cast<std::size_t>(seat)].gametoken;
        const HttpReply joined =
            server.Post("gamejoin.php", {{"data", json::Write(joiner)}, {"game_id", game.id}});
        if (json::Read<DataConnect>(joined.body).value_or(DataConnect{}).dataconnect != "700")
            return std::nullopt;
    }
    return game;
}

std::optional<std::vector<Game>> StartGames(Server& server, int count, int firstNumber) {
    std::vector<Game> games;
    for (int i = 0; i < count; ++i) {
        auto game = StartGame(server, firstNumber + i);
        if (!game) {
            std::fprintf(stderr, "referee-steps: game %d did not start\n", i);
            return std::nullopt;
        }
        games.push_back(std::move(*game));
    }
    return games;
}

struct Tally {
    std::atomic<long long> accepted{0};
    std::atomic<long long> refused{0};
    std::atomic<long long> stuck{0};
    std::atomic<long long> finished{0};
};

enum class Progress { Moved, Waited, Done };

// One request of the game's owner: the current player's legal move, or a poll once the clock is
// a second on when a stage is due.
Progress Advance(Server& server, Game& game, int& polls, Tally& tally) {
    const auto full = LegalMoves::FullState(*server.db, game.idNumber);
    if (!full || full->gameTurn.gameFinishStatus.finishgame != 0) {
        ++tally.finished;
        return Progress::Done;
    }
    const auto move = LegalMoves::From(*full);
    if (!move) {
        if (++polls > kStagePolls) {
            ++tally.stuck;
            return Progress::Done;
        }
        server.clock.Advance(1);
        const TestPlayer& who = game.players[0];
        server.Post("gametable.php", {{"game_id", game.id},
                                      {"turnscount", "0"},
                                      {"regtoken", who.regtoken},
                                      {"netindex", who.netindexText}});
        return Progress::Waited;
    }
    polls = 0;
    const TestPlayer& mover = game.players[static_cast<std::size_t>(move->seat)];
    NetDataLogin login;
    login.netindex = mover.netindexText;
    login.gametoken = mover.gametoken;
    const HttpReply reply = server.Post("gameturn.php", {{"data", json::Write(move->sent)},
                                                         {"turnnetdatalogin", json::Write(login)}});
    if (reply.code != "state") {
        std::fprintf(stderr, "referee-steps: game %s step %d seat %d refused: %s %s\n",
                     game.id.c_str(), move->sent.gameTurn.gameturnindex, move->seat,
                     reply.code.c_str(), reply.body.substr(0, 80).c_str());
        const SqlResult row =
            server.db->Exec("SELECT step, next_due FROM games WHERE id = $1", {game.idNumber});
        std::fprintf(stderr, "referee-steps: game %s now at step %lld, next due %lld, clock %lld\n",
                     game.id.c_str(), row.Int(0, 0).value_or(-1), row.Int(0, 1).value_or(-1),
                     server.clock.Now());
        ++tally.refused;
        return Progress::Done;
    }
    ++tally.accepted;
    GameState stored = move->full;
    stored.gameTurn.gameturnindex = move->full.gameTurn.gameturnindex + 1;
    game.steps.push_back({move->seat, json::Write(stored)});
    return Progress::Moved;
}

// The owner's games in turn, one request each, until every one has made `moves` moves or ended.
void Referee(Server& server, std::vector<Game*> games, int moves, Tally& tally) {
    std::vector<int> polls(games.size(), 0);
    std::vector<bool> done(games.size(), false);
    for (bool any = true; any;) {
        any = false;
        for (std::size_t i = 0; i < games.size(); ++i) {
            if (done[i]) continue;
            if (static_cast<int>(games[i]->steps.size()) >= moves ||
                Advance(server, *games[i], polls[i], tally) == Progress::Done) {
                done[i] = true;
                continue;
            }
            any = true;
        }
    }
}

// A step stored as the server stored it before it refereed: the sender proven, its seat and game
// read, the sent state read untrusted and checked for shape, and stored at the version read.
bool StoreUnrefereed(Server& server, const Game& game, const Recorded& step) {
    const TestPlayer& sender = game.players[static_cast<std::size_t>(step.seat)];
    const auto player = server.context->identity.Prove(sender.netindexText, "", sender.gametoken);
    if (!player) return false;
    const auto seat = GameRows::RunningSeat(*server.db, *player);
    const auto sent = ReadUntrusted<GameState>(step.full);
    if (!seat || seat->left || !sent || !seat->state) return false;
    if (!seat->state->Read() || !StateValidator::IsPlayable(*sent)) return false;
    const long long now = server.clock.Now();
    return server.db->GroupedTransaction([&](DbSession& db) {
        return GameRows::StoreAtVersion(db, seat->gameId, seat->version, seat->seat, *player, *sent,
                                        GameAdvance::StatusAfter(*sent), now, std::nullopt);
    });
}

// The owner's replays in turn, one step of each game at a time, as in the refereed run.
void Unrefereed(Server& server, std::vector<std::pair<const Game*, const Game*>> games,
                Tally& tally) {
    for (std::size_t index = 0;; ++index) {
        bool any = false;
        for (const auto& [recorded, fresh] : games) {
            if (index >= recorded->steps.size()) continue;
            any = true;
            if (StoreUnrefereed(server, *fresh, recorded->steps[index])) {
                ++tally.accepted;
            } else {
                ++tally.refused;
            }
        }
        if (!any) return;
    }
}

// Runs `body(thread)` on every thread at once; the wall time in seconds.
template <typename Body>
double OnThreads(int threads, const Body& body) {
    const auto start = SteadyClock::now();
    std::vector<std::thread> running;
    for (int thread = 0; thread < threads; ++thread) running.emplace_back(body, thread);
    for (std::thread& one : running) one.join();
    return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

int Run(const Settings& settings) {
    if (!Secrets::Init()) return 1;
    Server server;
    if (!server.Open(settings.target)) return 1;
    const int count = settings.threads * settings.games;
    auto games = StartGames(server, count, 0);
    if (!games) return 1;

    Tally referee;
    const double refereedSeconds = OnThreads(settings.threads, [&](int thread) {
        std::vector<Game*> mine;
        for (int i = 0; i < settings.games; ++i)
            mine.push_back(&(*games)[static_cast<std::size_t>(thread * settings.games + i)]);
        Referee(server, mine, settings.moves, referee);
    });

    auto fresh = StartGames(server, count, count);
    if (!fresh) return 1;
    Tally plain;
    const double plainSeconds = OnThreads(settings.threads, [&](int thread) {
        std::vector<std::pair<const Game*, const Game*>> mine;
        for (int i = 0; i < settings.games; ++i) {
            const auto at = static_cast<std::size_t>(thread * settings.games + i);
            mine.emplace_back(&(*games)[at], &(*fresh)[at]);
        }
        Unrefereed(server, mine, plain);
    });

    const double refereedRate = static_cast<double>(referee.accepted) / refereedSeconds;
    const double plainRate = static_cast<double>(plain.accepted) / plainSeconds;
    const bool postgres = settings.target.rfind("postgres", 0) == 0;
    std::printf("%-10s %7s %7s %16s %16s %16s\n", "back end", "threads", "steps",
                "steps/s refereed", "steps/s without", "without/refereed");
    std::printf("%-10s %7d %7lld %16.0f %16.0f %16.2f\n", postgres ? "PostgreSQL" : "SQLite",
                settings.threads, referee.accepted.load(), refereedRate, plainRate,
                refereedRate > 0 ? plainRate / refereedRate : 0.0);
    std::printf(
        "games %d; refereed: %lld refused, %lld ended, %lld stuck at a stage, %.2f s; "
        "without: %lld stored, %lld refused, %.2f s\n",
        count, referee.refused.load(), referee.finished.load(), referee.stuck.load(),
        refereedSeconds, plain.accepted.load(), plain.refused.load(), plainSeconds);
    const bool clean = referee.refused == 0 && referee.stuck == 0 && plain.refused == 0;
    if (!clean) std::fprintf(stderr, "referee-steps: some steps were refused (see above)\n");
    return clean ? 0 : 1;
}

void RemoveFile(const std::string& path) {
    std::error_code ignored;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        std::filesystem::remove(path + suffix, ignored);
}

std::optional<Settings> Parse(int argc, char** argv) {
    Settings settings;
    if (argc > 1) {
        settings.target = argv[1];
    } else {
        settings.target = (std::filesystem::temp_directory_path() /
                           ("torva-referee-steps-" + std::to_string(::getpid()) + ".sqlite"))
                              .string();
        settings.removeAfter = true;
    }
    const auto number = [&](int at, int fallback) {
        return argc > at ? std::max(1, std::atoi(argv[at])) : fallback;
    };
    settings.threads = number(2, settings.threads);
    settings.games = number(3, settings.games);
    settings.moves = number(4, settings.moves);
    const bool postgres = settings.target.rfind("postgres", 0) == 0;
    if (!postgres && !settings.removeAfter && std::filesystem::exists(settings.target)) {
        std::fprintf(stderr, "referee-steps: %s exists; name a new file\n",
                     settings.target.c_str());
        return std::nullopt;
    }
    return settings;
}

}  // namespace
}  // namespace torva::server

int main(int argc, char** argv) {
    const auto settings = torva::server::Parse(argc, argv);
    if (!settings) {
        std::fprintf(stderr,
                     "usage: %s [new-sqlite-file|postgresql://...] [threads] [games per "
                     "thread] [moves per game]\n",
                     argv[0]);
        return 2;
    }
    const int status = torva::server::Run(*settings);
    if (settings->removeAfter) torva::server::RemoveFile(settings->target);
    return status;
}
