// How long a table poll can still answer the step before the last one, on PostgreSQL with the
// polls answered from memory: two server processes' handlers (each with its own connections,
// memory and listener) in this program on one database; steps alternate between them, and after
// each step's reply both are polled at once, without pause, until they answer it. Prints, per
// process that took the step and per the other one, the median, 99th percentile and longest time
// from the step's reply to the first poll answering it (a plain program, not a Google Benchmark).
//   torva_server_stale_window postgresql://... [steps]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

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
#include "server/storage/TablePolls.h"
#include "tests/server/support/HandlerHarness.h"
#include "tests/server/support/TestPlayers.h"

namespace torva::server {
namespace {

using SteadyClock = std::chrono::steady_clock;
// The router is built with this code, Open puts it in the config and Post sends it in the form, so
// the three agree.
constexpr const char* kCode = "stale-window-access-code";

// One server process without its sockets. Members go in reverse order of declaration, so the
// database, which the context and the polls are built on, is the last to be destroyed.
struct Process {
    std::unique_ptr<Database> db;
    ServerConfig config;
    ServerLog log{false, 100};
    ServerClock clock;
    std::optional<ServerContext> context;
    std::unique_ptr<TablePolls> polls;
    std::optional<GameService> service;
    Router router{kCode};

    // The order matters: the context and the polls need the open database, and the polls are hung
    // on the context before the service is built from it. The context gets a plain pointer, so the
    // polls stay owned here. On false no service exists and the router has no handlers.
    bool Open(const std::string& target) {
        std::string error;
        db = OpenDatabase(target, error);
        if (!db) {
            std::fprintf(stderr, "stale-window: %s\n", error.c_str());
            return false;
        }
        config.accessCode = kCode;
        config.leftAfterSeconds = 86400;
        context.emplace(*db, config, log, clock);
        polls = std::make_unique<TablePolls>(target, *db);
        context->tablePolls = polls.get();
        service.emplace(*context);
        service->Register(router);
        return true;
    }
    // The service goes first, while the polls that its context points to still exist.
    ~Process() {
        service.reset();
        polls.reset();
    }
    // Calls the router directly, so the times measured leave out network and TLS. The access code
    // comes first in the form, then the caller's fields.
    HttpReply Post(const char* file, const FormFields& fields) const {
        HttpRequest request;
        request.method = "POST";
        request.path = std::string(kGameDirectory) + "/" + file;
        request.contentType = "application/x-www-form-urlencoded";
        FormFields form = {{"secret_code", kCode}};
        form.insert(form.end(), fields.begin(), fields.end());
        request.body = HandlerHarness::Encode(form);
        return router.Handle(request);
    }
    // Empty when the body does not read as a game state; the HTTP status is not looked at.
    std::optional<GameState> Table(const std::string& game, const TestPlayer& who) const {
        const HttpReply reply = Post("gametable.php", {{"game_id", game},
                                                       {"turnscount", "0"},
                                                       {"regtoken", who.regtoken},
                                                       {"netindex", who.netindexText}});
        return json::Read<GameState>(reply.body);
    }
};

// Builds a two-seat game in which the maker holds seat 0 and seat 1 carries the index "none" until
// Join. Hands, tricks and turn entries grow together with the players, one per seat. Run takes an
// empty result as failure.
std::string MakeGame(const Process& via, const TestPlayer& maker) {
    GameState state;
    state.gameSettings.indexmaxplayers = 0;
    for (int seat = 0; seat < 2; ++seat) {
        Player& player = state.players.AddNew();
        player.dataplayer.playerindex = seat;
        player.dataplayer.playertype = PlayerType::Online;
        player.netdatalogin.netindex = "none";
        state.cardsonfield.cardshandlist.emplace_back();
        state.cardsonfield.cardstricklist.emplace_back();
        state.gameTurn.turnPlayers.emplace_back();
    }
    state.cardsonfield.fieldlist.emplace_back();
    state.players.playerslist[0].netdatalogin.netindex = maker.netindexText;
    state.players.playerslist[0].netdatalogin.regtoken = maker.regtoken;
    const HttpReply reply =
        via.Post("gamemake.php", {{"gamename", "torva"}, {"data", json::Write(state)}});
    return json::Read<DataConnect>(reply.body).value_or(DataConnect{}).dataconnect;
}

// Only the answer "700" counts as joined; a body that cannot be read gives false.
bool Join(const Process& via, const std::string& game, const TestPlayer& who) {
    Player player;
    player.netdatalogin.netindex = who.netindexText;
    player.netdatalogin.gametoken = who.gametoken;
    const HttpReply reply =
        via.Post("gamejoin.php", {{"data", json::Write(player)}, {"game_id", game}});
    return json::Read<DataConnect>(reply.body).value_or(DataConnect{}).dataconnect == "700";
}

// Reads the table through the same process and sends that state back unchanged as the turn, so a
// step needs no knowledge of the rules. False if the table cannot be read, the status is not 200
// or the body is "1003".
bool Step(const Process& via, const std::string& game, const TestPlayer& who) {
    const auto state = via.Table(game, who);
    if (!state) return false;
    NetDataLogin login;
    login.netindex = who.netindexText;
    login.gametoken = who.gametoken;
    const HttpReply reply = via.Post(
        "gameturn.php", {{"data", json::Write(*state)}, {"turnnetdatalogin", json::Write(login)}});
    return reply.status == 200 && reply.body != "1003";
}

// Microseconds from `since` until `via` answers step index `index`.
double Until(const Process& via, const std::string& game, const TestPlayer& who, int index,
             SteadyClock::time_point since) {
    // Spins without a pause or a time limit. An unreadable reply is simply polled again, and a
    // later index counts too. The clock is read after the answer is parsed, so the result includes
    // the handling of that last poll.
    for (;;) {
        const auto state = via.Table(game, who);
        if (state && state->gameTurn.gameturnindex >= index) {
            return std::chrono::duration<double, std::micro>(SteadyClock::now() - since).count();
        }
    }
}

// Takes its own copy to sort. The list must not be empty, which main ensures by running at least
// one step.
void Print(const char* name, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    // With 500 times the median is entry 250 and the 99th percentile entry 495, counted from 0.
    // The limit to the last entry keeps a share near 1 inside the list.
    const auto at = [&](double share) {
        return times[std::min(times.size() - 1, static_cast<std::size_t>(share * times.size()))];
    };
    std::printf("%-16s steps %zu  median %.2f ms  p99 %.2f ms  longest %.2f ms\n", name,
                times.size(), at(0.5) / 1000, at(0.99) / 1000, times.back() / 1000);
}

// Anna makes the game through one process and Boris joins through the other, so a game both can
// reach is proven before timing starts.
int Run(const std::string& target, int steps) {
    if (!Secrets::Init()) return 1;
    Process a, b;
    if (!a.Open(target) || !b.Open(target)) return 1;
    const TestPlayer anna = AddTestPlayer(*a.db, "Anna", 2);
    const TestPlayer boris = AddTestPlayer(*a.db, "Boris", 2);
    const std::string game = MakeGame(a, anna);
    if (game.empty() || !Join(b, game, boris)) {
        std::fprintf(stderr, "stale-window: no game\n");
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // both listening
    std::vector<double> same, other;
    for (int step = 1; step <= steps; ++step) {
        // Odd steps go to a, even ones to b, so both roles are measured on both processes.
        const Process& stepper = step % 2 ? a : b;
        const Process& watcher = step % 2 ? b : a;
        // Both remember the game before the step, so that a poll can answer from memory.
        stepper.Table(game, anna);
        watcher.Table(game, boris);
        if (!Step(stepper, game, anna)) {
            std::fprintf(stderr, "stale-window: step %d refused\n", step);
            return 1;
        }
        // Taken once, after the reply, so both watches count from the same moment.
        const auto replied = SteadyClock::now();
        double sameTime = 0;
        // The game starts at index 1, so step 1 is awaited as index 2. The stepper is polled on
        // this thread and the watcher on the main one; sameTime may be read only after the join.
        std::thread sameWatch([&] { sameTime = Until(stepper, game, anna, step + 1, replied); });
        other.push_back(Until(watcher, game, boris, step + 1, replied));
        sameWatch.join();
        same.push_back(sameTime);
    }
    Print("same process", same);
    Print("other process", other);
    return 0;
}

}  // namespace
}  // namespace torva::server

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s postgresql://... [steps]\n", argv[0]);
        return 2;
    }
    // Text that is no number gives 0 from atoi and is raised to one step.
    const int steps = argc > 2 ? std::max(1, std::atoi(argv[2])) : 500;
    return torva::server::Run(argv[1], steps);
}
