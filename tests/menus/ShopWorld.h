// A headless world for the coin screen: the game records on a real SQLite store, a scene on a
// virtual clock, the texts, a silent recording sound device, the question panel, the house advert
// and the coin screen with its help viewer.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/Button.h"
#include "engine/Json.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/audio/RecordingSoundDevice.h"
#include "menus/HouseAdvert.h"
#include "menus/MenuShop.h"
#include "menus/Tutorial.h"
#include "tests/support/TestWorld.h"
#include "ui/AskPanel.h"
#include "ui/AudioController.h"
#include "ui/Language.h"
#include "ui/LocalizationText.h"
#include "ui/ScreenTexts.h"

namespace torva::test {

class ShopWorld {
public:
    ShopWorld() {
        scene.SetScreenSize({720, 1280});
        Build();
    }
    ~ShopWorld() { Drop(); }

    // The screens, built on the world's current records; the advert and the shop start as the
    // application starts them.
    void Build() {
        menus = &scene.Root().Add<Node>("menus");
        menus->Stretch();
        questions = &scene.Root().Add<Node>("questions");
        questions->Stretch();
        adverts = &scene.Root().Add<Node>("adverts");
        adverts->Stretch();
        auto device = std::make_unique<RecordingSoundDevice>();
        recorder = device.get();
        audio = std::make_unique<AudioController>(core(), std::move(device));
        ask = std::make_unique<AskPanel>(*questions, [this] { audio->PlayButton(); });
        advert = std::make_unique<HouseAdvert>(*adverts, *audio, labels);
        shop = std::make_unique<MenuShop>(core(), *menus, *ask, *audio, *advert, texts, labels);
        advert->Start();
        shop->Start();
    }
    // A restart of the application on the same store.
    void Restart() {
        Drop();
        world.ReopenStore();
        Build();
    }

    CoreController& core() { return world.core(); }
    PreferenceStore& store() { return world.preferences(); }
    Button& advertButton() { return shop->button_onecoin; }

    void Tap(const Node& node) {
        const Vec2 at = scene.CanvasToScreen(node.WorldBounds().Center());
        scene.Pointer({PointerPhase::Press, at});
        scene.Pointer({PointerPhase::Release, at});
        scene.Frame(0.0f);
    }
    void Advance(double seconds) { scheduler.Advance(seconds); }
    // Whether a tap on the node would reach it: it is shown and topmost where it lies.
    bool Tappable(Node& node) {
        return node.activeInHierarchy() && scene.HitTest(node.WorldBounds().Center()) == &node;
    }

    // The coins stored under "shop"; none when nothing readable is stored.
    std::optional<int> StoredCoins() {
        auto stored = json::Read<GameShop>(store().GetString("shop"));
        return stored ? std::optional<int>(stored->coin) : std::nullopt;
    }
    int Plays(const SoundClip& clip) const {
        int count = 0;
        for (const SoundRecord& play : recorder->Plays()) count += play.clip == clip.name;
        return count;
    }
    // The times the sound service heard of the advert's screen.
    int PauseReports() {
        int count = 0;
        for (const std::string& line : world.log().Lines()) count += line == "unpause_1";
        return count;
    }

    TestWorld world;
    Scheduler scheduler;
    Scene scene{scheduler};
    Language language;
    LocalizationText texts{language};
    ScreenTexts labels{language};
    Node* menus = nullptr;
    Node* questions = nullptr;
    Node* adverts = nullptr;
    RecordingSoundDevice* recorder = nullptr;
    std::unique_ptr<AudioController> audio;
    std::unique_ptr<AskPanel> ask;
    std::unique_ptr<HouseAdvert> advert;
    std::unique_ptr<MenuShop> shop;

private:
    void Drop() {
        shop.reset();
        advert.reset();
        ask.reset();
        audio.reset();
        for (Node* layer : {menus, questions, adverts}) {
            if (layer != nullptr) layer->Destroy();
        }
        scene.ApplyRemovals();
    }
};

}  // namespace torva::test
