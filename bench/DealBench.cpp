// How fast the rules play a whole Torva deal between three robots.
#include <benchmark/benchmark.h>

#include "bench/RobotDeal.h"
#include "tests/support/TestWorld.h"

namespace torva::bench {
namespace {

void BM_TorvaDeal(benchmark::State& state) {
    test::TestWorld world(7);
    RobotDeal deal(world.core());
    // One deal outside the timing shows that the driver plays a deal without losing a card.
    if (!deal.PlayDeal() || !deal.CardsConserved()) {
        state.SkipWithError("a robot deal did not end properly or lost a card");
        return;
    }
    long long tricks = 0;
    for (auto _ : state) {
        if (!deal.PlayDeal()) {
            state.SkipWithError("a robot deal got stuck");
            break;
        }
        tricks += deal.TricksPlayed();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["tricks/deal"] =
        benchmark::Counter(static_cast<double>(tricks), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TorvaDeal);

}  // namespace
}  // namespace torva::bench
