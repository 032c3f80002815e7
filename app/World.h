// One running application: the engine services and the CoreController that uses them.
#pragma once

#include <filesystem>
#include <memory>

#include "core/CoreController.h"
#include "engine/DateTime.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Random.h"

namespace torva {

class World {
public:
    explicit World(const std::filesystem::path& dataFolder);

    CoreController& core() { return *core_; }
    Log& log() { return log_; }

private:
    Log log_;
    Random random_;
    Clock clock_;
    PreferenceStore preferences_;
    std::unique_ptr<CoreController> core_;
};

// The folder for the game's data: $XDG_DATA_HOME/torva, else ~/.local/share/torva.
std::filesystem::path DefaultDataFolder();

}  // namespace torva
