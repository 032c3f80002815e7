// Headless self-play: robot-only games through the real game flow on a virtual clock, with a
// playability check (seats, indexes, card conservation) of every committed state and a summary of
// what was played.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "core/GameState.h"
#include "engine/audio/ClipSynth.h"
#include "tools/SimOptions.h"

namespace torva {

class CoreController;
class GameWorld;
class PreferenceStore;

struct SimSummary {
    int games = 0;
    int stuck = 0;
    // Deals and tricks are counted from the committed states: a state committed in the stage
    // `preparecards` is followed by a deal, one committed in the stage `trick` holds a taken trick.
    long long deals = 0;
    long long tricks = 0;
    long long states = 0;
    long long brokenStates = 0;
    std::string firstProblem;
    // Combinations led, by GameHistoryEnyEvent value, as the committed states announce them.
    std::map<int, long long> combinations;
    // Per seat: win, lose, draw, endgame.
    std::vector<std::array<long long, 4>> results;
    double seconds = 0;

    bool Ok() const { return stuck == 0 && brokenStates == 0; }
};

class Simulator {
public:
    explicit Simulator(SimOptions options) : options_(std::move(options)) {}

    // Plays every game; `states`, when given, receives each committed state as a JSON line.
    SimSummary Run(std::ostream* states);

    // Called after every frame of every game with the game's number and its world, for checks
    // that follow the whole screen frame by frame.
    using FrameWatch = std::function<void(int game, GameWorld& world)>;
    void WatchFrames(FrameWatch watch) { watch_ = std::move(watch); }

    // The frame of the virtual clock and the most frames one game may take before it counts as
    // stuck.
    static constexpr float kFrame = 0.1f;
    static constexpr long long kFrameLimit = 2'000'000;

private:
    void PlayGame(int game, PreferenceStore& store, SimSummary& summary, std::ostream* states);
    // Counts and checks one committed state and writes it to the states file.
    static void NoteCommitted(int game, const CoreController& core, SimSummary& summary,
                              std::ostream* states);

    SimOptions options_;
    FrameWatch watch_;
    // Made once for every game's world: nothing is heard, but the sound service plays them.
    ClipSet clips_ = ClipSynth::SynthAll();
};

std::string FormatSummary(const SimOptions& options, const SimSummary& summary);

// The whole run behind the command line: writes the summary to `out`, problems to `err`, and
// answers the exit code (0 fine, 1 a broken or stuck game, 2 the states file cannot be written).
int RunSimulation(const SimOptions& options, std::ostream& out, std::ostream& err);

}  // namespace torva
