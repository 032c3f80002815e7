// The move input on the whole headless application: the card under the finger on a press, the
// choice following the finger, the card played on lifting it, nothing played for a touch beside
// the cards or released off the window, and the move buttons offered for a lead and a cover.
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "app/GameScreen.h"
#include "app/GameWorld.h"
#include "core/CoreController.h"
#include "engine/Button.h"
#include "engine/Scene.h"
#include "engine/TempFolder.h"
#include "input/ActionGUIButton.h"
#include "input/TapController.h"
#include "menus/MenuController.h"
#include "menus/MenuGameSettings.h"
#include "tests/e2e/TableDriver.h"

namespace torva::test {
namespace {

// Starts a single-player game through the menu's own actions and plays it by touches at the
// positions where the cards are drawn. The person sits at seat 0. Each test first calls
// WaitForMove, which plays the person's unsuitable moves until one of the wanted kind opens with
// nothing laid, then makes its touches and compares the hand, the turn entry and the buttons. Time
// passes only when the driver waits, so a test waits briefly before it reads what a touch led to.
class MoveInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        world = std::make_unique<GameWorld>(HeadlessGame(folder, 21));
        table = std::make_unique<TableDriver>(*world);
        MenuController& menu = world->menu();
        menu.menuGameSettings().ActionToggleGame(ToInt(GameName::Torva));
        menu.ActionPreparePanelStartSetting(GameType::Single);
        menu.menuGameSettings().ActionDropPlayersCount(1);
        menu.ActionStartSettingGame();
    }

    GameState& state() { return world->core().gameState; }
    // The reference follows the live hand, so tests copy a card or the size before a touch that
    // may change it.
    const std::vector<Card>& Hand() { return state().cardsonfield.Hand(0)->cardslist; }
    TurnPlayers& Entry() { return *state().gameTurn.Turn(0); }
    ActionGUIButton& buttons() { return world->table().buttons(); }

    // Plays on until the person's move of this kind opens with an empty line to play on (and
    // the hand passes `hand`).
    bool WaitForMove(PlayerTurnType type,
                     const std::function<bool(const std::vector<Card>&)>& hand = {}) {
        // The bound keeps a condition that never comes true from playing on without end; running
        // out of moves returns false, and the caller's ASSERT_TRUE stops the test.
        for (int moves = 0; moves < 200; ++moves) {
            if (!table->WaitForHumanTurn(120) || table->GameOver()) {
                ADD_FAILURE() << "no such move before the end, after " << moves << " moves";
                return false;
            }
            // A lead can stay open after its first card, when another of the suit may follow, so
            // an open turn of the right kind is not enough: the line must still be empty.
            if (Entry().turntype == type && Entry().turnevent == PlayerTurnEvent::Turn &&
                LaidThisMove().empty() && (!hand || hand(Hand()))) {
                return true;
            }
            if (!table->PlayHumanMove()) {
                ADD_FAILURE() << "no touch made a move at step " << state().gameTurn.gameturnindex;
                return false;
            }
        }
        return false;
    }
    // The cards on the line this move plays on.
    std::vector<Card> LaidThisMove() {
        CardsOnField& field = state().cardsonfield;
        const bool leads = Entry().turntype == PlayerTurnType::Throw;
        // A lead is laid on throwline and a cover on coverline. Line may give null, which counts
        // as nothing laid.
        const Cards* cards = field.Line(leads ? field.throwline : field.coverline);
        return cards != nullptr ? cards->cardslist : std::vector<Card>{};
    }
    // The card must be on the canvas at this moment, since the optional is read without a check.
    // The position is looked up anew at each call.
    Vec2 At(const Card& card) { return *table->CardOnCanvas(card); }

    // Members are destroyed in reverse order: the driver goes before the world it refers to, and
    // the folder outlives the world that was given it.
    TempFolder folder{"torva-input"};
    std::unique_ptr<GameWorld> world;
    std::unique_ptr<TableDriver> table;
};

TEST_F(MoveInputTest, ATouchBesideTheCardsPlaysNothing) {
    ASSERT_TRUE(WaitForMove(PlayerTurnType::Throw));
    const size_t before = Hand().size();
    table->Tap({360, 700});  // the middle of the empty table
    table->Wait(0.2);
    EXPECT_EQ(Hand().size(), before);
    EXPECT_TRUE(table->HumanTurnOpen());
}

TEST_F(MoveInputTest, SlidingFromCardToCardPlaysTheOneUnderTheFingerAtTheEnd) {
    ASSERT_TRUE(WaitForMove(PlayerTurnType::Throw));
    ASSERT_GE(Hand().size(), 2u);
    const Card first = Hand().front();
    const Card last = Hand().back();
    // With the finger pressed on the first card and lifted on the last, Find must give -1 for the
    // last card, which has left the hand, and a valid place for the first, which was merely
    // touched on the way.
    table->Press(At(first));
    table->Drag(At(last));
    table->Release(At(last));
    table->Wait(0.1);
    EXPECT_EQ(state().cardsonfield.Hand(0)->Find(last), -1) << "the card slid to was not played";
    EXPECT_NE(state().cardsonfield.Hand(0)->Find(first), -1);
}

TEST_F(MoveInputTest, SlidingOffTheCardsOrLettingGoOutsideTheWindowPlaysNothing) {
    ASSERT_TRUE(WaitForMove(PlayerTurnType::Throw));
    const size_t before = Hand().size();
    table->Press(At(Hand().front()));
    table->Drag({360, 700});
    table->Release({360, 700});
    EXPECT_EQ(Hand().size(), before);

    table->Press(At(Hand().front()));
    // Sent straight to the scene rather than through the driver, with an x of -40, left of the
    // window. The card pressed just before must be dropped from the choice and not played, and the
    // turn must stay open.
    world->scene().Pointer({PointerPhase::Release, {-40, 1300}, 0});
    table->Wait(0.1);
    EXPECT_EQ(Hand().size(), before);
    EXPECT_TRUE(table->HumanTurnOpen());
}

// The first card of a suit the hand holds twice, so a second one may follow it in the lead.
std::optional<Card> PairedCard(const std::vector<Card>& hand) {
    for (const Card& card : hand) {
        const auto same = std::count_if(hand.begin(), hand.end(),
                                        [&](const Card& other) { return other.suit == card.suit; });
        // The count includes the card itself, so more than 1 means that a partner exists. In a
        // hand with suits A, B, B the first card counts 1 and is passed over, and the second
        // counts 2 and is returned.
        if (same > 1) return card;
    }
    return std::nullopt;
}

TEST_F(MoveInputTest, ALeadOffersTheMoveAndTakeBackButtonsOnceACardIsLaid) {
    // The pair is needed to keep the turn open after one card; the buttons can be looked at only
    // while the person may still add to the lead.
    ASSERT_TRUE(WaitForMove(PlayerTurnType::Throw, [](const std::vector<Card>& hand) {
        return PairedCard(hand).has_value();
    }));
    EXPECT_FALSE(buttons().button_turn.activeSelf());
    EXPECT_FALSE(buttons().button_return.activeSelf());
    const Card card = *PairedCard(Hand());
    table->Tap(At(card));
    table->Wait(0.05);
    ASSERT_TRUE(table->HumanTurnOpen()) << "a second card of the suit may follow";
    EXPECT_TRUE(buttons().button_turn.activeSelf());
    EXPECT_TRUE(buttons().button_return.activeSelf());
    // Taking back undoes the whole lead: the card returns to the hand, and the move button goes
    // away as there is nothing to confirm.
    table->Click(buttons().button_return);
    EXPECT_NE(state().cardsonfield.Hand(0)->Find(card), -1) << "take back left the card out";
    EXPECT_FALSE(buttons().button_turn.activeSelf());
}

TEST_F(MoveInputTest, PassingOffersTheWholeHandAndTheDiscardButtonAndCanBeTakenBack) {
    ASSERT_TRUE(WaitForMove(PlayerTurnType::Cover));
    EXPECT_TRUE(buttons().button_pass.activeSelf());
    EXPECT_FALSE(buttons().button_purecards.activeSelf());
    table->Click(buttons().button_pass);
    // Passing changes the kind of move but does not end it; the discard still has to be chosen, so
    // the pass button gives way to the discard button.
    EXPECT_EQ(Entry().turnevent, PlayerTurnEvent::Pass);
    EXPECT_FALSE(buttons().button_pass.activeSelf());
    EXPECT_TRUE(buttons().button_purecards.activeSelf());
    const bool canCover = buttons().button_cover.activeSelf();
    // Whether the cover button is offered depends on the game reached, so the way back is tried
    // only when it is shown. The second click on pass restores the state that the discard below
    // starts from.
    if (canCover) {
        table->Click(buttons().button_cover);
        EXPECT_EQ(Entry().turnevent, PlayerTurnEvent::Turn);
        EXPECT_TRUE(buttons().button_pass.activeSelf());
        table->Click(buttons().button_pass);
    }
    const size_t before = Hand().size();
    table->Click(buttons().button_purecards);
    table->Wait(0.1);
    // How many cards the discard takes is not fixed here, so the hand must merely be smaller; the
    // closed turn shows that the button also ends the move.
    EXPECT_LT(Hand().size(), before);
    EXPECT_FALSE(table->HumanTurnOpen());
}

}  // namespace
}  // namespace torva::test
