// The windowed application opened headless for a test: SDL's dummy video and audio drivers, the
// store in the given folder, the account's secrets in memory only.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "app/Application.h"
#include "engine/TempFolder.h"

namespace torva::test {

// None, with the reason in `error`, when it cannot be opened. The size is the window's in pixels,
// as `--size WxH` sets it.
inline std::unique_ptr<Application> OpenHeadlessApp(const TempFolder& data, std::string& error,
                                                    int width = 720, int height = 1280) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    AppOptions options;
    options.dataFolder = data.path();
    options.headless = true;
    options.width = width;
    options.height = height;
    options.secretService = false;
    options.seed = 1;
    return Application::Open(options, error);
}

}  // namespace torva::test
