// The world reads its online settings file at the start: usable settings are kept, anything else
// leaves online play off with the reason in the log, and the access code is never written there.
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "app/GameWorld.h"
#include "engine/Button.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/TempFolder.h"
#include "menus/MainMenuPanel.h"
#include "menus/MenuController.h"
#include "online/OnlineClient.h"
#include "tests/e2e/TableDriver.h"

namespace torva::test {
namespace {

constexpr const char* kCode = "c0de-that-must-never-reach-the-log-0123456";

struct SettingsCase {
    const char* name;
    const char* text;  // none: no file at all
    bool usable;
    const char* logged;  // a part of the log's line
};

class OnlineSettingsWorldTest : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(OnlineSettingsWorldTest, KeepsOnlyUsableSettingsAndNeverLogsTheCode) {
    TempFolder folder{"torva-online-settings"};
    GameWorldOptions options = HeadlessGame(folder, 1);
    options.onlineSettings = folder.path() / "online.conf";
    if (GetParam().text != nullptr) {
        std::ofstream(options.onlineSettings)
            << GetParam().text << "secret_code = " << kCode << "\n";
    }
    GameWorld world(std::move(options));

    EXPECT_EQ(world.online().has_value(), GetParam().usable);
    EXPECT_EQ(world.onlineClient() != nullptr, GetParam().usable);
    if (world.online()) {
        EXPECT_EQ(world.online()->secret_code, kCode);
    }
    bool named = false;
    for (const std::string& line : world.world().log().Lines()) {
        EXPECT_EQ(line.find(kCode), std::string::npos) << line;
        named |= line.find(GetParam().logged) != std::string::npos;
    }
    EXPECT_TRUE(named) << "no log line says " << GetParam().logged;
    // The online button opens exactly with a client; the note how to configure one goes with it.
    const MainMenuPanel& menu = world.menu().mainMenu();
    EXPECT_EQ(menu.ButNet().interactable, GetParam().usable);
    EXPECT_EQ(menu.netNote().activeInHierarchy(), !GetParam().usable);
    EXPECT_NE(menu.netNote().text.find("online.conf"), std::string::npos) << menu.netNote().text;
}

INSTANTIATE_TEST_SUITE_P(
    Files, OnlineSettingsWorldTest,
    ::testing::Values(
        SettingsCase{"Usable", "host = https://cards.example:4433\n", true, "cards.example"},
        SettingsCase{"PlainHttp", "host = http://cards.example\n", false, "online play is off"},
        SettingsCase{"NoFile", nullptr, false, "online play is off"},
        SettingsCase{"NoHost", "gamename = torva\n", false, "online play is off"}),
    [](const auto& tc) { return std::string(tc.param.name); });

}  // namespace
}  // namespace torva::test
