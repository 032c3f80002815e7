// A recorded online game for the robot-player load: the state that made it and every step a robot
// seat sent, in order, each as the URL-encoded "data" field with a hole where the step index goes.
// Any game made from the same state accepts the steps again in the same order, whoever sits in it
// (the server keeps its own record of who sits where).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace torva::bench {

struct ScriptStep {
    int seat = 0;        // the seat that sent it
    std::string before;  // the encoded data up to the step index
    std::string after;   // and after it
};

class LoadScript {
public:
    // The JSON of the state the game was made with (seat 0 is the maker).
    std::string made;
    // steps[i] is sent at step index i + 1 (a full game begins at 1).
    std::vector<ScriptStep> steps;

    // The encoded "data" field of step `i` at step index `index`.
    std::string Data(std::size_t i, int index) const;

    bool Save(const std::filesystem::path& path) const;
    static std::optional<LoadScript> Load(const std::filesystem::path& path);
};

}  // namespace torva::bench
