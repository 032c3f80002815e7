// One running application's engine services and the CoreController that uses them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/CoreController.h"
#include "engine/CredentialStore.h"
#include "engine/DateTime.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Random.h"
#include "engine/Version.h"

namespace torva {

struct WorldOptions {
    std::filesystem::path dataFolder;
    // None: the random source is seeded from the operating system.
    std::optional<std::uint64_t> seed;
    // The clock stands still at this moment (tests and self-play); none: the system clock.
    std::optional<TimePoint> fixedTime;
    // Whether log lines also go to the standard error stream.
    bool echoLog = true;
    // The file log lines also go to (started afresh, bounded); none: no file. When it cannot be
    // made the lines go to the standard error stream instead.
    std::filesystem::path logFile;
    // A store that outlives the world (self-play keeps one file for a whole run); none: the
    // world opens its own in `dataFolder`.
    PreferenceStore* store = nullptr;
    // Whether the account's password and token go to the desktop's Secret Service (the game);
    // otherwise they are kept in memory for the world's life, so tests and tools never reach the
    // person's keyring.
    bool secretService = false;
    std::string version = kVersionText;
};

class World {
public:
    explicit World(const WorldOptions& options);
    explicit World(const std::filesystem::path& dataFolder) : World(Folder(dataFolder)) {}

    CoreController& core() { return *core_; }
    Log& log() { return log_; }
    Clock& clock() { return clock_; }
    PreferenceStore& preferences() { return preferences_; }
    CredentialStore& credentials() { return credentials_; }

private:
    static WorldOptions Folder(const std::filesystem::path& dataFolder) {
        WorldOptions options;
        options.dataFolder = dataFolder;
        return options;
    }

    Log log_;
    Random random_;
    Clock clock_;
    std::unique_ptr<PreferenceStore> ownStore_;
    PreferenceStore& preferences_;
    CredentialStore credentials_;
    std::string version_;
    std::unique_ptr<CoreController> core_;
};

// The folder for the game's data: $XDG_DATA_HOME/torva, else ~/.local/share/torva.
std::filesystem::path DefaultDataFolder();

}  // namespace torva
