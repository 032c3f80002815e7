// Tests of the playability check: a real mid-deal state and harmless changes of it pass; every kind
// of impossible state is refused for its own reason.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/CoreController.h"
#include "core/StateValidator.h"
#include "tests/support/TestWorld.h"

namespace torva::test {
namespace {

// Plays a real deal to the middle of a trick, damages copies of that state in one way each and
// checks the verdict of StateValidator together with its reason. Changes() is the table of the
// damages; an empty reason in it marks a change that must stay playable. The last test leaves the
// played state behind and checks the count of cards for several deck sizes. A new rule of the
// validator needs a row in the table with a part of its message.
constexpr int kSeats = 3;

class StateValidatorTest : public ::testing::Test {
protected:
    // An assertion that fails here keeps the test body from running, so no test works on a
    // half-played deal.
    void SetUp() override { ASSERT_TRUE(PlayToMidTrick(world.core(), kSeats)); }

    GameState& state() { return world.state(); }
    CardsOnField& field() { return world.state().cardsonfield; }

    TestWorld world{5};
};

TEST_F(StateValidatorTest, ARealMidDealStateIsPlayable) {
    // The state is what it claims to be: cards dealt, a lead on line 0, an answer on line 1.
    ASSERT_EQ(field().fieldlist.size(), 3u);
    // These assertions guard the other tests: the table's limits for lines and cards hold for a
    // state with three field lines and a card laid.
    ASSERT_FALSE(field().fieldlist[0].cardslist.empty());
    ASSERT_EQ(field().trumplist.cardslist.size(), 1u);
    std::string why;
    // A playable state must also leave the reason empty, so a caller can tell the two outcomes
    // apart by either value.
    EXPECT_TRUE(StateValidator::IsPlayable(state(), &why)) << why;
    EXPECT_TRUE(why.empty());
}

// One row of the table. The function changes the state it is given in place, so it must be handed
// a copy.
struct Change {
    const char* name;
    std::function<void(GameState&)> apply;
    // Empty: the changed state is still playable; else a part of the reason given.
    const char* reason;
};

std::vector<Card>& deckOf(GameState& s) {
    return s.cardsonfield.deck.cardslist;
}

// The limits follow from the real state. With three seats, 3 is the first turn seat past the end
// and -1 still means none. With three field lines, throwline 3 is already outside, while coverline
// is refused at 4. Clearing the trump list stays playable, so its entries are not counted among
// the 36 cards in play. A deck size of 32 must be refused for the sixes it does not contain, not
// just for the count.
std::vector<Change> Changes() {
    return {
        {"a card moved to a trick pile",
         [](GameState& s) {
             // The card is copied to the pile before it leaves the deck. Popping first would copy
             // the card below it, losing one card and doubling another.
             s.cardsonfield.cardstricklist[2].cardslist.push_back(deckOf(s).back());
             deckOf(s).pop_back();
         },
         ""},
        {"no trump yet", [](GameState& s) { s.cardsonfield.trumplist.cardslist.clear(); }, ""},
        {"no seat of the turn yet", [](GameState& s) { s.gameTurn.playerturnindex = -1; }, ""},
        {"one seat",
         [](GameState& s) {
             // The four lists are cut together so that they agree with each other. The cards of
             // the removed hands disappear too, but the reason must still name the number of
             // seats.
             s.players.playerslist.resize(1);
             s.cardsonfield.cardshandlist.resize(1);
             s.cardsonfield.cardstricklist.resize(1);
             s.gameTurn.turnPlayers.resize(1);
         },
         "1 seats"},
        {"thirteen seats",
         [](GameState& s) {
             // The added seats have empty hands and piles, so the cards still add up and the
             // number of seats is what is wrong.
             s.players.playerslist.resize(13);
             s.cardsonfield.cardshandlist.resize(13);
             s.cardsonfield.cardstricklist.resize(13);
             s.gameTurn.turnPlayers.resize(13);
         },
         "13 seats"},
        {"a hand missing", [](GameState& s) { s.cardsonfield.cardshandlist.pop_back(); }, "hands"},
        {"a trick pile too many",
         [](GameState& s) { s.cardsonfield.cardstricklist.emplace_back(); }, "trick piles"},
        {"a turn entry missing", [](GameState& s) { s.gameTurn.turnPlayers.pop_back(); },
         "turn entries"},
        {"turn seat past the last", [](GameState& s) { s.gameTurn.playerturnindex = kSeats; },
         "playerturnindex 3"},
        {"turn seat below none", [](GameState& s) { s.gameTurn.playerturnindex = -2; },
         "playerturnindex -2"},
        {"trick seat past the last", [](GameState& s) { s.gameTurn.playertrickindex = 7; },
         "playertrickindex 7"},
        {"throw line past the lines", [](GameState& s) { s.cardsonfield.throwline = 3; },
         "throwline 3"},
        {"throw line negative", [](GameState& s) { s.cardsonfield.throwline = -1; },
         "throwline -1"},
        {"no field lines", [](GameState& s) { s.cardsonfield.fieldlist.clear(); }, "of 0 lines"},
        {"cover line beyond the next one", [](GameState& s) { s.cardsonfield.coverline = 4; },
         "coverline 4"},
        {"cover line negative", [](GameState& s) { s.cardsonfield.coverline = -1; },
         "coverline -1"},
        {"stage unknown", [](GameState& s) { s.gameTurn.gameturnevent = GameTurnEvent{7}; },
         "stage 7"},
        {"stage negative", [](GameState& s) { s.gameTurn.gameturnevent = GameTurnEvent{-1}; },
         "stage -1"},
        {"a card lost", [](GameState& s) { deckOf(s).pop_back(); }, "35 cards in play of 36"},
        {"a card doubled",
         [](GameState& s) {
             // The deck keeps its card, which makes 37 in play. The reason must name the doubled
             // card, not merely a wrong total.
             s.cardsonfield.cardshandlist[0].cardslist.push_back(deckOf(s).front());
         },
         "lies twice"},
        {"a card replaced by a copy of another",
         [](GameState& s) { deckOf(s).back() = deckOf(s).front(); }, "lies twice"},
        {"a five of the 36-card deck", [](GameState& s) { deckOf(s).back().cardindex = 3; },
         "card 3 in the deck"},
        {"card index past the last suit",
         [](GameState& s) {
             // Indexes of a full deck run from 0 to 51, so 52 is the first one outside. It goes
             // into the beaten-off pile to show that this pile is checked too.
             s.cardsonfield.beatoff.cardslist.push_back(Card{52, 0, 4, 0});
         },
         "card 52"},
        {"card index negative",
         [](GameState& s) { s.cardsonfield.fieldlist[0].cardslist.front().cardindex = -1; },
         "card -1"},
        {"an odd deck size", [](GameState& s) { s.gameSettings.maxcardsindeck = 35; },
         "a deck of 35"},
        {"no deck size", [](GameState& s) { s.gameSettings.maxcardsindeck = 0; }, "a deck of 0"},
        {"a deck larger than the cards in play",
         [](GameState& s) { s.gameSettings.maxcardsindeck = 52; }, "36 cards in play of 52"},
        {"a deck without the sixes in play",
         [](GameState& s) { s.gameSettings.maxcardsindeck = 32; }, "is no card of the deck"},
        {"a trump that is not in play",
         [](GameState& s) {
             // The false trump is added behind the real one, so a check of the first entry alone
             // would miss it.
             s.cardsonfield.trumplist.cardslist.push_back(Card{0, 2, 0, 0});
         },
         "trump card 0"},
    };
}

TEST_F(StateValidatorTest, ChangesAreAcceptedOrRefusedForTheirReason) {
    // The untouched state is kept as a copy and every row starts from it, so the damages do not
    // add up from one row to the next.
    const GameState real = state();
    for (const Change& change : Changes()) {
        SCOPED_TRACE(change.name);
        GameState changed = real;
        change.apply(changed);
        std::string why;
        const bool playable = StateValidator::IsPlayable(changed, &why);
        if (std::string(change.reason).empty()) {
            EXPECT_TRUE(playable) << why;
        } else {
            EXPECT_FALSE(playable);
            // A part of the message is enough, so its wording may change around the numbers and
            // words given in the table.
            EXPECT_NE(why.find(change.reason), std::string::npos) << why;
        }
    }
}

TEST_F(StateValidatorTest, EveryDeckSizeTheDealBuildsIsConserved) {
    for (int cards : {4, 24, 36, 52}) {
        SCOPED_TRACE(cards);
        // The size has to be set before PrepareDeck, which builds the deck from the state.
        state().gameSettings.maxcardsindeck = cards;
        // On the first pass the field still holds the 36 cards of the played deal. The count below
        // can match only if these are gone.
        world.core().cardsController.PrepareDeck();
        std::string why;
        EXPECT_TRUE(StateValidator::CardsConserved(field(), cards, &why)) << why;
        // A neighbouring size must be refused for the same cards: 36 is checked against 40. For 52
        // the test goes down to 48, because 56 would be more than a full deck.
        EXPECT_FALSE(StateValidator::CardsConserved(field(), cards == 52 ? 48 : cards + 4, &why));
    }
}

}  // namespace
}  // namespace torva::test
