// One running application.
#include "app/World.h"

#include <cstdlib>

#include "engine/Version.h"

namespace torva {

World::World(const std::filesystem::path& dataFolder)
    : log_(true),
      preferences_(dataFolder, log_),
      core_(std::make_unique<CoreController>(
          WorldServices{random_, clock_, log_, preferences_, kVersionText})) {}

std::filesystem::path DefaultDataFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') {
        return std::filesystem::path(xdg) / "torva";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return std::filesystem::path(home) / ".local" / "share" / "torva";
    }
    return std::filesystem::current_path() / ".torva";
}

}  // namespace torva
