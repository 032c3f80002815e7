// The running game.
#include "app/Application.h"

#include <algorithm>

#include <SDL.h>

#include "engine/audio/SoundOutput.h"
#include "table/art/CardArt.h"
#include "ui/art/ThemeArt.h"

namespace torva {

// Opens the platform, draws the card and theme pictures and builds the game world, in that order,
// then drives them frame by frame. When the platform or the pictures fail, Open drops the
// half-built object and returns null with the reason in `error`. Input flows from the platform's
// callbacks into the world's scene, and drawing flows back from the scene through the platform's
// painter. The world keeps pointers to that painter, so the platform has to be opened before the
// world and destroyed after it.
std::unique_ptr<Application> Application::Open(const AppOptions& options, std::string& error) {
    std::unique_ptr<Application> app(new Application());
    if (!app->Build(options, error)) return nullptr;
    return app;
}

WorldOptions Application::WorldFor(const AppOptions& options) {
    WorldOptions world;
    world.dataFolder = options.dataFolder;
    world.echoLog = options.verbose;
    world.logFile = options.dataFolder / kLogFileName;
    world.secretService = options.secretService;
    world.seed = options.seed;
    return world;
}

// A path given in the options is used as it is and not joined to the data folder, so a relative
// one follows the working directory.
std::filesystem::path Application::OnlineSettingsFor(const AppOptions& options) {
    return options.onlineSettings.empty() ? options.dataFolder / kOnlineFileName
                                          : options.onlineSettings;
}

Application::~Application() {
    // The screens go before the window that draws them.
    game_.reset();
}

bool Application::Build(const AppOptions& options, std::string& error) {
    PlatformOptions platform;
    platform.headless = options.headless;
    platform.width = options.width;
    platform.height = options.height;
    platform.softwareRenderer = options.softwareRenderer || options.headless;
    PlatformResult opened = SdlPlatform::Open(platform);
    if (!opened.platform) {
        error = opened.error;
        return false;
    }
    platform_ = std::move(opened.platform);
    if (!CardArt::DrawAll(platform_->painter()) || !ThemeArt::DrawAll(platform_->painter())) {
        error = "the card pictures could not be drawn";
        return false;
    }
    GameWorldOptions world;
    world.world = WorldFor(options);
    world.openSound = [](Log& log, std::function<double()> now) {
        return OpenSoundDevice(log, std::move(now));
    };
    // The painter's own size is used rather than the requested width and height; later changes
    // arrive through OnResize.
    world.screenPixels = platform_->painter().ScreenSize();
    world.textMeasure = &platform_->painter();
    world.pictures = &platform_->painter();
    world.onlineSettings = OnlineSettingsFor(options);
    game_ = std::make_unique<GameWorld>(std::move(world));
    Scene& scene = game_->scene();
    // These callbacks hold a reference to a scene that belongs to game_, so events may be pumped
    // only while game_ lives.
    platform_->OnPointer([&scene](const PointerEvent& event) { scene.Pointer(event); });
    platform_->OnResize([&scene](Vec2 pixels) { scene.SetScreenSize(pixels); });
    platform_->OnText([&scene](const TextEvent& event) { scene.Text(event); });
    scene.SetTextInputSwitch([platform = platform_.get()](bool on, const Rect& pixels) {
        if (on) {
            platform->StartTextInput(pixels);
        } else {
            platform->StopTextInput();
        }
    });
    return true;
}

void Application::Frame(float seconds) {
    platform_->PumpEvents();
    game_->Frame(seconds);
    game_->scene().Draw(platform_->painter(), Color{0.10f, 0.36f, 0.22f, 1});
    platform_->painter().Present();
    ++framesDrawn_;
}

void Application::Run(long long totalFrames) {
    constexpr double kTargetFrame = 1.0 / 60;  // no vertical sync: the loop paces itself
    Uint64 last = SDL_GetPerformanceCounter();
    const double tick = 1.0 / static_cast<double>(SDL_GetPerformanceFrequency());
    float seconds = static_cast<float>(kTargetFrame);
    // framesDrawn_ counts over the object's whole life: after 10 frames, Run(30) draws 20 more.
    while (!platform_->QuitRequested() && (totalFrames <= 0 || framesDrawn_ < totalFrames)) {
        Frame(seconds);
        const Uint64 now = SDL_GetPerformanceCounter();
        const double spent = static_cast<double>(now - last) * tick;
        if (!platform_->Headless() && spent < kTargetFrame) {
            // The cast drops the fraction of a millisecond: 6.7 ms spent leaves 9.97, so the wait
            // is 9. The next step is measured after the wait, so the rounding does not build up.
            SDL_Delay(static_cast<Uint32>((kTargetFrame - spent) * 1000));
        }
        const Uint64 after = SDL_GetPerformanceCounter();
        // A long stall (a dragged window) must not make every animation jump to its end.
        seconds = static_cast<float>(std::min(0.1, static_cast<double>(after - last) * tick));
        last = after;
        // Without a window there is no waiting, so a fixed step of 1/60 s keeps animations
        // independent of the machine's speed.
        if (platform_->Headless()) seconds = static_cast<float>(kTargetFrame);
    }
    game_->Quit();
}

}  // namespace torva
