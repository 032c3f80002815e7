// Trick play: the card order, positional covers, laying and taking back cards, forced moves and
// passes, collecting a trick, the end of the cards and a hand grouped by suit.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/CoreController.h"
#include "tests/support/TestWorld.h"
#include "tests/support/TrickTable.h"

namespace torva::test {
namespace {

constexpr int kS = 0;
constexpr int kH = 1;
constexpr int kT = 3;

std::optional<Card> TrumpOfSuit(int suit) {
    if (suit < 0) return std::nullopt;
    return MakeCard(suit, 12);
}

// Three seats, trump suit T (the queen of T lies in the beaten-off pile).
class TrickTest : public ::testing::Test, protected TrickTable {
protected:
    TrickTest() : TrickTable(11, MakeCard(kT, 12)) {}

    CardsController& cards = core.cardsController;
    Logic& logic = core.logic;
};

// --- orders ------------------------------------------------------------------------------------

TEST_F(TrickTest, CardOrderPutsNonTrumpsFirstThenByRankThenSuit) {
    struct Case {
        const char* cards;
        int trumpSuit;
        const char* sorted;
    };
    const Case cases[] = {
        {"AT 6T 10S 6S KH 6H JS", kT, "6S 6H JS KH 10S 6T AT"},
        {"AT 6T 10S 6S KH 6H JS", -1, "6S 6H 6T JS KH 10S AT"},
        {"QS KS 10S AS JS 9S 8S 7S 6S", kH, "6S 7S 8S 9S JS QS KS 10S AS"},
        {"6S 7T AH", kS, "7T AH 6S"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cards);
        std::vector<Card> list = ParseCards(c.cards);
        CardsController::SortCardsRank(list, TrumpOfSuit(c.trumpSuit));
        EXPECT_EQ(CardsText(list), c.sorted);
    }
}

TEST_F(TrickTest, GroupSuitSortShowsTheWeakestSuitFirstAndTrumpsLast) {
    struct Case {
        const char* hand;
        int trumpSuit;
        const char* grouped;
    };
    const Case cases[] = {
        {"6T AS 7S KH", kT, "KH 7S AS 6T"},  // sums S 32, H 17, T 1006
        {"6T AS 7S KH", -1, "6T KH 7S AS"},  // without a trump T weighs 6
        {"10H 6S 6T 9C 7C", kT, "6S 7C 9C 10H 6T"},
        {"", kT, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hand);
        std::vector<Card> list = ParseCards(c.hand);
        CardsController::GroupSuitSort(list, TrumpOfSuit(c.trumpSuit));
        EXPECT_EQ(CardsText(list), c.grouped);
    }
}

// --- covers ------------------------------------------------------------------------------------

TEST_F(TrickTest, CoverComparesTheSortedLinesPositionByPosition) {
    struct Case {
        const char* hand;
        bool covers;
    };
    // Against 9S KS with trumps T: in card order 10S stands against 9S and 6T against KS.
    const Case cases[] = {{"10S 6T", true}, {"6T 10S", true}, {"QS AS", true},
                          {"JS QS", false}, {"7S 6T", false}, {"6T 7S", false}};
    const std::vector<Card> lead = ParseCards("9S KS");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hand);
        const std::vector<Card> pair = ParseCards(c.hand);
        // The order of laying does not matter: the rule sorts the laid cards first.
        EXPECT_EQ(logic.CheckInsertCard(lead, {pair[0]}, pair[1]), c.covers);
        EXPECT_EQ(logic.CheckInsertCard(lead, {pair[1]}, pair[0]), c.covers);

        Answer(1, "9S KS", c.hand);
        std::vector<Card> expected = c.covers ? pair : std::vector<Card>{};
        CardsController::SortCardsRank(expected, MakeCard(kT, 12));
        EXPECT_EQ(CardsText(logic.CoverCards(Seat(1))), CardsText(expected));
    }
}

TEST_F(TrickTest, OneTrumpLedIsBeatenOnlyByAHigherTrump) {
    const std::vector<Card> lead = ParseCards("9T");
    for (const char* text : {"AS", "8T", "6T", "KH"}) {
        EXPECT_FALSE(logic.CheckInsertCard(lead, {}, ParseCards(text)[0])) << text;
    }
    for (const char* text : {"JT", "10T", "AT"}) {
        EXPECT_TRUE(logic.CheckInsertCard(lead, {}, ParseCards(text)[0])) << text;
    }
    Answer(1, "9T", "AS 8T 10T KS JT");
    EXPECT_EQ(CardsText(logic.CoverCards(Seat(1))), "JT 10T");
    Answer(1, "9T", "AS 8T 10S");
    EXPECT_TRUE(logic.CoverCards(Seat(1)).empty());
}

TEST_F(TrickTest, NextPlayerMustBeatTheCoverNotTheLead) {
    field().fieldlist = {Pile("9S"), Pile("KS"), Cards{}};
    field().throwline = 1;
    field().coverline = 2;
    Entry(2).turntype = PlayerTurnType::Cover;
    HandOf(2) = Pile("JS 6H");
    EXPECT_TRUE(logic.CoverCards(Seat(2)).empty());  // JS beats the lead 9S, not the cover KS
    HandOf(2) = Pile("JS AS");
    EXPECT_EQ(CardsText(logic.CoverCards(Seat(2))), "AS");
}

// --- laying cards ------------------------------------------------------------------------------

TEST_F(TrickTest, ThrowCardByIndexLineMovesTheCardsAndSortsTheLine) {
    HandOf(0) = Pile("AS 6S 6T KS 7H");
    field().fieldlist = {Pile("9S")};
    cards.ThrowCardByIndexLine(ParseCards("AS 6S 6T KS"), 0);
    EXPECT_EQ(Line(0), "6S 9S KS AS 6T");
    EXPECT_EQ(Hand(0), "7H");

    // A line that does not exist: nothing moves.
    cards.ThrowCardByIndexLine(ParseCards("7H"), 5);
    EXPECT_EQ(Hand(0), "7H");
    EXPECT_EQ(field().fieldlist.size(), 1u);
}

TEST_F(TrickTest, SetThrowCardsByTurnTypeChoosesTheLineByTheSeatsTurnType) {
    struct Case {
        PlayerTurnType turntype;
        int line;  // -1: nowhere
    };
    const Case cases[] = {
        {PlayerTurnType::Throw, 1}, {PlayerTurnType::Cover, 2}, {PlayerTurnType{-1}, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("turntype " + std::to_string(ToInt(c.turntype)));
        field().fieldlist = {Cards{}, Cards{}, Cards{}};
        field().throwline = 1;
        field().coverline = 2;
        HandOf(1) = Pile("7S 8S");
        Entry(1).turntype = c.turntype;
        state.gameTurn.playerturnindex = 0;  // the seat of the player counts, not the current one
        Entry(0).turntype = PlayerTurnType::Throw;

        cards.SetThrowCardsByTurnType(Seat(1), ParseCards("8S"));

        for (int line = 0; line < 3; ++line) EXPECT_EQ(Line(line), line == c.line ? "8S" : "");
        EXPECT_EQ(Hand(1), c.line < 0 ? "7S 8S" : "7S");
    }
}

TEST_F(TrickTest, ForcedLeadLaysTheFirstCardOfTheHandUnlessCardsLieThere) {
    Entry(0).turntype = PlayerTurnType::Throw;
    HandOf(0) = Pile("KS 6H 9S");
    cards.DropAnyCards(Seat(0));
    EXPECT_EQ(Line(0), "KS");
    EXPECT_EQ(Hand(0), "6H 9S");

    cards.DropAnyCards(Seat(0));  // the lead already lies there: the move ends with it
    EXPECT_EQ(Line(0), "KS");
    EXPECT_EQ(Hand(0), "6H 9S");
}

TEST_F(TrickTest, ForcedCoverPassesWithTheFirstCardsOfTheHand) {
    struct Case {
        const char* lead;
        const char* laid;
        const char* hand;
        const char* line;
        const char* handAfter;
    };
    const Case cases[] = {
        {"9S KS QS", "", "AS 6T 7H 8C", "7H AS 6T", "8C"},  // three missing, hand order
        {"9S KS QS", "8H", "AS 6T 7H", "8H AS 6T", "7H"},   // two missing
        {"9S KS QS", "", "7H", "7H", ""},                   // at most the hand
        {"9S", "8H", "AS", "8H", "AS"},                     // nothing missing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lead) + " / " + c.laid + " / " + c.hand);
        Answer(1, c.lead, c.hand, c.laid);
        cards.DropAnyCards(Seat(1));
        EXPECT_EQ(Line(1), c.line);
        EXPECT_EQ(Hand(1), c.handAfter);
        EXPECT_EQ(Line(0), c.lead);
        EXPECT_EQ(Entry(1).turnevent, PlayerTurnEvent::Pass);
    }
}

TEST_F(TrickTest, ForcedCoverMarksThePassAtTheCurrentSeat) {
    Answer(1, "9S", "7H");
    state.gameTurn.playerturnindex = 2;
    Entry(2).turnevent = PlayerTurnEvent::Turn;
    cards.DropAnyCards(Seat(1));
    EXPECT_EQ(Entry(2).turnevent, PlayerTurnEvent::Pass);
    EXPECT_EQ(Entry(1).turnevent, PlayerTurnEvent::Turn);
}

TEST_F(TrickTest, ReturnCardsTakesBackTheMovesLineAndGroupsTheHand) {
    // Leader: the throw line comes back.
    Entry(0).turntype = PlayerTurnType::Throw;
    HandOf(0) = Pile("KH 7S");
    field().fieldlist = {Pile("9S AS")};
    cards.ReturnCards(Seat(0));
    EXPECT_EQ(Hand(0), "KH 7S 9S AS");
    EXPECT_EQ(Line(0), "");

    // Covering player: only the cover line comes back.
    Answer(1, "9S KS", "6T 8H", "10S");
    cards.ReturnCards(Seat(1));
    EXPECT_EQ(Hand(1), "8H 10S 6T");
    EXPECT_EQ(Line(1), "");
    EXPECT_EQ(Line(0), "9S KS");

    // No turn type: nothing comes back, but the hand is still grouped.
    Entry(2).turntype = PlayerTurnType{-1};
    HandOf(2) = Pile("6T AS 7S KH");
    cards.ReturnCards(Seat(2));
    EXPECT_EQ(Hand(2), "KH 7S AS 6T");
    EXPECT_EQ(Line(0), "9S KS");
}

TEST_F(TrickTest, CheckInSuitOffersTheTrickHoldersCardsOfTheLeadSuitInHandOrder) {
    state.gameTurn.playertrickindex = 2;
    state.gameTurn.playerturnindex = 0;
    HandOf(0) = Pile("6S");
    HandOf(2) = Pile("9S KH 7S AT");
    field().fieldlist = {Pile("8S JS")};
    EXPECT_EQ(CardsText(cards.CheckInSuit()), "9S 7S");

    field().fieldlist = {Cards{}};
    EXPECT_TRUE(cards.CheckInSuit().empty());
}

TEST_F(TrickTest, DropPureCardsTakesTheLowestCardsStillMissing) {
    struct Case {
        const char* lead;
        const char* laid;
        const char* hand;
        const char* dropped;
    };
    const Case cases[] = {
        {"9C JC", "", "KS 6H 10T 7S", "6H 7S"},
        {"9C JC", "8C", "KS 6H 10T 7S", "6H"},
        {"9C JC", "", "10T AT KS", "KS 10T"},  // trumps only when nothing lower is left
        {"9C JC QC", "", "KS", "KS"},          // fewer in the hand than needed: the whole hand
        {"9C", "8C", "KS", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lead) + " / " + c.laid + " / " + c.hand);
        Answer(1, c.lead, c.hand, c.laid);
        EXPECT_EQ(CardsText(cards.DropPureCards(Seat(1))), c.dropped);
        EXPECT_EQ(Hand(1), c.hand);  // only a proposal: nothing moves
    }
}

// --- the end of a trick ------------------------------------------------------------------------

TEST_F(TrickTest, CollectingGivesEveryLineLastCardFirstToTheHolder) {
    state.gameTurn.playertrickindex = 1;
    field().cardstricklist[1] = Pile("QC");
    field().fieldlist = {Pile("9S KS"), Pile("10S 6T"), Pile("7H 8H")};
    field().fieldlist[2].MarkDrop();  // a pass is collected too
    field().throwline = 1;
    field().coverline = 2;

    cards.SetCardsToPlayerTrickFromFieldList();

    EXPECT_EQ(CardsText(field().cardstricklist[1].cardslist), "QC KS 9S 6T 10S 8H 7H");
    EXPECT_TRUE(field().cardstricklist[0].cardslist.empty());
    EXPECT_TRUE(field().cardstricklist[2].cardslist.empty());
    ASSERT_EQ(field().fieldlist.size(), 1u);
    EXPECT_TRUE(field().fieldlist[0].cardslist.empty());
    EXPECT_EQ(field().fieldlist[0].flag, 0);
    EXPECT_EQ(field().throwline, 0);
    EXPECT_EQ(field().coverline, 1);
}

TEST_F(TrickTest, CardsArePlayedOutOnlyWhenTheDeckIsEmptyAndAHandInTheGameIsEmpty) {
    struct Case {
        const char* deck;
        std::vector<const char*> hands;
        int outSeat;
        bool end;
    };
    const std::vector<Case> cases = {
        {"6S", {"", "7S", "8S"}, -1, false},  // the deck still holds cards
        {"", {"6H", "7S", "8S"}, -1, false}, {"", {"6H", "", "8S"}, -1, true},
        {"", {"6H", "", "8S"}, 1, false},  // the empty hand is out of the game
        {"", {"", "", ""}, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("deck '") + c.deck + "' out " + std::to_string(c.outSeat));
        SetUpTable(state, 3, MakeCard(kT, 12));
        field().deck = Pile(c.deck);
        for (int seat = 0; seat < 3; ++seat)
            HandOf(seat) = Pile(c.hands[static_cast<size_t>(seat)]);
        if (c.outSeat >= 0) Seat(c.outSeat).datagamescore.resultat = ScoreResultat::outgame;
        EXPECT_EQ(cards.CheckEndCardsOnField(), c.end);
    }
}

}  // namespace
}  // namespace torva::test
