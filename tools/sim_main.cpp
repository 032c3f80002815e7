// torva-sim: headless self-play of robot-only games from the command line, offline or as robot
// seats on a game server.
#include <iostream>
#include <string>
#include <vector>

#include <curl/curl.h>

#include "tools/OnlineRobots.h"
#include "tools/SimOptions.h"
#include "tools/Simulator.h"

namespace {

torva::OnlineRunOptions OnlineOf(const torva::SimOptions& options) {
    torva::OnlineRunOptions online;
    online.settings = options.onlineFile;
    online.seats = options.seats;
    online.games = options.games;
    online.join = options.join;
    online.seed = options.seed;
    online.choice.variant = options.variant;
    online.choice.length = options.length;
    return online;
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
    // Once, before anything else starts: the robots talk to the server through libcurl.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const int code = torva::RunOnlineRobots(OnlineOf(*parsed.options), std::cout, std::cerr);
    curl_global_cleanup();
    return code;
}
