// How fast a mid-deal game state is written to JSON and read back.
#include <string>

#include <benchmark/benchmark.h>

#include "bench/RobotDeal.h"
#include "engine/Json.h"
#include "tests/support/TestWorld.h"

namespace torva::bench {
namespace {

void BM_WriteGameState(benchmark::State& state) {
    test::TestWorld world(11);
    if (!SetUpMidDeal(world.core())) {
        state.SkipWithError("no mid-deal state");
        return;
    }
    const GameState& game = world.state();
    long long bytes = 0;
    for (auto _ : state) {
        std::string text = json::Write(game);
        bytes += static_cast<long long>(text.size());
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_WriteGameState);

void BM_ReadGameState(benchmark::State& state) {
    test::TestWorld world(11);
    if (!SetUpMidDeal(world.core())) {
        state.SkipWithError("no mid-deal state");
        return;
    }
    const std::string text = json::Write(world.state());
    // Reading must give back the same record, or the figure measures a failed read.
    const auto once = json::Read<GameState>(text);
    if (!once || json::Write(*once) != text) {
        state.SkipWithError("the state does not read back to the same text");
        return;
    }
    for (auto _ : state) {
        auto read = json::Read<GameState>(text);
        benchmark::DoNotOptimize(read);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(text.size()));
    state.counters["text bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ReadGameState);

}  // namespace
}  // namespace torva::bench
