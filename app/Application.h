// The running game: the world's records and services, the window (or an offscreen picture), the
// scene with its screens, sound, texts, notices and the question panel, and the frame loop.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "app/World.h"
#include "engine/Event.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/sdl/SdlPlatform.h"
#include "menus/AudioController.h"
#include "menus/Language.h"
#include "menus/LocalizationText.h"
#include "table/AskPanel.h"
#include "table/PopupMessage.h"

namespace torva {

struct AppOptions {
    std::filesystem::path dataFolder;
    bool headless = false;
    int width = 720;
    int height = 1280;
    bool softwareRenderer = false;
};

class Application {
public:
    // None, with the reason in `error`, when the screen cannot be opened (e.g. no usable font).
    static std::unique_ptr<Application> Open(const AppOptions& options, std::string& error);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // One frame of `seconds`: input, tasks, removals, drawing.
    void Frame(float seconds);
    // Frames at the real pace until the window closes, or until `totalFrames` frames have been
    // drawn in all when that is above 0.
    void Run(long long totalFrames);

    World& world() { return *world_; }
    Scheduler& scheduler() { return scheduler_; }
    Scene& scene() { return *scene_; }
    SdlPainter& painter() { return platform_->painter(); }
    SdlPlatform& platform() { return *platform_; }
    Language& language() { return language_; }
    LocalizationText& texts() { return *texts_; }
    AudioController& audio() { return *audio_; }
    PopupMessage& popup() { return *popup_; }
    AskPanel& askPanel() { return *askPanel_; }
    long long FramesDrawn() const { return framesDrawn_; }

private:
    Application() = default;
    bool Build(const AppOptions& options, std::string& error);
    void BuildScreens();
    void AskToQuit();

    std::unique_ptr<World> world_;
    Scheduler scheduler_;
    std::unique_ptr<SdlPlatform> platform_;
    std::unique_ptr<Scene> scene_;
    Language language_;
    std::unique_ptr<LocalizationText> texts_;
    Event<Node*> popupDestroy_;
    std::unique_ptr<AudioController> audio_;
    std::unique_ptr<PopupMessage> popup_;
    std::unique_ptr<AskPanel> askPanel_;
    long long framesDrawn_ = 0;
};

}  // namespace torva
