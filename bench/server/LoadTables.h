// Makes the games of the robot-player load on running servers, as players would: three guests sign
// in, one makes a game with a recorded game's first state, two join; several games at once, one
// thread each with its own three connections.
#pragma once

#include <string>
#include <vector>

#include "bench/server/LoadGame.h"
#include "bench/server/LoadScript.h"
#include "bench/server/ScriptRecorder.h"

namespace torva::bench {

class LoadTables {
public:
    LoadTables(std::vector<ServerAddress> servers, const std::vector<LoadScript>& scripts)
        : servers_(std::move(servers)), scripts_(scripts) {}

    // Games number `first` .. first + count - 1 (the number picks the script and the servers);
    // false when one could not be made (the message says why).
    bool Make(int first, int count, int threads, std::vector<LoadGame>& games,
              std::string& error) const;

    // The start of a step form, up to its data field's value.
    std::string StepPrefix() const;

private:
    bool MakeRange(int first, int count, LoadGame* out) const;

    std::vector<ServerAddress> servers_;
    const std::vector<LoadScript>& scripts_;
};

}  // namespace torva::bench
