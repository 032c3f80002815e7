// What the table tells at a glance, drawn headless: the number of cards left in the stock, kept
// equal to the stock through the refills, and gone with the stock; the trump card upright in full
// view.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/Application.h"
#include "app/GameScreen.h"
#include "engine/Label.h"
#include "flow/ServerController.h"
#include "menus/MenuController.h"
#include "menus/MenuGameSettings.h"
#include "table/GUIField.h"
#include "table/GUIPlacePlayers.h"
#include "table/GuiCard.h"
#include "table/PlayerGUI.h"
#include "table/PlayerIconGUI.h"
#include "tests/app/HeadlessApp.h"
#include "tests/e2e/TableDriver.h"
#include "tests/support/DrawSupport.h"

namespace torva::test {
namespace {

// Each test opens its own application, starts a game through the menu and then compares the drawn
// nodes with the card lists in the game's state.
class TableReadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        app = OpenHeadlessApp(data, error);
        // A fatal failure in SetUp keeps the test body from running, so the tests use `app`
        // without checking it again.
        ASSERT_TRUE(app) << error;
    }
    // A Torva game of two players against a robot, at the person's first turn.
    void StartGame() {
        MenuController& menu = app->game().menu();
        menu.menuGameSettings().ActionToggleGame(ToInt(GameName::Torva));
        menu.ActionPreparePanelStartSetting(GameType::Single);
        // The argument is a position in the drop-down, not a number of players: position 0 gives
        // the two-player game, position 1 the three-player one used in the last test.
        menu.menuGameSettings().ActionDropPlayersCount(0);
        menu.ActionStartSettingGame();
        TableDriver table(app->game());
        // This assertion leaves only StartGame when it fails, so each caller checks
        // HasFatalFailure() before it goes on.
        ASSERT_TRUE(table.WaitForHumanTurn(60));
    }
    // Returns the live list of the game's state, not a copy, so two calls around a move can give
    // different sizes.
    const std::vector<Card>& Deck() {
        return app->game().core().gameState.cardsonfield.deck.cardslist;
    }
    Label& Count() { return app->game().table().deckCount(); }

    // Declared before `app`, so the folder is destroyed after the application that keeps its data
    // there.
    TempFolder data{"torva-table-reading"};
    std::unique_ptr<Application> app;
};

TEST_F(TableReadingTest, TheStockCountFollowsTheStockThroughTheRefillsUntilItIsGone) {
    StartGame();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(Count().activeInHierarchy());
    EXPECT_EQ(Count().text, std::to_string(Deck().size()));
    // Two hands of three cards leave 36 - 6 = 30 in the stock. The trump is not taken off: it is
    // also a member of the deck's list.
    EXPECT_EQ(Deck().size(), 36u - 2 * 3) << "the trump lies in the stock and is counted";
    for (int frame = 0; frame < 30; ++frame) app->Frame(1.0f / 30);
    EXPECT_TRUE(app->painter().SavePng((ArtefactFolder() / "table-deck-count.png").string()));

    // Moves played on, over the deals: every refill and every new deal is counted.
    TableDriver table(app->game());
    // Set once the stock has shrunk during a move; without it the loop could pass with a label
    // that was written once and never updated.
    bool refilled = false;
    for (int moves = 0; moves < 30; ++moves) {
        const size_t before = Deck().size();
        ASSERT_TRUE(table.PlayHumanMove());
        // A wait that fails ends the loop without failing the test; the check of `refilled` below
        // still demands that a refill was seen.
        if (!table.WaitForHumanTurn(60)) break;
        // A new deal makes the stock larger, so only a drop in its size counts as a refill.
        refilled |= Deck().size() < before;
        // The text is compared with an empty stock too: it must then read "0", although the label
        // itself is off.
        ASSERT_EQ(Count().text, std::to_string(Deck().size())) << "move " << moves;
        EXPECT_EQ(Count().activeInHierarchy(), !Deck().empty()) << "move " << moves;
    }
    EXPECT_TRUE(refilled) << "no refill came, so the count's updates went untested";

    // The stock used up: the count goes with it.
    CardsOnField& field = app->game().core().gameState.cardsonfield;
    // The cards go to the beaten pile before the deck is cleared, since the insert reads them from
    // the deck's list; the total number of cards stays the same.
    field.beatoff.cardslist.insert(field.beatoff.cardslist.end(), field.deck.cardslist.begin(),
                                   field.deck.cardslist.end());
    field.deck.cardslist.clear();
    // The state was changed by hand and not by a move, so the table is told to redraw itself from
    // it.
    app->game().table().UpdateGameGUI();
    EXPECT_FALSE(Count().activeInHierarchy());
}

// The comparisons are strict, so rectangles that only touch do not overlap: with a.x = 0, a.w =
// 100 and b.x = 100, the test 100 < 0 + 100 is false.
bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

TEST_F(TableReadingTest, TheTrumpStandsUprightInFullViewBesideTheStock) {
    StartGame();
    if (HasFatalFailure()) return;
    // One second of frames passes first, so that the bounds below are read from cards that have
    // had time to reach their places.
    for (int frame = 0; frame < 30; ++frame) app->Frame(1.0f / 30);
    const CardsOnField& field = app->game().core().gameState.cardsonfield;
    ASSERT_EQ(field.trumplist.cardslist.size(), 1u);
    GUIField& table = app->game().table().field();
    const GuiCard* trump = table.GetGuiCard(field.trumplist.cardslist.front());
    ASSERT_NE(trump, nullptr);
    EXPECT_TRUE(trump->IsFaceUp());
    EXPECT_NEAR(trump->rotation.z, 0, 1e-3) << "upright: its corner index reads";
    const Rect at = trump->WorldBounds();
    EXPECT_GE(at.w, 100) << "a whole card's width";
    EXPECT_FALSE(Overlap(at, Count().WorldBounds()));
    // No other card lies on it: the stock, the hands and the lead.
    std::vector<Card> others;
    for (const Card& card : field.deck.cardslist) {
        // The trump is in the deck's list as well; left in, it would be compared with its own
        // rectangle and always overlap.
        if (card.cardindex != field.trumplist.cardslist.front().cardindex) others.push_back(card);
    }
    for (const Cards& hand : field.cardshandlist) {
        others.insert(others.end(), hand.cardslist.begin(), hand.cardslist.end());
    }
    for (const Cards& line : field.fieldlist) {
        others.insert(others.end(), line.cardslist.begin(), line.cardslist.end());
    }
    for (const Card& card : others) {
        const GuiCard* view = table.GetGuiCard(card);
        // The cards still in the stock need a view as well, not only those in the hands and on the
        // field.
        ASSERT_NE(view, nullptr);
        EXPECT_FALSE(Overlap(at, view->WorldBounds())) << "card " << card.cardindex;
    }
}

TEST_F(TableReadingTest, InATwoPlayerGameTheTopHandLeavesTheLedCardsClear) {
    StartGame();
    if (HasFatalFailure()) return;
    TableDriver table(app->game());
    const CardsOnField& field = app->game().core().gameState.cardsonfield;
    // On to a person's turn that answers a lead.
    for (int moves = 0; moves < 20 && field.fieldlist.front().cardslist.empty(); ++moves) {
        ASSERT_TRUE(table.PlayHumanMove());
        ASSERT_TRUE(table.WaitForHumanTurn(60));
    }
    // The loop above also stops after 20 moves without a lead; this tells the two ends apart, as
    // an empty field would let the checks below pass with nothing compared.
    ASSERT_FALSE(field.fieldlist.front().cardslist.empty());
    for (int frame = 0; frame < 45; ++frame) app->Frame(1.0f / 30);
    EXPECT_TRUE(app->painter().SavePng((ArtefactFolder() / "table-two-players.png").string()));
    GUIField& views = app->game().table().field();
    // Index 1 is the second player's hand, the one drawn at the top in a two-player game.
    for (const Card& top : field.cardshandlist[1].cardslist) {
        const GuiCard* hand = views.GetGuiCard(top);
        ASSERT_NE(hand, nullptr);
        for (const Cards& line : field.fieldlist) {
            for (const Card& led : line.cardslist) {
                const GuiCard* view = views.GetGuiCard(led);
                ASSERT_NE(view, nullptr);
                EXPECT_FALSE(Overlap(hand->WorldBounds(), view->WorldBounds()))
                    << "hand card " << top.cardindex << " on led card " << led.cardindex;
            }
        }
    }
}

// Searches depth first, the node itself before its children, and returns the first match in child
// order or nullptr. Where a name may be used more than once, the starting node decides which one
// is found.
const Node* FindNode(const Node& node, const std::string& name) {
    if (node.name() == name) return &node;
    for (const auto& child : node.children()) {
        if (const Node* found = FindNode(*child, name)) return found;
    }
    return nullptr;
}

TEST_F(TableReadingTest, AtTheEndNoTurnMarkIsLeftAndTheResultsPanelIsOpaque) {
    MenuController& menu = app->game().menu();
    menu.menuGameSettings().ActionToggleGame(ToInt(GameName::Krevel));
    menu.ActionPreparePanelStartSetting(GameType::Single);
    menu.menuGameSettings().ActionDropPlayersCount(1);
    menu.menuGameSettings().ActionDropPenaltyCount(0);
    menu.ActionStartSettingGame();
    TableDriver table(app->game());
    for (int moves = 0; moves < 2000 && !table.GameOver(); ++moves) {
        ASSERT_TRUE(table.WaitForHumanTurn(120));
        // The wait can also return because the game has ended, and then there is no move left to
        // play.
        if (table.GameOver()) break;
        ASSERT_TRUE(table.PlayHumanMove());
    }
    // The loop gives up after 2000 moves, so a game that never finishes fails here instead of
    // hanging the test.
    ASSERT_TRUE(table.GameOver());
    table.Wait(3);
    const Node* results = FindNode(app->scene().Root(), "PanelResult");
    ASSERT_NE(results, nullptr);
    ASSERT_TRUE(results->activeInHierarchy());
    // Searched from the results panel and not from the root, so that a node called "window" in
    // another panel cannot be taken for it.
    const Node* window = FindNode(*results, "window");
    ASSERT_NE(window, nullptr);
    EXPECT_FLOAT_EQ(window->color.a, 1);
    GUIPlacePlayers& places = app->game().table().places();
    for (int seat = 0; seat < 3; ++seat) {
        PlayerGUI* place = places.GetPlayerGui(seat);
        ASSERT_NE(place, nullptr);
        const PlayerIconGUI& icon = place->playerIconGUI;
        // The marks are gathered as plain Node pointers, so one loop can check members of
        // different types; they point into the live table.
        const std::vector<const Node*> marks = {&icon.turn,  &icon.timesprite, &icon.pass,
                                                &icon.trick, &icon.isturn,     &place->blink};
        for (const Node* mark : marks) {
            EXPECT_FALSE(mark->activeInHierarchy()) << "seat " << seat << ": " << mark->name();
        }
    }
}

}  // namespace
}  // namespace torva::test
