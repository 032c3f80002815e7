// The running game: the application's composition in a window (or an offscreen picture), and the
// frame loop.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/GameWorld.h"
#include "engine/sdl/SdlPlatform.h"

namespace torva {

struct AppOptions {
    std::filesystem::path dataFolder;
    bool headless = false;
    int width = 720;
    int height = 1280;
    bool softwareRenderer = false;
    // The log on the terminal too; it always goes to kLogFileName in the data folder.
    bool verbose = false;
    // The online settings file; empty: kOnlineFileName in the data folder.
    std::filesystem::path onlineSettings;
    // The account's password and token in the desktop's keyring; tests keep them in memory, away
    // from the person's keyring.
    bool secretService = true;
    // The deals' random source; none: seeded from the operating system. Tests fix it so that
    // a picture shows the same deal every run.
    std::optional<std::uint64_t> seed;
};

class Application {
public:
    // None, with the reason in `error`, when the screen cannot be opened (e.g. no usable font).
    static std::unique_ptr<Application> Open(const AppOptions& options, std::string& error);
    static constexpr const char* kLogFileName = "torva.log";
    static constexpr const char* kOnlineFileName = "online.conf";
    // The world the options make: its data folder and where its log goes.
    static WorldOptions WorldFor(const AppOptions& options);
    // The online settings file the options name.
    static std::filesystem::path OnlineSettingsFor(const AppOptions& options);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // One frame of `seconds`: input, tasks, removals, drawing.
    void Frame(float seconds);
    // Frames at the real pace until the window closes, or until `totalFrames` frames have been
    // drawn in all when that is above 0.
    void Run(long long totalFrames);

    GameWorld& game() { return *game_; }
    World& world() { return game_->world(); }
    Scheduler& scheduler() { return game_->scheduler(); }
    Scene& scene() { return game_->scene(); }
    SdlPainter& painter() { return platform_->painter(); }
    SdlPlatform& platform() { return *platform_; }
    Language& language() { return game_->language(); }
    LocalizationText& texts() { return game_->texts(); }
    AudioController& audio() { return game_->audio(); }
    PopupMessage& popup() { return game_->popup(); }
    AskPanel& askPanel() { return game_->askPanel(); }
    long long FramesDrawn() const { return framesDrawn_; }

private:
    Application() = default;
    bool Build(const AppOptions& options, std::string& error);

    std::unique_ptr<SdlPlatform> platform_;
    std::unique_ptr<GameWorld> game_;
    long long framesDrawn_ = 0;
};

}  // namespace torva
