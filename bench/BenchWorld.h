// A world for the benchmarks: real engine services, a seeded random source and a real SQLite
// preference store in a fresh temporary folder that is removed with the world.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "core/CoreController.h"
#include "engine/DateTime.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Random.h"

namespace torva::bench {

// A fresh folder under the system's temporary folder, removed when destroyed.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

class BenchWorld {
  public:
    explicit BenchWorld(std::uint64_t seed = 1);

    CoreController& core() { return *core_; }
    GameState& state() { return core_->gameState; }
    PreferenceStore& preferences() { return *preferences_; }
    const std::filesystem::path& folder() const { return folder_.path(); }

  private:
    TempFolder folder_;
    Log log_;
    Random random_;
    Clock clock_;
    std::unique_ptr<PreferenceStore> preferences_;
    std::string version_ = "bench-1";
    std::unique_ptr<CoreController> core_;
};

}  // namespace torva::bench
