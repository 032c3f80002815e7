// torva-server: the game server's program.
#include <iostream>
#include <string>
#include <vector>

#include "server/ServerCommand.h"

// Passes the words after the program name to ServerCommand::Run and returns its exit code.
int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return torva::server::ServerCommand::Run(arguments, std::cout, std::cerr);
}
