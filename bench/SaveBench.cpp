// How long saving one step of a local game takes: the saved-game list of two mid-deal states as
// JSON into a real SQLite preference store, committed; and its two parts apart, writing the text
// and committing it, with the text of the whole list written afresh as every step once did.
#include <string>

#include <benchmark/benchmark.h>

#include "bench/RobotDeal.h"
#include "engine/Json.h"
#include "engine/PreferenceStore.h"
#include "tests/support/TestWorld.h"

namespace torva::bench {
namespace {

// A world whose saved-game list holds two mid-deal states, as after any step of a game.
bool SetUpSavedGame(test::TestWorld& world, benchmark::State& state) {
    if (!SetUpMidDeal(world.core()) || !world.preferences().Persistent()) {
        state.SkipWithError("no mid-deal state or no store file");
        return false;
    }
    world.core().saveController.GameStateAddSave(2);
    world.core().saveController.GameStateAddSave(2);
    return true;
}

void BM_GameStateAddSave(benchmark::State& state) {
    test::TestWorld world(13);
    if (!SetUpSavedGame(world, state)) return;
    SaveController& saves = world.core().saveController;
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

// The text of the whole list from the records, both states every time.
void BM_WriteWholeSavedList(benchmark::State& state) {
    test::TestWorld world(13);
    if (!SetUpSavedGame(world, state)) return;
    const SaveController& saves = world.core().saveController;
    for (auto _ : state) {
        std::string text = json::Write(saves.gameStateSaves);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_WriteWholeSavedList)->Unit(benchmark::kMicrosecond);

// The commit alone: the stored text put again under its key and flushed. Two texts of different
// lengths take turns, as the lists of successive steps do, so SQLite cannot overwrite in place.
void BM_CommitSavedList(benchmark::State& state) {
    test::TestWorld world(13);
    if (!SetUpSavedGame(world, state)) return;
    PreferenceStore& store = world.preferences();
    const std::string key = world.core().saveController.SavesKey();
    const std::string texts[] = {store.GetString(key), store.GetString(key) + " "};
    size_t turn = 0;
    for (auto _ : state) {
        store.SetString(key, texts[turn ^= 1]);
        store.Flush();
    }
}
BENCHMARK(BM_CommitSavedList)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace torva::bench
