// The game's entry point: options, the application, its frame loop.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/Application.h"
#include "engine/Version.h"

namespace {

constexpr const char* kHelp =
    "Usage: torva [options]\n"
    "  --data DIR          keep settings and saved games in DIR (default $XDG_DATA_HOME/torva)\n"
    "  --headless          draw offscreen, without a window or sound card\n"
    "  --size WxH          window size in pixels (default 720x1280)\n"
    "  --software          draw with the software renderer\n"
    "  --frames N          stop after N frames\n"
    "  --screenshot FILE   save the last frame as a PNG picture\n"
    "  --timing            print the time from start to the first frame\n"
    "  --help              this text\n";

struct Options {
    torva::AppOptions app;
    long long frames = 0;
    std::string screenshot;
    bool timing = false;
};

bool ReadSize(std::string_view text, torva::AppOptions& app) {
    const size_t x = text.find('x');
    if (x == std::string_view::npos) return false;
    const int width = std::atoi(std::string(text.substr(0, x)).c_str());
    const int height = std::atoi(std::string(text.substr(x + 1)).c_str());
    if (width < 1 || height < 1 || width > 16384 || height > 16384) return false;
    app.width = width;
    app.height = height;
    return true;
}

// False (with a message printed) when the command line is not understood.
bool Parse(int argc, char** argv, Options& options) {
    options.app.dataFolder = torva::DefaultDataFolder();
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help") {
            std::fputs(kHelp, stdout);
            std::exit(0);
        } else if (arg == "--headless") {
            options.app.headless = true;
        } else if (arg == "--software") {
            options.app.softwareRenderer = true;
        } else if (arg == "--timing") {
            options.timing = true;
        } else if (arg == "--data" && hasValue) {
            options.app.dataFolder = argv[++i];
        } else if (arg == "--size" && hasValue && ReadSize(argv[i + 1], options.app)) {
            ++i;
        } else if (arg == "--frames" && hasValue) {
            options.frames = std::atoll(argv[++i]);
        } else if (arg == "--screenshot" && hasValue) {
            options.screenshot = argv[++i];
        } else {
            std::fprintf(stderr, "torva: unknown or incomplete option %s\n%s", argv[i], kHelp);
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    Options options;
    if (!Parse(argc, argv, options)) return 2;
    std::string error;
    auto app = torva::Application::Open(options.app, error);
    if (!app) {
        std::fprintf(stderr, "torva: %s\n", error.c_str());
        return 1;
    }
    app->Frame(1.0f / 60);
    if (options.timing) {
        const auto first = std::chrono::steady_clock::now() - started;
        std::printf("torva %s: first frame drawn %.1f ms after start\n", torva::kVersionText,
                    std::chrono::duration<double, std::milli>(first).count());
    }
    // Headless there is no window to close: without a count, one frame is all.
    if (options.app.headless && options.frames <= 0) options.frames = 1;
    app->Run(options.frames);
    if (!options.screenshot.empty() && !app->painter().SavePng(options.screenshot)) {
        std::fprintf(stderr, "torva: cannot write %s\n", options.screenshot.c_str());
        return 1;
    }
    return 0;
}
