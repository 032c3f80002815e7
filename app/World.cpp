// One running application.
#include "app/World.h"

#include <cstdlib>
#include <system_error>

#include "engine/secret/SecretServiceKeyring.h"

namespace torva {

namespace {

Random MakeRandom(const std::optional<std::uint64_t>& seed) {
    // Tests whether a seed was given, not its value, so a seed of 0 still counts as one.
    return seed ? Random(*seed) : Random();
}

// The log with its file, before the store opens: the store logs what it finds.
Log& WithFile(Log& log, const WorldOptions& options) {
    // An empty path returns before any file is tried. On failure the echo goes on before the
    // message is written, so that the message is echoed too.
    if (options.logFile.empty() || log.WriteToFile(options.logFile)) return log;
    log.SetEcho(true);
    log.Write("log file cannot be written: " + options.logFile.string());
    return log;
}

// The keyring of the data folder's secrets, when the world asks for one.
std::unique_ptr<Keyring> OpenKeyring(const WorldOptions& options) {
    if (!options.secretService) return nullptr;
    // With an error code a failure does not throw; the folder is then used as given. Otherwise
    // "data" and "./data" give the same name, so both spellings reach the same secrets.
    std::error_code failure;
    const std::filesystem::path folder = std::filesystem::absolute(options.dataFolder, failure);
    return std::make_unique<SecretServiceKeyring>(failure ? options.dataFolder.string()
                                                          : folder.lexically_normal().string());
}

std::unique_ptr<PreferenceStore> OpenStore(const WorldOptions& options, Log& log) {
    // A caller's store takes precedence, and ownStore_ then stays null.
    if (options.store != nullptr) return nullptr;
    return std::make_unique<PreferenceStore>(options.dataFolder, log);
}

}  // namespace

// Members are initialised in their declaration order, not the order listed here: log_ must be
// declared before ownStore_, and ownStore_ before preferences_, which dereferences it. WithFile
// runs as an argument, so the log file is opened even when the caller brings a store.
World::World(const WorldOptions& options)
    : log_(options.echoLog),
      random_(MakeRandom(options.seed)),
      ownStore_(OpenStore(options, WithFile(log_, options))),
      preferences_(options.store != nullptr ? *options.store : *ownStore_),
      credentials_(log_, OpenKeyring(options)),
      version_(options.version) {
    // Set before the core is built, so that its constructor already meets the fixed time.
    clock_.SetFixed(options.fixedTime);
    core_ = std::make_unique<CoreController>(
        WorldServices{random_, clock_, log_, preferences_, credentials_, version_});
}

std::filesystem::path DefaultDataFolder() {
    // A relative or empty value is passed over: "/data" gives /data/torva, while "data" falls
    // through to HOME.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') {
        return std::filesystem::path(xdg) / "torva";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return std::filesystem::path(home) / ".local" / "share" / "torva";
    }
    // Last resort: the result depends on the directory the program was started from.
    return std::filesystem::current_path() / ".torva";
}

}  // namespace torva
