// The game's entry point: options, the application, its frame loop.
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <curl/curl.h>

#include "app/Application.h"
#include "app/CommandLine.h"
#include "engine/Version.h"

int main(int argc, char** argv) {
    // Once, before anything else starts: the online client talks to the server through libcurl.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const auto started = std::chrono::steady_clock::now();
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const torva::CommandLine options = torva::CommandLine::Parse(args, torva::DefaultDataFolder());
    if (options.help) {
        std::fputs(torva::CommandLine::Help(), stdout);
        return 0;
    }
    if (!options.ok()) {
        std::fprintf(stderr, "torva: %s\n%s", options.error.c_str(), torva::CommandLine::Help());
        return 2;
    }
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
    app->Run(options.app.headless && options.frames <= 0 ? 1 : options.frames);
    if (!options.screenshot.empty() && !app->painter().SavePng(options.screenshot)) {
        std::fprintf(stderr, "torva: cannot write %s\n", options.screenshot.c_str());
        return 1;
    }
    return 0;
}
