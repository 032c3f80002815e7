// torva-server: the game server's program.
#include <iostream>
#include <string>
#include <vector>

#include <curl/curl.h>

#include "server/program/ServerCommand.h"

int main(int argc, char** argv) {
    // Once, before any thread: letters go out through libcurl.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return torva::server::ServerCommand::Run(arguments, std::cout, std::cerr);
}
