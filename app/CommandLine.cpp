// The game's command line.
#include "app/CommandLine.h"

#include <cstdlib>

namespace torva {

namespace {

// Turns the program's arguments into a CommandLine record and holds the help text. Parse goes from
// left to right and tries each argument first as a switch, then as an option whose value is the
// next argument. It stops at the first one that neither reader takes and names it in `error`; what
// was set before that stays in the record. A repeated option keeps its last value.
constexpr const char* kHelp =
    "Usage: torva [options]\n"
    "  --data DIR          keep settings, saved games and the log in DIR (default "
    "$XDG_DATA_HOME/torva)\n"
    "  --headless          draw offscreen, without a window or sound card\n"
    "  --size WxH          window size in pixels (default 720x1280)\n"
    "  --software          draw with the software renderer\n"
    "  --frames N          stop after N frames\n"
    "  --screenshot FILE   save the last frame as a PNG picture\n"
    "  --timing            print the time from start to the first frame\n"
    "  --online FILE       the online settings (default online.conf in the data folder)\n"
    "  --verbose           show the log on the terminal too (it always goes to torva.log in the "
    "data folder)\n"
    "  --help              this text\n";

// Splits at the first 'x', so "720x1280" gives 720 and 1280. A side without a number reads as 0
// and fails the range check, which covers "720x" and "x1280". `app` changes only when both sides
// pass.
bool ReadSize(std::string_view text, AppOptions& app) {
    const size_t x = text.find('x');
    if (x == std::string_view::npos) return false;
    const int width = std::atoi(std::string(text.substr(0, x)).c_str());
    const int height = std::atoi(std::string(text.substr(x + 1)).c_str());
    if (width < 1 || height < 1 || width > 16384 || height > 16384) return false;
    app.width = width;
    app.height = height;
    return true;
}

// An option without a value; false when `arg` is none of them.
bool ReadSwitch(std::string_view arg, CommandLine& line) {
    if (arg == "--help") {
        line.help = true;
    } else if (arg == "--headless") {
        line.app.headless = true;
    } else if (arg == "--software") {
        line.app.softwareRenderer = true;
    } else if (arg == "--timing") {
        line.timing = true;
    } else if (arg == "--verbose") {
        line.app.verbose = true;
    } else {
        return false;
    }
    return true;
}

// An option with the value `value`; false when `arg` is none of them or the value is bad.
bool ReadValue(std::string_view arg, std::string_view value, CommandLine& line) {
    if (arg == "--data") {
        line.app.dataFolder = std::filesystem::path(std::string(value));
    } else if (arg == "--size") {
        return ReadSize(value, line.app);
    } else if (arg == "--frames") {
        // Text that does not start with a number gives 0, the same as the default.
        line.frames = std::atoll(std::string(value).c_str());
    } else if (arg == "--online") {
        line.app.onlineSettings = std::filesystem::path(std::string(value));
    } else if (arg == "--screenshot") {
        line.screenshot = std::string(value);
    } else {
        return false;
    }
    return true;
}

}  // namespace

const char* CommandLine::Help() {
    return kHelp;
}

CommandLine CommandLine::Parse(const std::vector<std::string_view>& args,
                               const std::filesystem::path& defaultData) {
    CommandLine line;
    line.app.dataFolder = defaultData;
    for (size_t i = 0; i < args.size(); ++i) {
        if (ReadSwitch(args[i], line)) continue;
        // An option at the end of the line has no value to read, and a refused value such as
        // "--size 0x0" fails here too; both end in the same error.
        if (i + 1 < args.size() && ReadValue(args[i], args[i + 1], line)) {
            // Steps over the value, which would otherwise be read as an option of its own.
            ++i;
            continue;
        }
        line.error = "unknown or incomplete option " + std::string(args[i]);
        return line;
    }
    return line;
}

}  // namespace torva
