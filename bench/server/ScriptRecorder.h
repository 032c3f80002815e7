// Records a LoadScript by playing one whole online game on a running server: three signed-in
// guests, one makes the game with the state the game's own menu makes, two join, and a robot seat
// for each plays by the game's rules on the states it polls; every accepted step is kept.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "bench/server/LoadScript.h"

namespace torva::bench {

struct ServerAddress {
    std::string url;  // https://127.0.0.1:PORT
    std::string caFile;
    std::string accessCode;
};

class ScriptRecorder {
public:
    explicit ScriptRecorder(ServerAddress server) : server_(std::move(server)) {}

    // None when a sign-in, make or join fails, a step is refused, or the game has not ended
    // within `pollLimit` polls (`why` says which).
    std::optional<LoadScript> Record(std::uint64_t seed, std::string& why, int pollLimit = 20000);

private:
    ServerAddress server_;
};

}  // namespace torva::bench
