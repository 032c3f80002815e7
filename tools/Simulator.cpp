// The self-play runs: one fresh world per game, a robot-only single game set up by the new-game
// operation, driven frame by frame on the virtual clock until the flow shows the result.
#include "tools/Simulator.h"

#include <chrono>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <memory>
#include <sstream>

#include "app/GameScreen.h"
#include "app/GameWorld.h"
#include "core/CoreController.h"
#include "core/NewGame.h"
#include "core/StateValidator.h"
#include "engine/DateTime.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/TempFolder.h"
#include "flow/GameController.h"
#include "flow/ServerController.h"

namespace torva {

namespace {

// Spreads the run's seed and the game number over the whole 64 bits (splitmix64), so nearby
// seeds and games give unrelated deals.
std::uint64_t GameSeed(std::uint64_t seed, int game) {
    std::uint64_t z = seed + 0x9E3779B97F4A7C15ULL * (static_cast<std::uint64_t>(game) + 1);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// The store of a whole run: one file for every game, as the application keeps one file for all
// the games it plays. A fresh file per game would make each game pay for creating the file and for
// growing its write-ahead log from nothing, which the application pays once. No game sees another's
// saved game: every game begins by erasing it.
struct RunStore {
    RunStore() : preferences(folder.path(), log) {}

    TempFolder folder{"torva-sim"};
    Log log;
    PreferenceStore preferences;
};

// One game's world: the whole application without a window, on a fixed clock, on the run's store,
// with a silent sound device.
GameWorldOptions WorldFor(std::uint64_t seed, PreferenceStore& store, const ClipSet& clips) {
    GameWorldOptions options;
    options.clips = clips;
    options.world.store = &store;
    options.world.seed = seed;
    options.world.fixedTime = datetime::Parse("2026/12/23 10:00:00");
    options.world.echoLog = false;
    options.world.version = "torva-sim";
    // The pace the runs' counts and fingerprints were made at.
    options.gamespeed = GameSpeed::Fast;
    return options;
}

// Whether the flow has finished the game and has nothing left to do.
bool GameOver(GameWorld& world) {
    const GameController& flow = world.table().game();
    return world.core().gameState.gameTurn.gameFinishStatus.finishgame > 0 && !flow.SendPending() &&
           !flow.RobotPending() && !flow.OpenPending();
}

// The committed state as one JSON line. The step was saved just before it was announced, so the
// text the save wrote is the state's own text; only the last step, whose save is erased, is
// written again.
void WriteStateLine(const CoreController& core, std::ostream& states) {
    const SaveController& saves = core.saveController;
    const auto& saved = saves.gameStateSaves.gameStatesSaveList;
    const bool savedNow = !saved.empty() && saved.back().gameTurn.gameturnindex ==
                                                core.gameState.gameTurn.gameturnindex;
    if (savedNow && !saves.LatestSavedText().empty()) {
        states << saves.LatestSavedText() << '\n';
    } else {
        states << json::Write(core.gameState) << '\n';
    }
}

// A robot-only game against robots: every seat, the first too, is played by the robot.
GameSetup SetupOf(const SimOptions& options) {
    GameSetup setup;
    setup.mode = GameType::Single;
    setup.variant = options.variant;
    setup.lengthIndex = options.length;
    for (int seat = 0; seat < options.players; ++seat) {
        setup.seats.push_back({PlayerType::CPU, "CPU" + std::to_string(seat)});
    }
    return setup;
}

// The events of a committed state that are combinations led: all but "no score", the deal and 31.
bool IsCombination(int event) {
    return event >= ToInt(GameHistoryEnyEvent::torva) &&
           event <= ToInt(GameHistoryEnyEvent::fourforehead) &&
           event != ToInt(GameHistoryEnyEvent::noscore);
}

const char* ComboName(int value) {
    static const char* names[] = {"none",     "torva",   "moskva",       "smallmoskva", "molodka",
                                  "fourends", "noscore", "fourforehead", "prepare",     "point31"};
    if (value < 0 || value >= static_cast<int>(std::size(names))) return "unknown";
    return names[value];
}

}  // namespace

void Simulator::PlayGame(int game, PreferenceStore& store, SimSummary& summary,
                         std::ostream* states) {
    GameWorld world(WorldFor(GameSeed(options_.seed, game), store, clips_));
    world.server().Committed.Add([&] { NoteCommitted(game, world.core(), summary, states); });
    GameState& state = world.core().gameState;
    if (!NewGame(world.core()).Start(SetupOf(options_))) {
        if (summary.firstProblem.empty()) summary.firstProblem = "the game could not be set up";
        ++summary.stuck;
        return;
    }
    world.server().ServerSendBegin();

    long long frames = 0;
    while (!GameOver(world) && frames < kFrameLimit) {
        world.Frame(kFrame);
        ++frames;
        if (watch_) watch_(game, world);
    }
    if (!GameOver(world)) {
        if (summary.stuck++ == 0 && summary.firstProblem.empty()) {
            summary.firstProblem = "game " + std::to_string(game + 1) + " stuck in stage " +
                                   std::to_string(ToInt(state.gameTurn.gameturnevent)) +
                                   " at step " + std::to_string(state.gameTurn.gameturnindex);
        }
        return;
    }
    const auto& players = state.players.playerslist;
    if (summary.results.size() < players.size()) summary.results.resize(players.size());
    for (size_t seat = 0; seat < players.size(); ++seat) {
        const int result = ToInt(players[seat].datagamescore.resultat);
        if (result >= 0 && result < 4) ++summary.results[seat][static_cast<size_t>(result)];
    }
}

void Simulator::NoteCommitted(int game, const CoreController& core, SimSummary& summary,
                              std::ostream* states) {
    const GameState& state = core.gameState;
    ++summary.states;
    const GameTurnEvent stage = state.gameTurn.gameturnevent;
    if (stage == GameTurnEvent::preparecards) ++summary.deals;
    if (stage == GameTurnEvent::trick) ++summary.tricks;
    const int event = ToInt(state.gameTurn.gameHistory.anyevent);
    if (IsCombination(event)) ++summary.combinations[event];
    std::string why;
    if (!StateValidator::IsPlayable(state, &why) && summary.brokenStates++ == 0) {
        summary.firstProblem = "game " + std::to_string(game + 1) + ", step " +
                               std::to_string(state.gameTurn.gameturnindex) + ": " + why;
    }
    if (states != nullptr) WriteStateLine(core, *states);
}

SimSummary Simulator::Run(std::ostream* states) {
    SimSummary summary;
    const auto start = std::chrono::steady_clock::now();
    RunStore store;
    for (int game = 0; game < options_.games; ++game) {
        PlayGame(game, store.preferences, summary, states);
        ++summary.games;
    }
    summary.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return summary;
}

std::string FormatSummary(const SimOptions& options, const SimSummary& summary) {
    std::ostringstream out;
    out << "torva-sim: " << VariantWord(options.variant) << ", " << options.players
        << " players, length " << options.length << ", seed " << options.seed << "\n";
    out << "games         " << summary.games << " (" << summary.stuck << " stuck)\n";
    out << "deals         " << summary.deals << "\n";
    out << "tricks        " << summary.tricks << "\n";
    out << "combinations ";
    if (summary.combinations.empty()) out << " none";
    for (const auto& [kind, count] : summary.combinations) {
        out << ' ' << ComboName(kind) << ' ' << count;
    }
    out << "\n";
    for (size_t seat = 0; seat < summary.results.size(); ++seat) {
        const auto& r = summary.results[seat];
        out << "seat " << seat << "        win " << r[0] << ", lose " << r[1] << ", draw " << r[2]
            << ", endgame " << r[3] << "\n";
    }
    out << "states        " << summary.states << " committed, " << summary.brokenStates
        << " impossible\n";
    const double seconds = summary.seconds > 0 ? summary.seconds : 1e-9;
    out << std::fixed << std::setprecision(0);
    out << "speed         " << static_cast<double>(summary.states) / seconds << " states/s, "
        << static_cast<double>(summary.deals) / seconds << " deals/s (" << std::setprecision(2)
        << summary.seconds << " s)\n";
    if (!summary.firstProblem.empty()) out << "first problem " << summary.firstProblem << "\n";
    return out.str();
}

int RunSimulation(const SimOptions& options, std::ostream& out, std::ostream& err) {
    std::ofstream file;
    if (!options.statesFile.empty()) {
        file.open(options.statesFile, std::ios::out | std::ios::trunc);
        if (!file) {
            err << "torva-sim: cannot write the states file '" << options.statesFile << "'\n";
            return 2;
        }
    }
    Simulator simulator(options);
    const SimSummary summary = simulator.Run(file.is_open() ? &file : nullptr);
    out << FormatSummary(options, summary);
    if (file.is_open()) {
        file.flush();
        if (!file) {
            err << "torva-sim: writing the states file '" << options.statesFile << "' failed\n";
            return 2;
        }
    }
    if (!summary.Ok()) {
        err << "torva-sim: FAILED: " << summary.firstProblem << "\n";
        return 1;
    }
    return 0;
}

}  // namespace torva
