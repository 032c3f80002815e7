// Tests of filling a seat's view: a whole deck every time, unseen cards kept in their places, a
// card played from a hand it was not imagined in swapped back to that hand, a collected trick's
// cards kept, and every view that cannot be filled refused whole.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/CoreController.h"
#include "core/ImaginedCards.h"
#include "core/SeatView.h"
#include "core/StateValidator.h"
#include "engine/Json.h"
#include "tests/support/TestWorld.h"

namespace torva::test {
namespace {

// Writes the piles of a state as one JSON text, so that two states compare in a single check and a
// failure prints both. The order inside a pile counts. The function's name hides the pile type in
// this namespace, which is why the type is written torva::Cards below.
std::string Cards(const GameState& state) {
    return json::Write(state.cardsonfield);
}

// Sorted, so that two piles compare by content where their order does not matter; a card lying
// twice stays twice in the list.
std::vector<int> Indexes(const torva::Cards& pile) {
    std::vector<int> all;
    for (const Card& card : pile.cardslist) all.push_back(card.cardindex);
    std::sort(all.begin(), all.end());
    return all;
}

class ImaginedCardsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so the tests may rely on a
        // valid mover.
        ASSERT_TRUE(PlayToMidTrick(world.core(), 3));
        truth = world.state();
        mover = truth.gameTurn.playerturnindex;
        ASSERT_GE(mover, 0);
        // The seat after the mover, wrapped round the three: mover 2 gives viewer 0. It is another
        // seat than the mover, so the mover's hand is one the viewer may not see.
        viewer = (mover + 1) % 3;
    }

    // The truth after the mover plays the first card of its hand onto the open line.
    GameState Played(int* card) const {
        // Works on a copy and moves the card only; whose turn it is stays as in the truth.
        GameState after = truth;
        std::vector<Card>& hand =
            after.cardsonfield.cardshandlist[static_cast<size_t>(mover)].cardslist;
        *card = hand.front().cardindex;
        // Copied to the line before the erase, since the front of the hand is a different card
        // afterwards.
        after.cardsonfield.fieldlist.back().cardslist.push_back(hand.front());
        hand.erase(hand.begin());
        return after;
    }

    // The first stock card the viewer cannot see (not the trump).
    int HiddenStockCard() const {
        // A stock card that also stands in the trump list is passed over. -1 means that no such
        // card was found, and the caller has to check for it.
        for (const Card& card : truth.cardsonfield.deck.cardslist) {
            if (truth.cardsonfield.trumplist.Find(card) < 0) return card.cardindex;
        }
        return -1;
    }

    TestWorld world{7};
    GameState truth;
    int mover = -1;
    int viewer = -1;
};

TEST_F(ImaginedCardsTest, AViewIsFilledToAWholeDeckThatShowsTheSameView) {
    const GameState view = SeatView::Of(truth, viewer);
    // Without hidden cards the checks below would pass with nothing filled.
    ASSERT_GT(SeatView::HiddenCount(view), 0);
    std::string why;
    // The memory is an empty state, so nothing says where the unseen cards lay before.
    const auto filled = ImaginedCards::Fill(view, GameState{}, viewer, &why);
    ASSERT_TRUE(filled) << why;
    EXPECT_EQ(SeatView::HiddenCount(filled->state), 0);
    EXPECT_TRUE(StateValidator::IsPlayable(filled->state, &why)) << why;
    // Masking the filled state again must give back the same view: shown cards kept their places,
    // and cards were put only where placeholders lay.
    EXPECT_EQ(Cards(SeatView::Of(filled->state, viewer)), Cards(view));
    EXPECT_TRUE(filled->swaps.empty());

    // Filled again from its own memory, nothing moves.
    const auto again = ImaginedCards::Fill(view, filled->state, viewer, &why);
    ASSERT_TRUE(again) << why;
    EXPECT_EQ(Cards(again->state), Cards(filled->state));
    EXPECT_TRUE(again->swaps.empty());
}

TEST_F(ImaginedCardsTest, AWholeStateIsTakenAsItIs) {
    const auto filled = ImaginedCards::Fill(truth, GameState{}, viewer);
    ASSERT_TRUE(filled);
    EXPECT_EQ(Cards(filled->state), Cards(truth));
}

TEST_F(ImaginedCardsTest, ACardPlayedFromTheHandItWasImaginedInNeedsNoSwap) {
    int played = -1;
    const GameState after = Played(&played);
    std::string why;
    // The memory is the truth before the play, so the played card is remembered in the very hand
    // it leaves. The exact comparison below also demands that the rest of that hand keeps its
    // order.
    const auto filled = ImaginedCards::Fill(SeatView::Of(after, viewer), truth, viewer, &why);
    ASSERT_TRUE(filled) << why;
    EXPECT_TRUE(filled->swaps.empty());
    EXPECT_EQ(Cards(filled->state), Cards(after));
}

TEST_F(ImaginedCardsTest, ACardPlayedThatWasImaginedInTheStockChangesPlacesWithOneOfTheHand) {
    int played = -1;
    const GameState after = Played(&played);
    // This client imagined the played card in the stock and a stock card in the mover's hand.
    const int stock = HiddenStockCard();
    ASSERT_GE(stock, 0);
    GameState imagined = truth;
    CardsOnField& field = imagined.cardsonfield;
    // The two references point into vectors of the imagined state; the swap exchanges values
    // without resizing, so both stay valid. Afterwards the played card lies in the stock at the
    // place the stock card had.
    Card& inHand = field.cardshandlist[static_cast<size_t>(mover)].cardslist.front();
    Card& inStock =
        field.deck.cardslist[static_cast<size_t>(field.deck.Find(Card{stock, 0, 0, 0}))];
    std::swap(inHand, inStock);

    std::string why;
    const auto filled = ImaginedCards::Fill(SeatView::Of(after, viewer), imagined, viewer, &why);
    ASSERT_TRUE(filled) << why;
    ASSERT_EQ(filled->swaps.size(), 1u);
    EXPECT_EQ(filled->swaps[0].shown, played);
    const int other = filled->swaps[0].other;
    const torva::Cards& moverHand = imagined.cardsonfield.cardshandlist[static_cast<size_t>(mover)];
    ASSERT_GE(moverHand.Find(Card{other, 0, 0, 0}), 0) << "the other card was imagined in the hand";
    // The other card took the played card's place in the stock; the hand lost it and kept the rest.
    const CardsOnField& got = filled->state.cardsonfield;
    EXPECT_EQ(got.deck.Find(Card{other, 0, 0, 0}), field.deck.Find(Card{played, 0, 0, 0}));
    // For example, with an imagined hand {s, b, c} and the played card a in the stock, choosing b
    // puts b where a lay and leaves {s, c} in the hand.
    std::vector<int> rest = Indexes(moverHand);
    rest.erase(std::find(rest.begin(), rest.end(), other));
    EXPECT_EQ(Indexes(got.cardshandlist[static_cast<size_t>(mover)]), rest);
    EXPECT_EQ(got.fieldlist.back().cardslist.back().cardindex, played);
    std::string whole;
    EXPECT_TRUE(StateValidator::IsPlayable(filled->state, &whole)) << whole;
}

TEST_F(ImaginedCardsTest, ACollectedTrickKeepsTheCardsThatLayOnTheTable) {
    GameState after = truth;
    CardsOnField& field = after.cardsonfield;
    torva::Cards& pile = field.cardstricklist[static_cast<size_t>(mover)];
    std::vector<int> led;
    // Empties the table into the mover's pile, each line back to front. The pile's order therefore
    // differs from the table's, and the check compares sorted indexes. Since the whole pile is
    // compared with the cards gathered here, the mover must have had no earlier trick.
    for (torva::Cards& line : field.fieldlist) {
        for (const Card& card : line.cardslist) led.push_back(card.cardindex);
        pile.cardslist.insert(pile.cardslist.end(), line.cardslist.rbegin(), line.cardslist.rend());
        line.cardslist.clear();
    }
    field.PrepareFieldlist();
    ASSERT_FALSE(led.empty());
    std::sort(led.begin(), led.end());

    std::string why;
    const auto filled = ImaginedCards::Fill(SeatView::Of(after, viewer), truth, viewer, &why);
    ASSERT_TRUE(filled) << why;
    EXPECT_EQ(Indexes(filled->state.cardsonfield.cardstricklist[static_cast<size_t>(mover)]), led);
    // The deck is compared with its order, the hands below by content only.
    EXPECT_EQ(json::Write(filled->state.cardsonfield.deck), json::Write(after.cardsonfield.deck));
    for (size_t seat = 0; seat < 3; ++seat) {
        EXPECT_EQ(Indexes(filled->state.cardsonfield.cardshandlist[seat]),
                  Indexes(after.cardsonfield.cardshandlist[seat]));
    }
}

TEST_F(ImaginedCardsTest, DealtCardsComeFromTheFrontOfTheStock) {
    GameState after = truth;
    CardsOnField& field = after.cardsonfield;
    // Two cards dealt from the front of the stock to the mover.
    for (int i = 0; i < 2; ++i) {
        // Append first, then erase, so that the second pass takes the next card: from a stock {a,
        // b, c} the hand gains a, then b.
        field.cardshandlist[static_cast<size_t>(mover)].cardslist.push_back(
            field.deck.cardslist.front());
        field.deck.cardslist.erase(field.deck.cardslist.begin());
    }
    std::string why;
    const auto filled = ImaginedCards::Fill(SeatView::Of(after, viewer), truth, viewer, &why);
    ASSERT_TRUE(filled) << why;
    EXPECT_EQ(Cards(filled->state), Cards(after));
}

// One way to spoil a good view, with a piece of the reason the refusal must give; matching that
// text shows that the intended check refused it and not another.
struct Refusal {
    const char* name;
    std::function<void(GameState& view, int viewer)> spoil;
    const char* reason;
};

std::vector<Refusal> Refusals() {
    // The return type is spelled out because a lambda would otherwise return a copy of the hand,
    // and the change would be lost.
    auto otherHand = [](GameState& v, int viewer) -> std::vector<Card>& {
        return v.cardsonfield.cardshandlist[static_cast<size_t>((viewer + 1) % 3)].cardslist;
    };
    auto hiddenInDeck = [](GameState& v) -> Card& {
        auto& deck = v.cardsonfield.deck.cardslist;
        return *std::find_if(deck.begin(), deck.end(),
                             [](const Card& c) { return SeatView::IsHidden(c); });
    };
    // The rows capture by value because they are called after this function has returned, when its
    // local helpers are gone.
    return {
        {"a placeholder fewer", [=](GameState& v, int viewer) { otherHand(v, viewer).pop_back(); },
         "unseen cards"},
        {"a placeholder more",
         [](GameState& v, int) { v.cardsonfield.beatoff.cardslist.push_back(kHiddenCard); },
         "unseen cards"},
        {"a real card twice",
         [=](GameState& v, int viewer) {
             // One card replaces another, so the number of cards stays right and only the repeat
             // is wrong.
             hiddenInDeck(v) =
                 v.cardsonfield.cardshandlist[static_cast<size_t>(viewer)].cardslist.front();
         },
         "lies twice"},
        {"a card no deck of 36 holds", [=](GameState& v, int) { hiddenInDeck(v) = MakeCard(0, 2); },
         "no card of the deck"},
        {"a placeholder in the seat's own hand",
         [](GameState& v, int viewer) {
             // Hiding a known card adds one placeholder and one unseen card, so the two counts
             // still agree; only the place of the placeholder is wrong.
             v.cardsonfield.cardshandlist[static_cast<size_t>(viewer)].cardslist.front() =
                 kHiddenCard;
         },
         "where seat"},
        {"a placeholder in a line laid face up",
         [](GameState& v, int) {
             v.cardsonfield.fieldlist.front().cardslist.front() = kHiddenCard;
         },
         "where seat"},
        {"a placeholder in the trump list",
         [](GameState& v, int) { v.cardsonfield.trumplist.cardslist.front() = kHiddenCard; },
         "trump list"},
        {"a deck of 37 cards", [](GameState& v, int) { v.gameSettings.maxcardsindeck = 37; },
         "a deck of 37"},
    };
}

TEST_F(ImaginedCardsTest, AViewThatCannotBeFilledIsRefusedWhole) {
    for (const Refusal& refusal : Refusals()) {
        SCOPED_TRACE(refusal.name);
        // A fresh view for each row, since spoiling changes it in place.
        GameState view = SeatView::Of(truth, viewer);
        refusal.spoil(view, viewer);
        std::string why;
        EXPECT_FALSE(ImaginedCards::Fill(view, truth, viewer, &why));
        EXPECT_NE(why.find(refusal.reason), std::string::npos) << why;
    }
}

TEST_F(ImaginedCardsTest, PlaceholdersLieOnlyWhereTheSeatMayNotSee) {
    const GameState view = SeatView::Of(truth, viewer);
    EXPECT_TRUE(ImaginedCards::PlaceholdersUnseen(view, viewer));
    // The whole state holds no placeholder, so there is none that could lie in a wrong place.
    EXPECT_TRUE(ImaginedCards::PlaceholdersUnseen(truth, viewer));
    // The same view read as another seat's: that seat's own hand holds placeholders.
    EXPECT_FALSE(ImaginedCards::PlaceholdersUnseen(view, mover));
}

}  // namespace
}  // namespace torva::test
