// The recorded game's file: the made state's JSON on the first line, then one line a step:
// "SEAT BEFORE AFTER" (the encoded parts hold no spaces).
#include "bench/server/LoadScript.h"

#include <fstream>
#include <sstream>

namespace torva::bench {

std::string LoadScript::Data(std::size_t i, int index) const {
    const ScriptStep& step = steps[i];
    return step.before + std::to_string(index) + step.after;
}

bool LoadScript::Save(const std::filesystem::path& path) const {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << made << "\n";
    for (const ScriptStep& step : steps)
        file << step.seat << " " << step.before << " " << step.after << "\n";
    return static_cast<bool>(file);
}

std::optional<LoadScript> LoadScript::Load(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    LoadScript script;
    if (!std::getline(file, script.made) || script.made.empty()) return std::nullopt;
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream words(line);
        ScriptStep step;
        if (!(words >> step.seat >> step.before >> step.after) || step.seat < 0 || step.seat > 2)
            return std::nullopt;
        script.steps.push_back(std::move(step));
    }
    if (script.steps.empty()) return std::nullopt;
    return script;
}

}  // namespace torva::bench
