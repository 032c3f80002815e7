// What one seat of an online game is sent: its own hand, the trump and the face-up lines as they
// are; every other card a placeholder in its place and count.
#include <gtest/gtest.h>

#include "core/SeatView.h"
#include "tests/support/TestWorld.h"

namespace torva::test {
namespace {

int RealCards(const Cards& pile) {
    int real = 0;
    for (const Card& card : pile.cardslist) real += SeatView::IsHidden(card) ? 0 : 1;
    return real;
}

// A real mid-trick deal of three seats, with a trick taken, a card beaten off and the answer
// laid face down as a pass.
class SeatViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(PlayToMidTrick(world_.core(), 3));
        CardsOnField& field = world_.state().cardsonfield;
        ASSERT_GE(field.fieldlist.size(), 2u);
        ASSERT_FALSE(field.fieldlist[1].cardslist.empty());
        field.fieldlist[1].MarkDrop();
        ASSERT_GE(field.deck.cardslist.size(), 3u);
        field.cardstricklist[2].TakeCardFrom(field, field.deck.cardslist.front());
        field.beatoff.TakeCardFrom(field, field.deck.cardslist.front());
    }

    const GameState& full() { return world_.state(); }

    TestWorld world_;
};

TEST_F(SeatViewTest, ASeatKeepsItsHandTheTrumpAndTheFaceUpLines) {
    const GameState view = SeatView::Of(full(), 1);
    const CardsOnField& was = full().cardsonfield;
    const CardsOnField& now = view.cardsonfield;
    EXPECT_EQ(RealCards(now.cardshandlist[1]),
              static_cast<int>(was.cardshandlist[1].cardslist.size()));
    EXPECT_EQ(RealCards(now.fieldlist[0]), static_cast<int>(was.fieldlist[0].cardslist.size()));
    EXPECT_EQ(RealCards(now.trumplist), static_cast<int>(was.trumplist.cardslist.size()));
    // The trump card turned up under the deck is the one card of the deck still named.
    EXPECT_EQ(RealCards(now.deck), 1);
    EXPECT_GE(now.deck.Find(was.trumplist.cardslist.front()), 0);
}

TEST_F(SeatViewTest, EveryOtherCardIsAPlaceholderInItsPlaceAndCount) {
    const GameState view = SeatView::Of(full(), 1);
    const CardsOnField& was = full().cardsonfield;
    const CardsOnField& now = view.cardsonfield;
    const auto hiddenAndCounted = [](const Cards& shown, const Cards& whole, const char* where) {
        EXPECT_EQ(shown.cardslist.size(), whole.cardslist.size()) << where;
        EXPECT_EQ(RealCards(shown), 0) << where;
    };
    hiddenAndCounted(now.cardshandlist[0], was.cardshandlist[0], "hand 0");
    hiddenAndCounted(now.cardshandlist[2], was.cardshandlist[2], "hand 2");
    hiddenAndCounted(now.fieldlist[1], was.fieldlist[1], "the line laid face down");
    hiddenAndCounted(now.beatoff, was.beatoff, "beaten off");
    for (size_t seat = 0; seat < now.cardstricklist.size(); ++seat)
        hiddenAndCounted(now.cardstricklist[seat], was.cardstricklist[seat], "trick pile");
    EXPECT_EQ(now.deck.cardslist.size(), was.deck.cardslist.size());
    for (const Card& card : now.deck.cardslist) {
        if (!SeatView::IsHidden(card)) continue;
        EXPECT_EQ(card.rank, kHiddenCard.rank);
        EXPECT_EQ(card.suit, kHiddenCard.suit);
        EXPECT_EQ(card.price, kHiddenCard.price);
    }
    // Nothing else of the state changes.
    EXPECT_EQ(view.gameTurn.playerturnindex, full().gameTurn.playerturnindex);
    EXPECT_EQ(view.players.Count(), full().players.Count());
}

TEST_F(SeatViewTest, TheViewShowsOnlyItselfAndTheWholeStateDoesNot) {
    for (long long seat : {0LL, 1LL, 2LL}) {
        const GameState view = SeatView::Of(full(), seat);
        EXPECT_TRUE(SeatView::ShowsOnlyView(view, seat)) << seat;
        EXPECT_FALSE(SeatView::ShowsOnlyView(full(), seat)) << seat;
        // Another seat's view shows this seat a hand it may not see.
        EXPECT_FALSE(SeatView::ShowsOnlyView(view, (seat + 1) % 3)) << seat;
        const GameState twice = SeatView::Of(view, seat);
        EXPECT_EQ(SeatView::HiddenCount(twice), SeatView::HiddenCount(view)) << seat;
    }
}

TEST_F(SeatViewTest, TheTrumpCardTakenIntoAHandStaysNamedThere) {
    CardsOnField& field = world_.state().cardsonfield;
    const Card trump = field.trumplist.cardslist.front();
    ASSERT_TRUE(field.cardshandlist[2].TakeCardFrom(field, trump));
    const GameState view = SeatView::Of(full(), 1);
    const Cards& hand = view.cardsonfield.cardshandlist[2];
    EXPECT_GE(hand.Find(trump), 0);
    EXPECT_EQ(RealCards(hand), 1);
    EXPECT_EQ(RealCards(view.cardsonfield.deck), 0);
}

TEST_F(SeatViewTest, ASeatOutsideTheGameSeesNoHand) {
    for (long long seat : {-1LL, 3LL, 1LL << 40}) {
        const GameState view = SeatView::Of(full(), seat);
        for (const Cards& hand : view.cardsonfield.cardshandlist) EXPECT_EQ(RealCards(hand), 0);
    }
}

}  // namespace
}  // namespace torva::test
