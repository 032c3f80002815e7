// What the table tells at a glance, drawn headless: the number of cards left in the stock, kept
// equal to the stock through the refills, and gone with the stock.
#include <string>

#include <gtest/gtest.h>

#include "app/Application.h"
#include "app/GameScreen.h"
#include "engine/Label.h"
#include "flow/ServerController.h"
#include "menus/MenuController.h"
#include "menus/MenuGameSettings.h"
#include "tests/app/HeadlessApp.h"
#include "tests/e2e/TableDriver.h"
#include "tests/support/DrawSupport.h"

namespace torva::test {
namespace {

class TableReadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        app = OpenHeadlessApp(data, error);
        ASSERT_TRUE(app) << error;
    }
    // A Torva game of two players against a robot, at the person's first turn.
    void StartGame() {
        MenuController& menu = app->game().menu();
        menu.menuGameSettings().ActionToggleGame(ToInt(GameName::Torva));
        menu.ActionPreparePanelStartSetting(GameType::Single);
        menu.menuGameSettings().ActionDropPlayersCount(0);
        menu.ActionStartSettingGame();
        TableDriver table(app->game());
        ASSERT_TRUE(table.WaitForHumanTurn(60));
    }
    const std::vector<Card>& Deck() {
        return app->game().core().gameState.cardsonfield.deck.cardslist;
    }
    Label& Count() { return app->game().table().deckCount(); }

    TempFolder data{"torva-table-reading"};
    std::unique_ptr<Application> app;
};

TEST_F(TableReadingTest, TheStockCountFollowsTheStockThroughTheRefillsUntilItIsGone) {
    StartGame();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(Count().activeInHierarchy());
    EXPECT_EQ(Count().text, std::to_string(Deck().size()));
    EXPECT_EQ(Deck().size(), 36u - 2 * 3) << "the trump lies in the stock and is counted";
    for (int frame = 0; frame < 30; ++frame) app->Frame(1.0f / 30);
    EXPECT_TRUE(app->painter().SavePng((ArtefactFolder() / "table-deck-count.png").string()));

    // Moves played on, over the deals: every refill and every new deal is counted.
    TableDriver table(app->game());
    bool refilled = false;
    for (int moves = 0; moves < 30; ++moves) {
        const size_t before = Deck().size();
        ASSERT_TRUE(table.PlayHumanMove());
        if (!table.WaitForHumanTurn(60)) break;
        refilled |= Deck().size() < before;
        ASSERT_EQ(Count().text, std::to_string(Deck().size())) << "move " << moves;
        EXPECT_EQ(Count().activeInHierarchy(), !Deck().empty()) << "move " << moves;
    }
    EXPECT_TRUE(refilled) << "no refill came, so the count's updates went untested";

    // The stock used up: the count goes with it.
    CardsOnField& field = app->game().core().gameState.cardsonfield;
    field.beatoff.cardslist.insert(field.beatoff.cardslist.end(), field.deck.cardslist.begin(),
                                   field.deck.cardslist.end());
    field.deck.cardslist.clear();
    app->game().table().UpdateGameGUI();
    EXPECT_FALSE(Count().activeInHierarchy());
}

}  // namespace
}  // namespace torva::test
