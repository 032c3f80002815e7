// The robot-player load on running game servers (bench/server/load.sh runs it):
//   torva_load_driver record URL CA_FILE SETTINGS_FILE OUT_DIR GAMES
//       plays GAMES whole games with robot seats and writes them as load scripts
//   torva_load_driver run --url URL [--url URL2] --ca CA_FILE --settings SETTINGS_FILE
//       --scripts DIR [--pid SERVER_PID]... [--database-pid POSTGRES_PID] [--label NAME] [--start
//       K] [--max K] [--bisect N]
//       [--ramp S] [--seconds S] [--step-seconds S] [--connect-rate N] [--threads N]
//       [--setup-threads N] [--workers N]
//       searches the most players the servers hold (see LoadSearch.h)
// The access code is read from the server's settings file, so it never shows on a command line.
#include <charconv>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <curl/curl.h>
#include <sys/resource.h>

#include "bench/server/LoadSearch.h"
#include "bench/server/ScriptRecorder.h"
#include "server/services/ServerConfig.h"

namespace {

using namespace torva::bench;

std::optional<std::string> AccessCode(const std::string& settingsFile) {
    std::string error;
    const auto settings = torva::server::ServerConfig::Load(settingsFile, error);
    if (!settings) {
        std::cerr << "load: " << error << "\n";
        return std::nullopt;
    }
    return settings->accessCode;
}

std::optional<double> Number(const std::string& text, double low, double high) {
    double value = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (failure != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

std::filesystem::path ScriptPath(const std::filesystem::path& dir, int n) {
    return dir / ("game-" + std::to_string(n) + ".txt");
}

int Record(int argc, char** argv) {
    if (argc != 7) return 2;
    const auto code = AccessCode(argv[4]);
    const auto games = Number(argv[6], 1, 100);
    if (!code || !games) return 2;
    ScriptRecorder recorder({argv[2], argv[3], *code});
    for (int n = 0; n < static_cast<int>(*games); ++n) {
        std::string why = "cannot write to " + std::string(argv[5]);
        const auto script = recorder.Record(static_cast<std::uint64_t>(n) + 1, why);
        if (!script || !script->Save(ScriptPath(argv[5], n))) {
            std::cerr << "load: recording game " << n << " failed: " << why << "\n";
            return 1;
        }
        std::cerr << "load: recorded game " << n << ": " << script->steps.size() << " steps\n";
    }
    return 0;
}

// The descriptors a generator may hold: its hard limit, raised to as its soft one.
int RaiseDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    getrlimit(RLIMIT_NOFILE, &limit);
    return limit.rlim_cur > 1000000 ? 1000000 : static_cast<int>(limit.rlim_cur);
}

// Options as "--key value" pairs; --url and --pid may repeat.
std::optional<SearchOptions> ReadRunOptions(int argc, char** argv, std::string& scripts) {
    std::multimap<std::string, std::string> given;
    for (int i = 2; i + 1 < argc; i += 2) given.emplace(argv[i], argv[i + 1]);
    if ((argc - 2) % 2 != 0) return std::nullopt;
    const auto one = [&](const std::string& key, const std::string& fallback) {
        const auto found = given.find(key);
        return found == given.end() ? fallback : found->second;
    };
    const auto code = AccessCode(one("--settings", ""));
    if (!code) return std::nullopt;
    SearchOptions options;
    for (auto [at, end] = given.equal_range("--url"); at != end; ++at)
        options.worker.servers.push_back({at->second, one("--ca", ""), *code});
    for (auto [at, end] = given.equal_range("--pid"); at != end; ++at) {
        const auto pid = Number(at->second, 1, 1 << 30);
        if (!pid) return std::nullopt;
        options.worker.serverPids.push_back(static_cast<int>(*pid));
    }
    const auto database = Number(one("--database-pid", "0"), 0, 1 << 30);
    if (!database) return std::nullopt;
    options.worker.databasePid = static_cast<int>(*database);
    scripts = one("--scripts", "");
    options.label = one("--label", "server");
    const auto start = Number(one("--start", "1250"), 3, 1e6);
    const auto max = Number(one("--max", "19800"), 3, 1e6);
    const auto bisect = Number(one("--bisect", "3"), 0, 20);
    const auto ramp = Number(one("--ramp", "5"), 0, 3600);
    const auto seconds = Number(one("--seconds", "10"), 1, 3600);
    const auto stepSeconds = Number(one("--step-seconds", "3"), 0.1, 3600);
    const auto rate = Number(one("--connect-rate", "2000"), 1, 1e6);
    const auto threads = Number(one("--threads", "2"), 1, 64);
    const auto setup = Number(one("--setup-threads", "8"), 1, 64);
    if (options.worker.servers.empty() || scripts.empty() || !start || !max || !bisect || !ramp ||
        !seconds || !stepSeconds || !rate || !threads || !setup) {
        return std::nullopt;
    }
    options.startPlayers = static_cast<int>(*start);
    options.maxPlayers = static_cast<int>(*max);
    options.bisections = static_cast<int>(*bisect);
    options.rampSeconds = *ramp;
    options.seconds = *seconds;
    options.connectsPerSecond = *rate;
    options.worker.threads = static_cast<int>(*threads);
    options.worker.setupThreads = static_cast<int>(*setup);
    options.worker.stepEvery =
        std::chrono::milliseconds(static_cast<long long>(*stepSeconds * 1000));
    // Each generator keeps its players' connections, the setup's and a margin under its limit.
    const int perWorker =
        RaiseDescriptorLimit() - 64 -
        3 * options.worker.setupThreads * static_cast<int>(options.worker.servers.size());
    const auto workers = Number(one("--workers", "0"), 0, 64);
    if (!workers || perWorker < 3) return std::nullopt;
    options.workers = *workers > 0 ? static_cast<int>(*workers)
                                   : std::max(1, (options.maxPlayers + perWorker - 1) / perWorker);
    return options;
}

int Run(int argc, char** argv) {
    std::string folder;
    const auto options = ReadRunOptions(argc, argv, folder);
    if (!options) return 2;
    std::vector<LoadScript> scripts;
    for (int n = 0; std::filesystem::exists(ScriptPath(folder, n)); ++n) {
        auto script = LoadScript::Load(ScriptPath(folder, n));
        if (!script) {
            std::cerr << "load: cannot read " << ScriptPath(folder, n) << "\n";
            return 1;
        }
        scripts.push_back(std::move(*script));
    }
    if (scripts.empty()) {
        std::cerr << "load: no recorded games in " << folder << "\n";
        return 1;
    }
    LoadSearch search(*options);
    return search.Run(scripts) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    int status = 2;
    if (command == "record") {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        status = Record(argc, argv);
        curl_global_cleanup();
    } else if (command == "run") {
        // No curl before the fork: each generator sets up its own.
        status = Run(argc, argv);
    }
    if (status == 2) {
        std::cerr << "usage: torva_load_driver record URL CA_FILE SETTINGS_FILE OUT_DIR GAMES\n"
                     "       torva_load_driver run --url URL [--url URL] --ca CA_FILE --settings "
                     "SETTINGS_FILE --scripts DIR [options: see the source's header]\n";
    }
    return status;
}
