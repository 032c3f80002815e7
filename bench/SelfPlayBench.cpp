// Whole robot games through the whole application without a window, as torva-sim plays them: the
// stage machine, the saves of every step into a real store, the table, the places and the head-up
// display on the virtual clock. Time per run of ten games on one store, as the tool plays them; the
// counters give steps and deals per second of CPU time.
#include <benchmark/benchmark.h>

#include "tools/Simulator.h"

namespace torva::bench {
namespace {

void SelfPlay(benchmark::State& state, GameName variant) {
    SimOptions options;
    options.variant = variant;
    options.players = 3;
    options.games = 10;
    // The sound clips are made once, as for a whole run of the tool.
    Simulator simulator(options);
    long long states = 0;
    long long deals = 0;
    for (auto _ : state) {
        const SimSummary summary = simulator.Run(nullptr);
        if (!summary.Ok()) {
            state.SkipWithError(summary.firstProblem.c_str());
            return;
        }
        states += summary.states;
        deals += summary.deals;
    }
    state.counters["steps/s"] =
        benchmark::Counter(static_cast<double>(states), benchmark::Counter::kIsRate);
    state.counters["deals/s"] =
        benchmark::Counter(static_cast<double>(deals), benchmark::Counter::kIsRate);
}

void BM_SelfPlayTorva(benchmark::State& state) {
    SelfPlay(state, GameName::Torva);
}
void BM_SelfPlayKrevel(benchmark::State& state) {
    SelfPlay(state, GameName::Krevel);
}
BENCHMARK(BM_SelfPlayTorva)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelfPlayKrevel)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace torva::bench
