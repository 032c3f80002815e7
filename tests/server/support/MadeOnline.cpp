// Makes an online game's first state through a headless application's menu.
#include "tests/server/support/MadeOnline.h"

#include "app/GameWorld.h"
#include "engine/DateTime.h"
#include "engine/TempFolder.h"
#include "menus/MenuController.h"
#include "menus/MenuGameSettings.h"

namespace torva::test {

GameState MadeOnline(GameName variant, int seats, const Player& maker, std::uint64_t seed) {
    TempFolder folder{"torva-madeonline"};
    GameWorldOptions options;
    options.world.dataFolder = folder.path();
    options.world.seed = seed;
    options.world.echoLog = false;
    // A fixed moment: the dates written into the state must not make two runs differ.
    options.world.fixedTime = datetime::Parse("2026/12/23 10:00:00");
    GameWorld world(options);
    Player& local = world.core().localplayer;
    local.dataplayer.playername = maker.dataplayer.playername;
    local.netdatalogin = maker.netdatalogin;
    MenuController& menu = world.menu();
    menu.menuGameSettings().ActionToggleGame(ToInt(variant));
    menu.ActionPreparePanelStartSetting(GameType::Net);
    menu.menuGameSettings().ActionDropPlayersCount(seats - 2);
    menu.ActionStartSettingGame();
    return world.core().gameState;
}

}  // namespace torva::test
