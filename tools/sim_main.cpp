// torva-sim: headless self-play of robot-only games from the command line, offline or as robot
// seats on a game server.
#include <iostream>
#include <string>
#include <vector>

#include <curl/curl.h>
#include <signal.h>

#include "tools/OnlineRobots.h"
#include "tools/SimOptions.h"
#include "tools/Simulator.h"
#include "tools/WaitingRobots.h"

namespace {

torva::OnlineRunOptions OnlineOf(const torva::SimOptions& options) {
    torva::OnlineRunOptions online;
    online.settings = options.onlineFile;
    online.seats = options.seats;
    online.games = options.games;
    online.join = options.join;
    online.anyVariant = options.anyVariant;
    online.seed = options.seed;
    online.choice.variant = options.variant;
    online.choice.length = options.length;
    return online;
}

// The waiting robots stop between frames, signed out, when SIGTERM or SIGINT comes: both are
// held pending (an ignored one stays ignored) and looked for once a frame.
int RunWaiting(const torva::OnlineRunOptions& options) {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const int code = torva::RunWaitingRobots(options, std::cout, std::cerr, [] {
        sigset_t pending;
        sigpending(&pending);
        return sigismember(&pending, SIGTERM) == 1 || sigismember(&pending, SIGINT) == 1;
    });
    curl_global_cleanup();
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const torva::SimParse parsed = torva::ParseSimOptions(args);
    if (parsed.help) {
        std::cout << torva::SimUsage();
        return 0;
    }
    if (!parsed.options) {
        std::cerr << "torva-sim: " << parsed.error << "\n(see torva-sim --help)\n";
        return 2;
    }
    if (parsed.options->onlineFile.empty()) {
        return torva::RunSimulation(*parsed.options, std::cout, std::cerr);
    }
    if (parsed.options->waitForGames) return RunWaiting(OnlineOf(*parsed.options));
    // Once, before anything else starts: the robots talk to the server through libcurl.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const int code = torva::RunOnlineRobots(OnlineOf(*parsed.options), std::cout, std::cerr);
    curl_global_cleanup();
    return code;
}
