// The running game.
#include "app/Application.h"

#include <SDL.h>

#include <algorithm>

#include "app/ShowcaseScreen.h"
#include "engine/audio/SoundOutput.h"
#include "table/CardArt.h"

namespace torva {

std::unique_ptr<Application> Application::Open(const AppOptions& options, std::string& error) {
    std::unique_ptr<Application> app(new Application());
    if (!app->Build(options, error)) return nullptr;
    return app;
}

Application::~Application() {
    // The screens' objects go before the scene that holds their nodes.
    askPanel_.reset();
    popup_.reset();
    scene_.reset();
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
    if (!CardArt::DrawAll(platform_->painter())) {
        error = "the card pictures could not be drawn";
        return false;
    }
    world_ = std::make_unique<World>(options.dataFolder);
    CoreController& core = world_->core();
    core.saveController.ConfigLoad();
    language_.SetSelectLang(core.configSystem.systemlanguage);
    texts_ = std::make_unique<LocalizationText>(language_);
    audio_ = std::make_unique<AudioController>(
        core, OpenSoundDevice(world_->log(), [this] { return scheduler_.Now(); }));
    audio_->SetSFX(core.configSystem.sfx);
    audio_->SetMusic(core.configSystem.music);

    scene_ = std::make_unique<Scene>(scheduler_);
    scene_->SetScreenSize(platform_->painter().ScreenSize());
    scene_->SetTextMeasure(&platform_->painter());
    platform_->OnPointer([this](const PointerEvent& event) { scene_->Pointer(event); });
    platform_->OnResize([this](Vec2 pixels) { scene_->SetScreenSize(pixels); });
    BuildScreens();
    return true;
}

void Application::BuildScreens() {
    Node& root = scene_->Root();
    Node& screen = ShowcaseScreen::Build(root);
    // Layers in drawing order: the question panel under the notices, so a notice stays readable
    // over a question.
    Node& questions = root.Add<Node>("questions");
    questions.Stretch();
    askPanel_ = std::make_unique<AskPanel>(questions, [this] { audio_->Onplay(audio_->button); });
    Node& notices = root.Add<Node>("notices");
    notices.SetAnchors({0, 1}, {1, 1});
    notices.pivot = {0.5f, 1};
    notices.sizeDelta = {0, 400};
    Node& places = root.Add<Node>("players");
    places.Stretch();
    popup_ = std::make_unique<PopupMessage>(
        world_->core(), notices, places, [](int) { return std::optional<Vec2>(); }, popupDestroy_,
        [this] { audio_->PlayMessage(); });
    // Until the menus exist, a tap on the table asks whether to quit.
    scene_->SetBackgroundPointer([this](const PointerEvent& event) {
        if (event.phase == PointerPhase::Release) AskToQuit();
    });
    screen.raycastTarget = false;
    popup_->SetTextFast(texts_->index49(), 2);
}

void Application::AskToQuit() {
    askPanel_->SetAskPanel(
        [this](int) { platform_->RequestQuit(); }, [] {}, texts_->index24(), texts_->index1(),
        {texts_->index2()}, true);
}

void Application::Frame(float seconds) {
    platform_->PumpEvents();
    scene_->Frame(seconds);
    scene_->Draw(platform_->painter(), Color{0.10f, 0.36f, 0.22f, 1});
    platform_->painter().Present();
    ++framesDrawn_;
}

void Application::Run(long long totalFrames) {
    constexpr double kTargetFrame = 1.0 / 60;  // no vertical sync: the loop paces itself
    Uint64 last = SDL_GetPerformanceCounter();
    const double tick = 1.0 / static_cast<double>(SDL_GetPerformanceFrequency());
    float seconds = static_cast<float>(kTargetFrame);
    while (!platform_->QuitRequested() && (totalFrames <= 0 || framesDrawn_ < totalFrames)) {
        Frame(seconds);
        const Uint64 now = SDL_GetPerformanceCounter();
        const double spent = static_cast<double>(now - last) * tick;
        if (!platform_->Headless() && spent < kTargetFrame) {
            SDL_Delay(static_cast<Uint32>((kTargetFrame - spent) * 1000));
        }
        const Uint64 after = SDL_GetPerformanceCounter();
        // A long stall (a dragged window) must not make every animation jump to its end.
        seconds = static_cast<float>(std::min(0.1, static_cast<double>(after - last) * tick));
        last = after;
        if (platform_->Headless()) seconds = static_cast<float>(kTargetFrame);
    }
}

}  // namespace torva
