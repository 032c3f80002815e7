// How long saving one step of a local game takes: the saved-game list of two mid-deal states as
// JSON into a real SQLite preference store, committed.
#include <benchmark/benchmark.h>

#include "tests/support/TestWorld.h"
#include "bench/RobotDeal.h"
#include "engine/PreferenceStore.h"

namespace torva::bench {
namespace {

void BM_GameStateAddSave(benchmark::State& state) {
    test::TestWorld world(13);
    if (!SetUpMidDeal(world.core()) || !world.preferences().Persistent()) {
        state.SkipWithError("no mid-deal state or no store file");
        return;
    }
    SaveController& saves = world.core().saveController;
    saves.GameStateAddSave(2);
    for (auto _ : state) saves.GameStateAddSave(2);
    // The list on disk must be the one a resume would accept.
    if (!saves.GameStateCheck() || saves.gameStateSaves.gameStatesSaveList.size() != 2) {
        state.SkipWithError("the saved list does not read back");
        return;
    }
    state.counters["saved bytes"] =
        static_cast<double>(world.preferences().GetString(saves.SavesKey()).size());
}
BENCHMARK(BM_GameStateAddSave)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace torva::bench
