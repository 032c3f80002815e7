// The command line of the headless self-play tool: which games to play and where the states go.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Enums.h"

namespace torva {

struct SimOptions {
    GameName variant = GameName::Torva;
    int players = 2;
    // The rubber index for Torva, the penalty score index for Krevel.
    int length = 0;
    int games = 1;
    std::uint64_t seed = 1;
    // Empty: the states are not written.
    std::string statesFile;
    // Online robot seats: the online settings file (empty: self-play offline), how many seats
    // and whether they join the first open game instead of making one.
    std::string onlineFile;
    int seats = 3;
    bool join = false;
    // The robots wait in the lobby for games other players make, join them, play them and wait
    // again; `games` 0 then means until stopped. Without --variant they watch every variant.
    bool waitForGames = false;
    bool anyVariant = false;
};

// Either options, a request for help, or the reason the command line was refused.
struct SimParse {
    std::optional<SimOptions> options;
    bool help = false;
    std::string error;
};

// Reads the arguments after the program name.
SimParse ParseSimOptions(const std::vector<std::string>& args);

// The variant's name on the command line: "torva", "krevel".
std::string VariantWord(GameName variant);

// The text of --help.
std::string SimUsage();

}  // namespace torva
