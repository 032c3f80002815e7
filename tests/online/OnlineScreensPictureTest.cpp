// The online screens drawn headless through SDL's dummy driver in whole worlds on the live server,
// in both languages at the default window size and at a small phone's: the panel of a guest, of
// an activated account and while it waits, the login panel with an answer of the server, and the
// disconnect sign over the table. The pictures are saved for people to look at; every text drawn
// must fit its box.
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/GameScreen.h"
#include "core/CoreController.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Scene.h"
#include "engine/TextInput.h"
#include "menus/MainMenuPanel.h"
#include "menus/MenuConfigSystem.h"
#include "menus/MenuController.h"
#include "online/LoginPanel.h"
#include "online/MenuOnline.h"
#include "online/OnlinePanel.h"
#include "table/art/CardArt.h"
#include "tests/menus/ScreenChecks.h"
#include "tests/online/support/OnlineScreenWorld.h"
#include "tests/support/DrawSupport.h"
#include "ui/Language.h"
#include "ui/LocalizationText.h"
#include "ui/art/ThemeArt.h"

namespace torva::test {
namespace {

struct PictureCase {
    int language;
    int width;
    int height;
    std::string Name() const {
        return std::string(language == Language::kEnglish ? "en" : "ru") + "_" +
               std::to_string(width) + "x" + std::to_string(height);
    }
};

class OnlineScreensPictureTest : public LiveScreenTest,
                                 public ::testing::WithParamInterface<PictureCase> {
protected:
    void SetUp() override {
        LiveScreenTest::SetUp();
        if (HasFatalFailure()) return;
        const PictureCase& c = GetParam();
        painter = MakePainter(c.width, c.height);
        ASSERT_TRUE(painter);
        ASSERT_TRUE(CardArt::DrawAll(*painter));
        ASSERT_TRUE(ThemeArt::DrawAll(*painter));
        world = NewScreenWorld("QA-phone 7", 1, [&](GameWorldOptions& options) {
            options.textMeasure = painter.get();
            options.screenPixels = {static_cast<float>(c.width), static_cast<float>(c.height)};
            // The information pages, so that their links are drawn too.
            std::ofstream(options.onlineSettings, std::ios::app)
                << "eula_ru = https://cards.example/eula-ru\n"
                << "eula_en = https://cards.example/eula-en\n"
                << "privacy_ru = https://cards.example/privacy-ru\n"
                << "privacy_en = https://cards.example/privacy-en\n"
                << "site = https://cards.example/\n";
        });
        world->world().config().AskSelectLang(c.language);
    }
    MenuOnline& online() { return *world->world().menuOnline(); }
    bool Await(const std::string& code) {
        return test::Run({world.get()}, [&] { return world->Heard(code); });
    }
    // The screen drawn once its animations are over, saved, and its texts checked.
    SurfacePtr Check(const Node& root, const std::string& screen) {
        RunFor({world.get()}, 1);
        world->world().scene().Draw(*painter, Color{0.10f, 0.36f, 0.22f, 1});
        EXPECT_TRUE(painter->SavePng(
            (ArtefactFolder() / ("online-" + screen + "-" + GetParam().Name() + ".png")).string()));
        ExpectTextsFit(*painter, root, screen + " (" + GetParam().Name() + ")");
        return painter->Capture();
    }

    std::unique_ptr<SdlPainter> painter;
    std::unique_ptr<OnlineScreenWorld> world;
};

TEST_P(OnlineScreensPictureTest, ThePanelsAndTheDisconnectSign) {
    ASSERT_NE(server().NewAccount("anna@example.com", "Anna"), nullptr);
    GameWorld& game = world->world();
    world->Click(game.menu().mainMenu().ButNet());
    ASSERT_TRUE(Await("reg_0")) << Joined(world->messages);
    Check(online().PanelOnline(), "panel-guest");

    // The login panel with the longest of the server's answers.
    LoginPanel& login = online().loginPanel();
    world->Click(online().panel().ButLogin());
    world->Click(login.LoginInput());
    game.scene().TypeText("anna@example.com");
    world->Click(login.PasswordInput());
    game.scene().TypeText("secret-password");
    online().SetInfoLogin(game.texts().index45());
    Check(login.PanelLogin(), "login");

    world->messages.clear();
    world->Click(login.ButEnter());
    ASSERT_TRUE(Await("reg_2")) << Joined(world->messages);
    Check(online().PanelOnline(), "panel-account");

    // Waiting for an answer that does not come.
    world->net().StopTiks();
    online().blockcontent().SetActive(true);
    online().NetActionMessage("1100");
    Check(online().PanelOnline(), "panel-waiting");

    // The sign in the table's top bar.
    online().blockcontent().SetActive(false);
    world->Click(online().panel().ButExit());
    game.menu().ActionPreparePanelStartSetting(GameType::Single);
    game.menu().ActionStartSettingGame();
    ASSERT_TRUE(test::Run({world.get()}, [&] { return game.table().root().activeInHierarchy(); }));
    RunFor({world.get()}, 2);
    online().NetActionMessage("1100");
    Node* sign = game.table().root().Find("topbar/Disconnectimage");
    ASSERT_NE(sign, nullptr);
    SurfacePtr shot = Check(*game.table().root().Find("topbar"), "disconnect-sign");
    ASSERT_TRUE(shot);
    EXPECT_GT(CountPixels(*shot, PixelsOf(game.scene(), *sign), IsRed), 100);
}

INSTANTIATE_TEST_SUITE_P(LanguagesAndSizes, OnlineScreensPictureTest,
                         ::testing::Values(PictureCase{Language::kRussian, 720, 1280},
                                           PictureCase{Language::kEnglish, 720, 1280},
                                           PictureCase{Language::kRussian, 480, 800},
                                           PictureCase{Language::kEnglish, 480, 800}),
                         [](const auto& tc) { return tc.param.Name(); });

}  // namespace
}  // namespace torva::test
