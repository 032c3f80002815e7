// A world for the benchmarks.
#include "bench/BenchWorld.h"

#include <unistd.h>
#include <atomic>

namespace torva::bench {

// Gives a world its own empty folder, named by process id and a counter, and builds the services
// and the core over it. Members are made in declaration order, so the folder exists before the
// store and is removed after it.
TempFolder::TempFolder() {
    static std::atomic<int> counter{0};
    const auto base = std::filesystem::temp_directory_path();
    path_ = base / ("torva-bench-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The error_code form reports failure without throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

BenchWorld::BenchWorld(std::uint64_t seed)
    : random_(seed),
      preferences_(std::make_unique<PreferenceStore>(folder_.path(), log_)),
      core_(std::make_unique<CoreController>(
          WorldServices{random_, clock_, log_, *preferences_, version_})) {
    clock_.SetFixed(datetime::Parse("2026/12/23 10:00:00"));
}

}  // namespace torva::bench
