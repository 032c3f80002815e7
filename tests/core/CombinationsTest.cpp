// Combinations: which hands are combinations in each variant, the order in which they are tried,
// the cards that form them, their log lines, and the choice among several of the same kind.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/CoreController.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "tests/support/TestWorld.h"

namespace torva::test {
namespace {

// Lays chosen hands on a table, asks the core's logic for the winning combination and compares
// kind, seat, cards and log line with values worked out by hand. SetUpHands rebuilds the table
// inside the one world that the fixture owns, so a test that reads the log clears it first and a
// test that predicts a toss seeds the generator first. The early tests settle which hands count
// and which kind is tried before which. The later ones give several seats the same kind, so the
// position-by-position comparison of ranks decides, and a second Random with the same seed
// foretells the toss.
constexpr int kTorva = 0;
constexpr int kKrevel = 1;

// Trump suit T; the turned-up card (the eight of T unless told) lies in the beaten-off pile.
void SetUpHands(GameState& state, int variant, int handSize, const std::vector<std::string>& hands,
                int trumpFace = 8) {
    // This call must come first: it makes the seats and their empty hands, and the loop below
    // indexes cardshandlist without a bounds check.
    SetUpTable(state, static_cast<int>(hands.size()), MakeCard(3, trumpFace));
    state.gameSettings.indexgamename = static_cast<GameName>(variant);
    // The hand size is set on its own and not taken from the hands. The two Torva rows with four
    // cards depend on that: their hands are full, so the variant alone turns the combination down.
    state.gameSettings.maxcardsinhand = handSize;
    for (size_t seat = 0; seat < hands.size(); ++seat) {
        state.cardsonfield.cardshandlist[seat].cardslist = ParseCards(hands[seat]);
    }
}

// Turns the hands into text in seat order, so two snapshots differ as soon as a card is moved,
// lost or merely reordered.
std::vector<std::string> HandsText(const GameState& state) {
    std::vector<std::string> hands;
    for (const Cards& hand : state.cardsonfield.cardshandlist)
        hands.push_back(CardsText(hand.cardslist));
    return hands;
}

class CombinationsTest : public ::testing::Test {
protected:
    // The world is declared first because members are initialised in declaration order and the two
    // references below are taken from it.
    TestWorld world{5};
    CoreController& core = world.core();
    GameState& state = world.state();
};

// One row of the table test. When combo is 0 the seat, cards and log fields are not read.
struct ComboCase {
    const char* name;
    int variant;
    int handSize;
    std::vector<std::string> hands;
    int combo;  // 0: none
    int seat;
    // The expected order matters: the face-value kinds put the trump card first (6H 6S 6T gives 6T
    // 6H 6S), while the other kinds keep the order of the hand.
    const char* cards;
    const char* log;
};

// The kind is the outer loop of the search and the seat the inner one. With 6S 9S KS at seat 0 and
// 6T 9T KT at seat 1, the one-suit hand comes first by seat, yet seat 1 wins because three trumps
// are tried before one suit.
TEST_F(CombinationsTest, EveryCombinationInTheOrderTheyAreTried) {
    const std::vector<ComboCase> cases = {
        // One hand each.
        {"Torva: three trumps", kTorva, 3, {"6S 7H 9C", "KT 6T 9T"}, 1, 1, "KT 6T 9T", "1 Торва"},
        {"Torva: trump ace and two aces", kTorva, 3, {"AS AT AH"}, 2, 0, "AT AS AH", "0 Москва"},
        {"Torva: three aces, no trump ace", kTorva, 3, {"AS AC AH"}, 0, 0, "", ""},
        {"Torva: trump six and two sixes",
         kTorva,
         3,
         {"6H 6S 6T"},
         3,
         0,
         "6T 6H 6S",
         "0 малая Москва"},
        {"Torva: one suit", kTorva, 3, {"9S KS 6S"}, 4, 0, "9S KS 6S", "0 Молодка"},
        {"Torva: hand below two cards", kTorva, 1, {"AT"}, 0, 0, "", ""},
        {"Krevel: four tens",
         kKrevel,
         4,
         {"10S 10T 10H 10C"},
         5,
         0,
         "10T 10S 10H 10C",
         "0 4 конца"},
        {"Krevel: four aces", kKrevel, 4, {"AS AH AT AC"}, 5, 0, "AT AS AH AC", "0 4 конца"},
        {"Krevel: three aces and a ten",
         kKrevel,
         4,
         {"AS 10C AH AC"},
         7,
         0,
         "AS 10C AH AC",
         "0 4 лба"},
        {"Krevel: two aces, ten, king", kKrevel, 4, {"AS AH 10C KS"}, 0, 0, "", ""},
        {"Krevel: a trump adds nothing to the forehead",
         kKrevel,
         4,
         {"AS AH 10C 10T"},
         0,
         0,
         "",
         ""},
        {"Krevel: four hearts", kKrevel, 4, {"6H 9H QH AH"}, 4, 0, "6H 9H QH AH", "0 Молодка"},
        {"Krevel: four trumps", kKrevel, 4, {"6T 7T 9T AT"}, 1, 0, "6T 7T 9T AT", "0 Торва"},
        {"Krevel: four sixes", kKrevel, 4, {"6C 6T 6S 6H"}, 3, 0, "6T 6C 6S 6H", "0 малая Москва"},
        {"Torva knows no four ends", kTorva, 4, {"10S 10T 10H 10C"}, 0, 0, "", ""},
        {"Torva knows no forehead", kTorva, 4, {"AS 10C AH AC"}, 0, 0, "", ""},
        // The kinds are tried one after the other over all players, whatever the seat.
        {"torva before an earlier molodka",
         kTorva,
         3,
         {"6S 9S KS", "6T 9T KT"},
         1,
         1,
         "6T 9T KT",
         "1 Торва"},
        {"moskva before an earlier small moskva",
         kTorva,
         3,
         {"6S 6T 6H", "AS AT AH"},
         2,
         1,
         "AT AS AH",
         "1 Москва"},
        {"small moskva before an earlier molodka",
         kTorva,
         3,
         {"7C 9C JC", "6H 6T 6S"},
         3,
         1,
         "6T 6H 6S",
         "1 малая Москва"},
        {"aces before earlier tens",
         kKrevel,
         4,
         {"10T 10S 10H 10C", "AS AT AH AC"},
         5,
         1,
         "AT AS AH AC",
         "1 4 конца"},
        {"forehead before an earlier molodka",
         kKrevel,
         4,
         {"6H 9H QH KH", "AS AC 10S 10C"},
         7,
         1,
         "AS AC 10S 10C",
         "1 4 лба"},
        {"torva before earlier four ends",
         kKrevel,
         4,
         {"10T 10S 10H 10C", "6T 7T 9T AT"},
         1,
         1,
         "6T 7T 9T AT",
         "1 Торва"},
        {"no combination anywhere", kKrevel, 4, {"6S 7H 9C AT", "KS QH 10C 6T"}, 0, 0, "", ""},
    };
    for (const ComboCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUpHands(state, c.variant, c.handSize, c.hands);
        const std::vector<std::string> before = HandsText(state);
        // Cleared for each row, because the checks below count exactly one line for a find and
        // none otherwise.
        world.log().Clear();

        const std::optional<ComboPlayerCards> found = core.logic.PlayerWithCombo();

        EXPECT_EQ(HandsText(state), before);  // examining the hands changes none of them
        if (c.combo == 0) {
            EXPECT_FALSE(found.has_value());
            EXPECT_TRUE(world.log().Lines().empty());
            continue;
        }
        // ASSERT leaves the test here, since the lines below dereference the result.
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(ToInt(found->comboname), c.combo);
        // Compares addresses: the result must point at the player in the live list, not at a copy.
        EXPECT_EQ(found->player, &state.players.playerslist[static_cast<size_t>(c.seat)]);
        EXPECT_EQ(CardsText(found->combocardslist), c.cards);
        ASSERT_EQ(world.log().Lines().size(), 1u);
        EXPECT_EQ(world.log().Lines().front(), c.log);
    }
}

// Calls isMoskva directly. For 6H KS 6T 9C 6C with face 6 and need 3 the trump 6T is taken first,
// then 6H and 6C in hand order. The table is set to three cards a hand, yet need 4 still returns
// four aces, so the argument alone sets the count.
TEST_F(CombinationsTest, FaceValueTestTakesTheTrumpCardFirstAndIgnoresTheHandSize) {
    struct Case {
        const char* hand;
        int face;
        int need;
        std::optional<std::string> found;
    };
    const Case cases[] = {
        {"AS AT AH AC", 14, 3, "AT AS AH"},  // enough after three, the fourth is not taken
        {"AS AT AH AC", 14, 4, "AT AS AH AC"}, {"AS AT AH AC", 14, 5, std::nullopt},
        {"AS AH AC", 14, 2, std::nullopt},  // no trump ace: fails at once
        {"6H KS 6T 9C 6C", 6, 3, "6T 6H 6C"},
    };
    SetUpHands(state, kTorva, 3, {""});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.hand) + " face " + std::to_string(c.face));
        Cards hand;
        hand.cardslist = ParseCards(c.hand);
        const std::optional<Cards> result = core.logic.isMoskva(hand, c.face, c.need);
        // Once both sides agree on having a value, a set result also means that c.found is set, so
        // dereferencing it below is valid.
        ASSERT_EQ(result.has_value(), c.found.has_value());
        if (result) {
            EXPECT_EQ(CardsText(result->cardslist), *c.found);
        }
    }
}

// --- choosing among several of one kind ---------------------------------------------------------

TEST_F(CombinationsTest, ChallengerWinsAtTheFirstPositionWhereItIsHigher) {
    // Sorted ranks 6, 7, 25 against 8, 9, 13: the second seat wins in either order, at the first
    // position (8 > 6) or at the third (25 > 13), even after lower cards.
    const std::string low = "AT 6T 7T";
    const std::string high = "JT 9T 8T";
    // Both orders are needed because the comparison is no ranking. As challenger, low loses at 6
    // against 8 and at 7 against 9, goes on, and still wins with 25 against 13.
    const std::vector<std::string> orders[] = {{low, high}, {high, low}};
    for (const auto& hands : orders) {
        SCOPED_TRACE(hands[0] + " against " + hands[1]);
        // The turned-up card is the queen here, because the default eight of T is already in one
        // of the hands.
        SetUpHands(state, kTorva, 3, hands, 12);
        world.log().Clear();
        const std::optional<ComboPlayerCards> found = core.logic.PlayerWithCombo();
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->comboname, GameHistoryEnyEvent::torva);
        EXPECT_EQ(found->player, &state.players.playerslist[1]);
        EXPECT_EQ(CardsText(found->combocardslist), hands[1]);  // the hand as it lies, not sorted
        ASSERT_EQ(world.log().Lines().size(), 1u);
        EXPECT_EQ(world.log().Lines().front(), "1 Торва");
    }
}

// Both hands sort to 6, 7, 9, so no position decides. A draw of 0 from [0, 2) gives the win to the
// challenger at seat 1, and a draw of 1 leaves it with seat 0.
TEST_F(CombinationsTest, FullTieIsACoinTossDrawnOncePerChoice) {
    int secondWins = 0;
    int firstWins = 0;
    // Forty seeds are enough for both results to turn up, which the last two checks demand.
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        SetUpHands(state, kTorva, 3, {"6S 7S 9S", "9H 6H 7H"});
        // Seeded after the table is laid, so the toss is the first draw from this seed, just as it
        // is in the replay.
        world.random().Seed(seed);
        Random replay(seed);
        const int expected = replay.Range(0, 2) == 0 ? 1 : 0;

        const std::optional<ComboPlayerCards> found = core.logic.PlayerWithCombo();

        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->comboname, GameHistoryEnyEvent::molodka);
        const int winner = found->player->dataplayer.playerindex;
        EXPECT_EQ(winner, expected);
        (winner == 1 ? secondWins : firstWins) += 1;
    }
    EXPECT_GT(secondWins, 0);
    EXPECT_GT(firstWins, 0);
}

TEST_F(CombinationsTest, TieCounterRunsOverTheWholeChoice) {
    // The first challenger ties at every position and the toss happens; the counter then lies past
    // the card count, so the second challenger's full tie tosses nothing and it never wins.
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        // All three hands sort to 6, 7, 9. A counter that started again for each challenger would
        // let seat 2 win on some seeds, and the expected index, which is 0 or 1, would then fail.
        SCOPED_TRACE("seed " + std::to_string(seed));
        SetUpHands(state, kTorva, 3, {"6S 7S 9S", "6H 7H 9H", "6C 7C 9C"});
        world.random().Seed(seed);
        Random replay(seed);
        const int expected = replay.Range(0, 2) == 0 ? 1 : 0;

        const std::optional<ComboPlayerCards> found = core.logic.PlayerWithCombo();

        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->player->dataplayer.playerindex, expected);
    }
}

TEST_F(CombinationsTest, LowerCardsBeforeAHigherOneDoNotKeepTheBest) {
    // The challenger is lower at the first two positions and higher at the last: it wins.
    SetUpHands(state, kKrevel, 4, {"7H 8H 9H KH", "6S 7S 8S AS"});
    // The sorted ranks are 7, 8, 9, 17 against 6, 7, 8, 25. Being lower does not end the
    // comparison, so it reaches the ace, and 25 beats 17.
    const std::optional<ComboPlayerCards> found = core.logic.PlayerWithCombo();
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->comboname, GameHistoryEnyEvent::molodka);
    EXPECT_EQ(found->player, &state.players.playerslist[1]);
}

}  // namespace
}  // namespace torva::test
