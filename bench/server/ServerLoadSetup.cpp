// Prepares a running game server for the load benchmark: signs in guests, makes and fills 3-seat
// games (step index 1), and writes what the load generator replays: the form of seat 0's table
// poll with the reply it gets (for the static server to serve), and for every game the form of a
// step with its index cut out, so each load connection can send step k, k+1, ... of its own game.
//   torva_server_load_setup URL CA_FILE SETTINGS_FILE GAMES OUT_DIR [WORKERS]
// The access code is read from the server's settings file, so it never shows on a command line.
#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <curl/curl.h>

#include "engine/Json.h"
#include "server/services/ServerConfig.h"
#include "tests/server/support/ProtocolClient.h"

namespace {

using torva::test::ProtocolClient;
using Seats = std::vector<std::unique_ptr<ProtocolClient>>;

constexpr int kSeats = 3;
// A step index no game reaches here: its digits mark where each step's index goes.
constexpr int kIndexMark = 2000000001;
constexpr const char* kIndexHole = "@STEP@";
constexpr const char* kStepPath = "/multiv4/multigame/gameturn.php";

struct Options {
    std::string url;
    std::string caFile;
    std::string accessCode;
    int games = 0;
    std::filesystem::path out;
    int workers = 4;
};

// What one ready game gives the load: seat 0's poll and its reply, and the step template.
struct ReadyGame {
    std::string id;
    int nextStep = 0;
    std::string pollForm;
    std::string pollReply;
    std::string stepForm;   // with kIndexHole where the index goes
    std::string stepReply;  // the reply to the step the setup sent
};

std::optional<int> ReadCount(const std::string& text, int low, int high) {
    int value = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (failure != std::errc() || end != text.data() + text.size() || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

std::optional<Options> ReadOptions(int argc, char** argv) {
    if (argc != 6 && argc != 7) return std::nullopt;
    Options options;
    options.url = argv[1];
    options.caFile = argv[2];
    std::string error;
    const auto settings = torva::server::ServerConfig::Load(argv[3], error);
    if (!settings) {
        std::cerr << "setup: " << error << "\n";
        return std::nullopt;
    }
    options.accessCode = settings->accessCode;
    const auto games = ReadCount(argv[4], 1, 10000);
    const auto workers = argc == 7 ? ReadCount(argv[6], 1, 64) : std::optional<int>(4);
    if (!games || !workers) return std::nullopt;
    options.games = *games;
    options.workers = *workers;
    options.out = argv[5];
    return options;
}

// The step form with the index's digits replaced by the hole; none unless they occur once.
std::optional<std::string> StepTemplate(ProtocolClient& maker, torva::GameState state) {
    state.gameTurn.gameturnindex = kIndexMark;
    std::string form = maker.http().Encode(maker.WithAccessCode(maker.StepFields(state)));
    const std::string mark = std::to_string(kIndexMark);
    const std::size_t at = form.find(mark);
    if (at == std::string::npos || form.find(mark, at + 1) != std::string::npos)
        return std::nullopt;
    form.replace(at, mark.size(), kIndexHole);
    return form;
}

std::string Filled(const std::string& stepForm, int index) {
    std::string form = stepForm;
    form.replace(form.find(kIndexHole), std::char_traits<char>::length(kIndexHole),
                 std::to_string(index));
    return form;
}

bool SeatAll(Seats& seats) {
    for (auto& seat : seats) {
        seat->login = torva::NetDataLogin{};
        const auto login = seat->LoginFree();
        if (!login || login->error.value_or("") != "2") return false;
    }
    ProtocolClient& maker = *seats.front();
    const auto made = maker.Make(maker.NewGameState(0, kSeats));
    if (!made || made->dataconnect.empty() || maker.gameId == "-1") return false;
    for (std::size_t i = 1; i < seats.size(); ++i) {
        const auto joined = seats[i]->Join(maker.gameId);
        if (!joined || joined->dataconnect != "700") return false;
    }
    return true;
}

// One game made, filled, polled, and stepped once with its template (which proves the template).
std::optional<ReadyGame> MakeGame(Seats& seats) {
    if (!SeatAll(seats)) return std::nullopt;
    ProtocolClient& maker = *seats.front();
    const auto polled = maker.Table();
    if (!polled || polled->gameTurn.gameturnindex != 1) return std::nullopt;
    ReadyGame game;
    game.id = maker.gameId;
    game.pollForm = maker.http().Encode(maker.WithAccessCode(maker.TableFields()));
    game.pollReply = maker.lastBody;
    const auto stepForm = StepTemplate(maker, *polled);
    if (!stepForm) return std::nullopt;
    game.stepForm = *stepForm;
    const auto stepped = maker.http().PostRaw(kStepPath, Filled(game.stepForm, 1),
                                              "application/x-www-form-urlencoded");
    const auto reply = torva::json::Read<torva::DataConnect>(stepped.body);
    if (!stepped.transportOk || !reply || reply->dataconnect != game.id || reply->index != 2)
        return std::nullopt;
    game.nextStep = reply->index;
    game.stepReply = stepped.body;
    return game;
}

// Makes games [first, first + count) into `games`; false when one fails.
bool MakeGames(const Options& options, std::vector<std::optional<ReadyGame>>& games, int first,
               int count) {
    Seats seats;
    for (int i = 0; i < kSeats; ++i) {
        seats.push_back(
            std::make_unique<ProtocolClient>(options.url, options.caFile, options.accessCode));
    }
    for (int i = first; i < first + count; ++i) {
        games[static_cast<std::size_t>(i)] = MakeGame(seats);
        if (!games[static_cast<std::size_t>(i)]) return false;
    }
    return true;
}

bool WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    return static_cast<bool>(file);
}

// One line a game: its id, the next step index, and the step form with the hole.
bool WriteOut(const Options& options, const std::vector<std::optional<ReadyGame>>& games) {
    std::string steps;
    for (const auto& game : games) {
        steps += game->id + " " + std::to_string(game->nextStep) + " " + game->stepForm + "\n";
    }
    const ReadyGame& first = *games.front();
    return WriteFile(options.out / "poll.form", first.pollForm) &&
           WriteFile(options.out / "poll.reply", first.pollReply) &&
           WriteFile(options.out / "step.reply", first.stepReply) &&
           WriteFile(options.out / "steps.txt", steps);
}

bool Run(const Options& options) {
    std::vector<std::optional<ReadyGame>> games(static_cast<std::size_t>(options.games));
    const int workers = std::min(options.workers, options.games);
    std::vector<char> succeeded(static_cast<std::size_t>(workers), 0);
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w) {
        const int first = options.games * w / workers;
        const int count = options.games * (w + 1) / workers - first;
        threads.emplace_back([&, w, first, count] {
            succeeded[static_cast<std::size_t>(w)] =
                MakeGames(options, games, first, count) ? 1 : 0;
        });
    }
    for (std::thread& thread : threads) thread.join();
    if (std::count(succeeded.begin(), succeeded.end(), 0) != 0) {
        std::cerr << "setup: a game could not be made, filled and stepped\n";
        return false;
    }
    if (!WriteOut(options, games)) {
        std::cerr << "setup: cannot write to " << options.out << "\n";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const auto options = ReadOptions(argc, argv);
    if (!options) {
        std::cerr
            << "usage: torva_server_load_setup URL CA_FILE SETTINGS_FILE GAMES OUT_DIR [WORKERS]\n";
        return 2;
    }
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const bool done = Run(*options);
    curl_global_cleanup();
    return done ? 0 : 1;
}
