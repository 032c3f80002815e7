// The deck, the deal and the trump: building and shuffling the deck, dealing and refilling the
// hands, the equal-deal rule, and turning up and re-examining the trump.
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/CoreController.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "tests/support/TestWorld.h"

namespace torva::test {
namespace {

// Drives CardsController through the life of a deck: build, shuffle, deal, refill and turn up the
// trump, and reads the results back from the field of the shared state. Most tests call
// SetUpTable, overwrite the piles they care about, make one call and compare the piles as text.
// Shuffles are checked by replaying the draws on a second generator with the same seed, so the
// number and order of draws are part of what is tested. A full preparation has a fixed order:
// players, deck, then the players' piles, because building the deck clears those piles.
constexpr std::string_view kToBeatoff =
    "в колоде карт меньше чем необходимо для равной раздаче -карты в бито";
constexpr std::string_view kNextTrump = "выпал туз или 10, следующая карта";

// The 36 cards ordered by suit, then face value: the deck before any shuffle.
std::vector<Card> OrderedDeck() {
    // Four suits of nine faces give 36 cards. The order must equal the one PrepareDeck builds,
    // since the replay picks cards by position.
    std::vector<Card> deck;
    for (int suit = 0; suit < 4; ++suit) {
        for (int face = 6; face <= 14; ++face) deck.push_back(MakeCard(suit, face));
    }
    return deck;
}

// The cardindex differs for each card of a deck, so equal index lists mean the same cards in the
// same order.
std::vector<int> Indexes(const std::vector<Card>& cards) {
    std::vector<int> indexes;
    for (const Card& card : cards) indexes.push_back(card.cardindex);
    return indexes;
}

// One shuffle pass replayed on its own: every draw from [0, 18), position draw mod remaining.
std::vector<Card> ReplayShuffle(std::vector<Card> deck, Random& random) {
    // The deck comes in by value and is used up here, while the caller's list stays as it was.
    std::vector<Card> shuffled;
    for (int remaining = static_cast<int>(deck.size()); remaining >= 1; --remaining) {
        // One draw is made per card, even for the last one, where the position can only be 0. With
        // 36 cards left only positions 0 to 17 can be hit; with 5 left a draw of 17 gives 17 % 5 =
        // 2. An empty deck draws nothing.
        const int position = random.Range(0, 18) % remaining;
        shuffled.push_back(deck[static_cast<size_t>(position)]);
        deck.erase(deck.begin() + position);
    }
    return shuffled;
}

// Counts lines equal to the whole text; a line that merely contains it does not count.
long CountLines(const Log& log, std::string_view line) {
    return std::count(log.Lines().begin(), log.Lines().end(), line);
}

class DeckTest : public ::testing::Test {
protected:
    std::string Hand(int seat) {
        return CardsText(field().cardshandlist[static_cast<size_t>(seat)].cardslist);
    }
    CardsOnField& field() { return state.cardsonfield; }
    // The player keeps the seat and the hand slot; only the result changes, so seat numbers stay
    // valid.
    void OutGame(int seat) {
        state.players.playerslist[static_cast<size_t>(seat)].datagamescore.resultat =
            ScoreResultat::outgame;
    }

    // Must stay above the references, which are initialised from it in declaration order.
    TestWorld world{7};
    CoreController& core = world.core();
    GameState& state = world.state();
    CardsController& cards = core.cardsController;
};

// --- building and shuffling --------------------------------------------------------------------

TEST_F(DeckTest, NewDeckHoldsSixToAceOfEverySuitAndEmptiesEveryOtherPlace) {
    // Every place gets a card first, and the field gets two lines, so the checks below can tell
    // emptying from having been empty.
    field().beatoff = Pile("7S");
    field().cardshandlist = {Pile("8H")};
    field().cardstricklist = {Pile("JC")};
    field().fieldlist = {Pile("9C"), Pile("10T")};
    field().trumplist = Pile("9C");

    cards.PrepareDeck();

    EXPECT_TRUE(field().beatoff.cardslist.empty());
    EXPECT_TRUE(field().trumplist.cardslist.empty());
    EXPECT_TRUE(field().cardshandlist.empty());
    EXPECT_TRUE(field().cardstricklist.empty());
    // One empty line remains, not none. The ASSERT guards the access to entry 0 on the next line.
    ASSERT_EQ(field().fieldlist.size(), 1u);
    EXPECT_TRUE(field().fieldlist[0].cardslist.empty());

    // A sorted copy undoes the shuffle, so the card of a suit and face is found at suit * 9 + face
    // - 6.
    std::vector<Card> deck = field().deck.cardslist;
    ASSERT_EQ(deck.size(), 36u);
    std::sort(deck.begin(), deck.end(),
              [](const Card& a, const Card& b) { return a.cardindex < b.cardindex; });
    // Entries run from six to ace. The ten has rank 20, above the king's 17 and below the ace's
    // 25, so rank order differs from face order.
    constexpr std::array<int, 9> kRank = {6, 7, 8, 9, 20, 13, 15, 17, 25};
    constexpr std::array<int, 9> kPrice = {0, 0, 0, 0, 10, 2, 3, 4, 11};
    for (int suit = 0; suit < 4; ++suit) {
        for (int face = 6; face <= 14; ++face) {
            SCOPED_TRACE("suit " + std::to_string(suit) + " face " + std::to_string(face));
            const Card& card = deck[static_cast<size_t>(suit * 9 + face - 6)];
            // For example suit 1, face 6 lies at position 9 and has index 13 + 6 - 2 = 17. The
            // gaps between the suits are the indexes of faces 2 to 5.
            EXPECT_EQ(card.cardindex, 13 * suit + face - 2);  // 4..12, 17..25, 30..38, 43..51
            EXPECT_EQ(card.suit, suit);
            EXPECT_EQ(card.rank, kRank[static_cast<size_t>(face - 6)]);
            EXPECT_EQ(card.price, kPrice[static_cast<size_t>(face - 6)]);
        }
    }
}

// Each face takes four cards, so the size sets how many faces there are, counted down from the
// ace: 20 cards are five faces, ten to ace. A size of 200 is cut to 52 and 0 is raised to 4, which
// leaves the aces.
TEST_F(DeckTest, DeckSizeSetsTheLowestFaceAndIsKeptWithinFourToFiftyTwo) {
    struct Case {
        int maxcardsindeck;
        size_t cards;
        int lowestFace;
    };
    const Case cases[] = {{36, 36, 6}, {20, 20, 10}, {52, 52, 2},
                          {4, 4, 14},  {200, 52, 2}, {0, 4, 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE("maxcardsindeck " + std::to_string(c.maxcardsindeck));
        state.gameSettings.maxcardsindeck = c.maxcardsindeck;
        cards.PrepareDeck();
        const auto& deck = field().deck.cardslist;
        ASSERT_EQ(deck.size(), c.cards);
        // Compared by face value because rank would mislead: in the deck of 20 the lowest rank is
        // the jack's 13, while the lowest face is the ten.
        const auto lowest = std::min_element(
            deck.begin(), deck.end(),
            [](const Card& a, const Card& b) { return a.FaceValue() < b.FaceValue(); });
        EXPECT_EQ(lowest->FaceValue(), c.lowestFace);
    }
}

TEST_F(DeckTest, PrepareDeckShufflesTheOrderedDeckThreeTimes) {
    world.random().Seed(42);
    Random replay(42);
    std::vector<Card> expected = OrderedDeck();
    // Each pass starts from the result of the one before and goes on with the same generator, so 3
    // * 36 = 108 draws must match in order.
    for (int pass = 0; pass < 3; ++pass) expected = ReplayShuffle(expected, replay);

    cards.PrepareDeck();

    EXPECT_EQ(Indexes(field().deck.cardslist), Indexes(expected));
}

TEST_F(DeckTest, ShufflePassDrawsFromEighteenAndKeepsEveryCardOnce) {
    // The pass runs over the cards the deck holds, whatever maxcardsindeck says.
    const std::vector<Card> full = OrderedDeck();
    // Eighteen is the edge of the draw: with 19 cards the last one cannot be picked first, with 18
    // or fewer any can. Sizes 1 and 0 check the ends of the loop.
    for (const size_t size : {36u, 19u, 18u, 5u, 1u, 0u}) {
        SCOPED_TRACE("deck of " + std::to_string(size));
        const std::vector<Card> ordered(full.begin(), full.begin() + static_cast<long>(size));
        field().deck.cardslist = ordered;
        world.random().Seed(1000 + size);
        Random replay(1000 + size);

        cards.ShuffleDeck();

        EXPECT_EQ(Indexes(field().deck.cardslist), Indexes(ReplayShuffle(ordered, replay)));
        std::vector<int> after = Indexes(field().deck.cardslist);
        // The ordered deck already rises by cardindex, so sorting the result must give it back; a
        // lost or doubled card would show.
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, Indexes(ordered));
    }
}

// --- dealing -----------------------------------------------------------------------------------

TEST_F(DeckTest, FirstDealGivesThreePassesOfOneCardStartingAtSeatZero) {
    // The number of players is this index plus two, so three sit down.
    state.gameSettings.indexmaxplayers = 1;
    state.gameSettings.maxcardsinhand = 3;
    core.playersController.PreparePlayers();
    cards.PrepareDeck();
    // Must follow PrepareDeck, which empties the list of hands; in the other order there would be
    // no hands to deal to.
    cards.PrepareCardsPlayers();
    ASSERT_EQ(state.gameTurn.playerturnindex, -1);
    const std::vector<Card> before = field().deck.cardslist;

    cards.GiveCardsToAll();

    // Cards go round one at a time: seat 0 gets cards 0, 3 and 6 from the top, seat 1 gets 1, 4
    // and 7.
    for (size_t seat = 0; seat < 3; ++seat) {
        EXPECT_EQ(Indexes(field().cardshandlist[seat].cardslist),
                  (std::vector<int>{before[seat].cardindex, before[seat + 3].cardindex,
                                    before[seat + 6].cardindex}))
            << "seat " << seat;
    }
    EXPECT_EQ(Indexes(field().deck.cardslist),
              Indexes(std::vector<Card>(before.begin() + 9, before.end())));

    cards.SetTrump();  // turned from the 27 left
    ASSERT_EQ(field().trumplist.cardslist.size(), 1u);
    // The trump is only shown: it is listed as trump and stays in the deck, which still counts 27.
    EXPECT_GE(field().deck.Find(field().trumplist.cardslist[0]), 0);
    EXPECT_EQ(field().deck.cardslist.size(), 27u);
}

TEST_F(DeckTest, DealStartsAtTheCurrentSeatAndAnOutOfRangeSeatMeansSeatZero) {
    struct Case {
        int playerturnindex;
        int startSeat;
    };
    const Case cases[] = {{-1, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 0}, {9, 0}};
    // Twelve cards give three seats three each and leave three, just enough for an equal deal, so
    // the rest stays in the deck.
    const std::vector<Card> deck = ParseCards("6S 7S 8S 9S 10S JS 6C 7C 8C 9C 10C JC");
    for (const Case& c : cases) {
        SCOPED_TRACE("playerturnindex " + std::to_string(c.playerturnindex));
        SetUpTable(state, 3, MakeCard(3, 12));
        field().deck.cardslist = deck;
        state.gameTurn.playerturnindex = c.playerturnindex;

        cards.GiveCardsToAll();

        for (int seat = 0; seat < 3; ++seat) {
            // The number of steps from the starting seat. Starting at seat 2, seat 0 has (0 - 2 +
            // 3) % 3 = 1 and gets cards 1, 4 and 7. Adding 3 keeps the value from going negative.
            const size_t order = static_cast<size_t>((seat - c.startSeat + 3) % 3);
            EXPECT_EQ(Hand(seat), CardsText({deck[order], deck[order + 3], deck[order + 6]}))
                << "seat " << seat;
        }
        EXPECT_EQ(CardsText(field().deck.cardslist), "9C 10C JC");  // enough left for everyone
    }
}

TEST_F(DeckTest, RefillSkipsFullHandsAndStopsWhenEveryHandIsFull) {
    SetUpTable(state, 3, MakeCard(3, 12));
    field().cardshandlist = {Pile("6H"), Pile("7H 8H 9H"), Pile("JH QH")};
    field().deck = Pile("6S 7S 8S 9S 10S JS");
    state.gameTurn.playerturnindex = 1;

    cards.GiveCardsToAll();

    // Seat 1 starts but is full, so seat 2 takes 6S and seat 0 takes 7S. In the next pass seat 0
    // alone still has room and takes 8S.
    EXPECT_EQ(Hand(0), "6H 7S 8S");
    EXPECT_EQ(Hand(1), "7H 8H 9H");
    EXPECT_EQ(Hand(2), "JH QH 6S");
    EXPECT_EQ(CardsText(field().deck.cardslist), "9S 10S JS");
}

TEST_F(DeckTest, PlayerOutOfTheGameGetsNothingAndIsNotCountedForAnEqualDeal) {
    SetUpTable(state, 3, MakeCard(3, 12));
    OutGame(1);
    // Four cards for two players in the game: two full passes; counting seat 1 would stop after
    // one.
    field().deck = Pile("6S 7S 8S 9S");

    cards.GiveCardsToAll();

    EXPECT_EQ(Hand(0), "6S 8S");
    EXPECT_EQ(Hand(1), "");
    EXPECT_EQ(Hand(2), "7S 9S");
    EXPECT_TRUE(field().deck.cardslist.empty());
    EXPECT_EQ(CardsText(field().beatoff.cardslist), "QT");  // only the trump SetUpTable put there
}

// The deal is equal when the deck holds at least one card per player in the game: two cards
// suffice for two players but not for three. An empty deck is never enough.
TEST_F(DeckTest, EqualDealCountsOnlyPlayersInTheGame) {
    struct Case {
        const char* deck;
        bool seatOneOut;
        bool equal;
    };
    const Case cases[] = {{"6S 7S", true, true},
                          {"6S 7S", false, false},
                          {"6S 7S 8S", false, true},
                          {"", true, false},
                          {"6S", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.deck) + (c.seatOneOut ? ", seat 1 out" : ""));
        SetUpTable(state, 3, MakeCard(3, 12));
        if (c.seatOneOut) OutGame(1);
        field().deck = Pile(c.deck);
        EXPECT_EQ(cards.CheckEqualCardsInDeck(), c.equal);
    }
}

TEST_F(DeckTest, TooFewCardsForEveryoneGoToTheBeatenOffPile) {
    SetUpTable(state, 3, MakeCard(3, 12));
    field().cardshandlist = {Pile("6H 7H"), Pile("8H 9H"), Pile("JH KH")};
    field().deck = Pile("6S 7S");
    state.gameTurn.playerturnindex = 0;
    world.log().Clear();

    // Three hands lack one card each and the deck holds two. Nobody gets one, even though the
    // first two seats could be served.
    cards.GiveCardsToAll();

    EXPECT_EQ(Hand(0), "6H 7H");
    EXPECT_EQ(Hand(1), "8H 9H");
    EXPECT_EQ(Hand(2), "JH KH");
    EXPECT_TRUE(field().deck.cardslist.empty());
    EXPECT_EQ(CardsText(field().beatoff.cardslist), "QT 6S 7S");
    EXPECT_EQ(CountLines(world.log(), kToBeatoff), 1);
}

TEST_F(DeckTest, RemainderTooSmallAfterAPassGoesToTheBeatenOffPileBeforeTheNextPass) {
    SetUpTable(state, 3, MakeCard(3, 12));
    field().deck = Pile("6S 7S 8S 9S");
    world.log().Clear();

    cards.GiveCardsToAll();

    // Four cards cover the first pass of three. The one left is fewer than the three players, so
    // it is put away before seat 0 can draw again.
    EXPECT_EQ(Hand(0), "6S");
    EXPECT_EQ(Hand(1), "7S");
    EXPECT_EQ(Hand(2), "8S");
    EXPECT_TRUE(field().deck.cardslist.empty());
    EXPECT_EQ(CardsText(field().beatoff.cardslist), "QT 9S");
    EXPECT_EQ(CountLines(world.log(), kToBeatoff), 1);
}

// An empty deck also fails the equal-deal test, but there is nothing to move, so the message must
// not appear.
TEST_F(DeckTest, EmptyDeckDealsNothingAndLogsNothing) {
    SetUpTable(state, 3, MakeCard(3, 12));
    field().cardshandlist[0] = Pile("6H");
    world.log().Clear();

    cards.GiveCardsToAll();

    EXPECT_EQ(Hand(0), "6H");
    EXPECT_EQ(CardsText(field().beatoff.cardslist), "QT");
    EXPECT_TRUE(world.log().Lines().empty());
}

// --- the trump ---------------------------------------------------------------------------------

TEST_F(DeckTest, TrumpIsTheFirstCardFromTheTopThatIsNoAceOrTen) {
    struct Case {
        const char* deck;
        const char* trump;
        const char* deckAfter;
        long skipped;
    };
    const Case cases[] = {
        {"AS 10H KC 6T 7T", "KC", "6T 7T AS 10H KC", 2},
        {"8H AS 10C", "8H", "AS 10C 8H", 0},
        {"10S 9H", "9H", "10S 9H", 1},
        // Only aces and tens: every card is tried once and the last one tried stays.
        {"AS 10H", "10H", "AS 10H", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deck);
        SetUpTable(state, 3, MakeCard(3, 12));
        // SetUpTable lists a trump of its own; it is removed so that the list holds just what
        // SetTrump turns up.
        field().trumplist.cardslist.clear();
        field().deck = Pile(c.deck);
        world.log().Clear();

        // Each card examined goes to the bottom. From AS 10H KC 6T 7T the ace and the ten move
        // down with one log line each, then KC is accepted and follows them, which leaves 6T 7T AS
        // 10H KC.
        cards.SetTrump();

        EXPECT_EQ(CardsText(field().trumplist.cardslist), c.trump);
        EXPECT_EQ(CardsText(field().deck.cardslist), c.deckAfter);
        EXPECT_EQ(CountLines(world.log(), kNextTrump), c.skipped);
    }
}

TEST_F(DeckTest, TrumpIsTheLastCardOfTheLastHandWhenEveryCardWasDealt) {
    state.gameSettings.maxcardsinhand = 3;
    // Every seat in the game.
    SetUpTable(state, 3, MakeCard(3, 12));
    field().trumplist.cardslist.clear();
    field().beatoff.cardslist.clear();
    field().deck = Pile("6S 7S 8S 9S 10S JS QS KS AS");
    cards.GiveCardsToAll();
    cards.SetTrump();
    // Dealt round, the last hand is 8S JS AS. Its last card counts although it is an ace: the rule
    // against aces and tens applies to the deck, not to a dealt card.
    EXPECT_EQ(CardsText(field().trumplist.cardslist), "AS");

    // The last seat out of the game: its hand is empty, so the last hand that holds cards counts.
    SetUpTable(state, 3, MakeCard(3, 12));
    field().trumplist.cardslist.clear();
    field().beatoff.cardslist.clear();
    OutGame(2);
    field().deck = Pile("6H 7H 8H 9H 10H JH");
    cards.GiveCardsToAll();
    cards.SetTrump();
    // The two players in the game get 6H 8H 10H and 7H 9H JH, and seat 1 is the last with cards.
    EXPECT_EQ(CardsText(field().trumplist.cardslist), "JH");
}

TEST_F(DeckTest, GetTrumpIsEntryZeroOrAPlaceholderThatMatchesNoSuit) {
    SetUpTable(state, 2, MakeCard(3, 12));
    field().trumplist = Pile("9H 7S");
    EXPECT_EQ(CardsText({cards.GetTrump()}), "9H");

    field().trumplist.cardslist.clear();
    // A suit of -1 equals none of the suits 0 to 3, so callers may compare suits without asking
    // first whether a trump exists.
    const Card placeholder = cards.GetTrump();
    EXPECT_EQ(placeholder.suit, -1);
    EXPECT_EQ(placeholder.cardindex, -1);
    EXPECT_EQ(placeholder.rank, -1);
    EXPECT_EQ(placeholder.price, 0);
}

TEST_F(DeckTest, EqualWithTrumpComparesByCardIndex) {
    SetUpTable(state, 2, MakeCard(2, 13));
    EXPECT_TRUE(cards.EqualWithTrump(MakeCard(2, 13)));  // an equal copy, not the stored object
    // Same suit, next face: index 36 against 37. The next check has the same face in another suit,
    // index 24.
    EXPECT_FALSE(cards.EqualWithTrump(MakeCard(2, 12)));
    EXPECT_FALSE(cards.EqualWithTrump(MakeCard(1, 13)));
    field().trumplist.cardslist.clear();
    EXPECT_FALSE(cards.EqualWithTrump(MakeCard(2, 13)));
}

TEST_F(DeckTest, GetCardSearchesEveryPlaceButTheTrumpList) {
    SetUpTable(state, 2, MakeCard(3, 12));  // QT lies in the beaten-off pile
    field().deck = Pile("6S");
    field().cardshandlist[1] = Pile("8S");
    field().cardstricklist[0] = Pile("9S");
    // The first line is empty and the card lies in the second, so a search that stopped at the
    // first line would miss it.
    field().fieldlist = {Cards{}, Pile("10S")};
    field().trumplist = Pile("JS");  // only here

    for (const char* text : {"6S", "QT", "8S", "9S", "10S"}) {
        SCOPED_TRACE(text);
        const Card wanted = ParseCards(text)[0];
        const std::optional<Card> found = cards.GetCard(wanted.cardindex);
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->rank, wanted.rank);
        EXPECT_EQ(found->suit, wanted.suit);
        EXPECT_EQ(found->price, wanted.price);
    }
    // This is the card that lies in the trump list alone; that list refers to cards held elsewhere
    // and is not searched.
    EXPECT_FALSE(cards.GetCard(MakeCard(0, 11).cardindex).has_value());
    EXPECT_FALSE(cards.GetCard(99).has_value());
}

TEST_F(DeckTest, CheckTrumpActsOnlyWithTwoOrMoreTrumpCards) {
    struct Case {
        int trumpcount;
        const char* deck;
        const char* trumps;
        const char* trumpsAfter;
    };
    const Case cases[] = {
        {1, "", "7S 8S", "7S 8S"},  // the game's one trump: nothing happens
        {1, "9H", "7S 8S JS", "7S 8S JS"}, {2, "", "7S 8S", "8S"},  // deck empty: keep the last one
        {2, "9H", "7S 8S JS", "9H"},     // fewer deck cards than trumps minus one: turned anew
        {2, "9H QH", "7S 8S", "7S 8S"},  // enough cards: kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.trumpcount) + " / " + c.deck + " / " + c.trumps);
        SetUpTable(state, 2, MakeCard(3, 12));
        state.gameSettings.trumpcount = c.trumpcount;
        field().deck = Pile(c.deck);
        field().trumplist = Pile(c.trumps);

        // In the third row the deck is empty, so of two trumps the last stays. In the fourth, one
        // deck card is fewer than 3 - 1 = 2, so the trump is turned anew and the single card 9H is
        // all that can be listed, although trumpcount asks for two.
        cards.CheckTrump();

        EXPECT_EQ(CardsText(field().trumplist.cardslist), c.trumpsAfter);
    }
}

TEST_F(DeckTest, AddTrumpOnAnEmptyDeckTurnsNothingUp) {
    SetUpTable(state, 2, MakeCard(3, 12));
    field().trumplist.cardslist.clear();
    cards.AddTrump();
    EXPECT_TRUE(field().trumplist.cardslist.empty());
    EXPECT_EQ(cards.GetTrump().suit, -1);
}

}  // namespace
}  // namespace torva::test
