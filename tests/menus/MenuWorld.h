// A headless menu world: the real game flow on a real SQLite store, a scene on the flow's clock,
// the texts, a silent recording sound device, the question panel and the menu screens.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/Button.h"
#include "engine/DropDown.h"
#include "engine/Json.h"
#include "engine/Scene.h"
#include "engine/audio/RecordingSoundDevice.h"
#include "menus/MainMenuPanel.h"
#include "menus/MenuConfigSystem.h"
#include "menus/MenuController.h"
#include "menus/MenuGameSettings.h"
#include "tests/flow/FlowWorld.h"
#include "ui/AskPanel.h"
#include "ui/AudioController.h"
#include "ui/Language.h"
#include "ui/LocalizationText.h"
#include "ui/ScreenTexts.h"
#include "ui/ToggleSingle.h"
#include "ui/TogglesController.h"

namespace torva::test {

class MenuWorld {
public:
    // `environment` is the device's locale as the configuration's start-up sees it.
    explicit MenuWorld(MenuConfigSystem::Environment environment = NoLocale)
        : config(flow.core(), language, std::move(environment)) {
        scene.SetScreenSize({720, 1280});
        menus.Stretch();
        questions.Stretch();
        auto device = std::make_unique<RecordingSoundDevice>();
        recorder = device.get();
        audio = std::make_unique<AudioController>(flow.core(), std::move(device));
        ask = std::make_unique<AskPanel>(questions, [this] { audio->PlayButton(); });
        menu = std::make_unique<MenuController>(flow.core(), flow.server, *ask, texts, screenTexts,
                                                language, *audio, menus);
    }
    ~MenuWorld() {
        menu.reset();
        ask.reset();
    }

    static std::string NoLocale(const char*) { return ""; }
    static std::string RussianLocale(const char* name) {
        return std::string(name) == "LANG" ? "ru_RU.UTF-8" : "";
    }

    // The start-ups of the configuration and of the menu, as the application runs them.
    void Start() {
        config.Start();
        menu->Start();
    }

    CoreController& core() { return flow.core(); }
    GameSettings& settings() { return flow.state().gameSettings; }
    MenuGameSettings& setup() { return menu->menuGameSettings(); }
    MainMenuPanel& mainMenu() { return menu->mainMenu(); }

    void Press(const Node& node) {
        scene.Pointer({PointerPhase::Press, scene.CanvasToScreen(node.WorldBounds().Center())});
    }
    void Release(const Node& node) {
        scene.Pointer({PointerPhase::Release, scene.CanvasToScreen(node.WorldBounds().Center())});
    }
    // A tap where the node lies on the screen, so only what is really there and on top reacts.
    void Tap(const Node& node) {
        Press(node);
        Release(node);
        scene.Frame(0.0f);
    }
    // Opens the drop-down by a tap and taps one of its options.
    void Choose(DropDown& drop, int option) {
        Tap(drop);
        Button* row = drop.OptionButton(option);
        ASSERT_NE(row, nullptr) << "option " << option << " of " << drop.options().size();
        Tap(*row);
    }
    void ChooseVariant(GameName name) {
        Tap(*mainMenu().ToggleSelectGame().toggles()[static_cast<size_t>(ToInt(name))]->button);
    }
    bool SetupShown() { return setup().PanelStartSetting().activeInHierarchy(); }

    // The record stored under a key, if one reads.
    template <class T>
    std::optional<T> Stored(const std::string& key) {
        return json::Read<T>(core().preferences().GetString(key));
    }
    std::optional<GameSettings> StoredSettings(GameType type, GameName name) {
        return Stored<GameSettings>("gamesettings_" + std::to_string(ToInt(type)) + "_" +
                                    std::to_string(ToInt(name)));
    }
    int ButtonSounds() const {
        int count = 0;
        for (const SoundRecord& play : recorder->Plays()) count += play.clip == audio->button.name;
        return count;
    }

    FlowWorld flow;
    Scene scene{flow.scheduler};
    Node& menus = scene.Root().Add<Node>("menus");
    Node& questions = scene.Root().Add<Node>("questions");
    Language language;
    LocalizationText texts{language};
    ScreenTexts screenTexts{language};
    RecordingSoundDevice* recorder = nullptr;
    std::unique_ptr<AudioController> audio;
    std::unique_ptr<AskPanel> ask;
    MenuConfigSystem config;
    std::unique_ptr<MenuController> menu;
};

}  // namespace torva::test
