// The game's entry point.
#include <cstdio>

#include "app/World.h"
#include "engine/Version.h"

int main() {
    const auto folder = torva::DefaultDataFolder();
    torva::World world(folder);
    torva::CoreController& core = world.core();
    core.saveController.ConfigLoad();
    std::printf("Torva %s\n", torva::kVersionText);
    std::printf("Data folder: %s\n", folder.c_str());
    std::printf("The rules engine is built and its settings store is ready; the game window is not "
                "part of this build yet.\n");
    return 0;
}
