// torva-sim: headless self-play of robot-only games from the command line.
#include <iostream>
#include <string>
#include <vector>

#include "tools/SimOptions.h"
#include "tools/Simulator.h"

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
    return torva::RunSimulation(*parsed.options, std::cout, std::cerr);
}
