// A new card back or face chosen in the settings during a game reaches every card view on the
// running table at once, through the in-game menu and the real configuration panel.
#include <string>

#include <gtest/gtest.h>

#include "app/GameScreen.h"
#include "app/GameWorld.h"
#include "core/CoreController.h"
#include "engine/Button.h"
#include "menus/ConfigPanel.h"
#include "menus/MenuConfigSystem.h"
#include "menus/MenuController.h"
#include "menus/MenuGameSettings.h"
#include "menus/SubmenuPanel.h"
#include "table/CardNames.h"
#include "table/GUIField.h"
#include "table/GuiCard.h"
#include "tests/e2e/TableDriver.h"
#include "ui/SelectedScroll.h"

namespace torva::test {
namespace {

TEST(LookChange, ANewBackAndFaceReachEveryCardViewOfTheRunningTable) {
    TempFolder folder{"torva-look"};
    GameWorld world(HeadlessGame(folder, 7));
    MenuController& menu = world.menu();
    menu.menuGameSettings().ActionToggleGame(ToInt(GameName::Torva));
    menu.ActionPreparePanelStartSetting(GameType::Single);
    menu.menuGameSettings().ActionDropPlayersCount(1);  // three players
    menu.ActionStartSettingGame();
    TableDriver table(world);
    const CardsOnField& cards = world.core().gameState.cardsonfield;
    // Into the deal: a trick taken, so views lie in the hands, the stock, the trump and a pile.
    auto taken = [&cards] {
        for (const Cards& pile : cards.cardstricklist)
            if (!pile.cardslist.empty()) return true;
        return !cards.beatoff.cardslist.empty();
    };
    for (int moves = 0; moves < 40 && !taken(); ++moves) {
        ASSERT_TRUE(table.WaitForHumanTurn(60));
        ASSERT_TRUE(table.PlayHumanMove());
    }
    ASSERT_TRUE(taken());
    ASSERT_FALSE(cards.deck.cardslist.empty());

    const ConfigSystem& config = world.core().configSystem;
    const int back = config.selectshirt == 2 ? 1 : 2;
    const int face = config.selectface == 1 ? 0 : 1;
    MenuConfigSystem& settings = world.config();
    table.Click(world.table().menuButton());
    table.Click(settings.submenu().ButConfig());
    ASSERT_TRUE(settings.configPanel().PanelConfig().activeInHierarchy());
    table.Click(*settings.configPanel().selectedScrollShirt().GetItem(back));
    table.Click(*settings.configPanel().selectedScrollFace().GetItem(face));
    table.Click(settings.configPanel().ButBack());
    table.Click(settings.submenu().ButResume());
    EXPECT_EQ(config.selectshirt, back);
    EXPECT_EQ(config.selectface, face);

    const CardSet set = face == 1 ? CardSet::English : CardSet::Russian;
    const auto& views = world.table().field().guicardslist();
    ASSERT_FALSE(views.empty());
    for (const GuiCard* view : views) {
        EXPECT_EQ(view->shirt.sprite, CardNames::BackName(back)) << view->name();
        EXPECT_EQ(view->face.sprite, CardNames::FaceName(set, view->cardindex)) << view->name();
    }
}

}  // namespace
}  // namespace torva::test
