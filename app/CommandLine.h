// The game's command line: what each option sets, and the help text that lists them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/Application.h"

namespace torva {

struct CommandLine {
    AppOptions app;
    long long frames = 0;
    std::string screenshot;
    bool timing = false;
    bool help = false;
    // Why the line was not understood; empty when it was.
    std::string error;

    bool ok() const { return error.empty(); }
    // `args` without the program's name; the data folder defaults to `defaultData`.
    static CommandLine Parse(const std::vector<std::string_view>& args,
                             const std::filesystem::path& defaultData);
    static const char* Help();
};

}  // namespace torva
