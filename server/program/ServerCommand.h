// The torva-server command line: init, run, complaints, game-log and help.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace torva::server {

class ServerCommand {
public:
    // Runs the command the arguments name (without the program name); the exit status.
    static int Run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
    static std::string HelpText();
};

}  // namespace torva::server
