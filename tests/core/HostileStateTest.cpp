// Saved and received game states are untrusted: every rules operation must stay in bounds on a
// state that holds anything. Each hostile state of the table runs through every public operation;
// the sanitizer build turns any out-of-range read or signed overflow into a failure.
#include <algorithm>
#include <climits>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/CoreController.h"
#include "core/StateValidator.h"
#include "engine/Json.h"
#include "tests/support/TestWorld.h"

namespace torva::test {
namespace {

// Builds game states with broken indexes, counts, cards, scores and dates and runs the rules
// operations on them. Cases names each state and holds a builder for it; the parameterised test
// builds one state, gives it to a Probe and passes the Probe through seven groups of operations.
// The Probe restores its world's state from the original before each call, then checks that lists
// stay bounded and, where asked, that no card was lost or doubled. The groups add what each
// operation promises, such as a null pointer for a seat outside the list. The HostileOutcomeTest
// tests then fix exact results for chosen states.
constexpr const char* kDate = "2026/12/23 09:00:00";

// A sound Torva deal in the middle of a trick: seat 0 led 9S KS, seat 1 is to cover them.
GameState SoundDeal() {
    GameState state;
    // Makes three seats with their hands, trick piles and turn entries, which the code below
    // indexes without a check.
    SetUpTable(state, 3, MakeCard(3, 9));
    CardsOnField& field = state.cardsonfield;
    field.deck = Pile("7S 8H JC QT 10C");
    field.cardshandlist = {Pile("6S 10H"), Pile("AS 7H 6T"), Pile("8S JH KC")};
    field.cardstricklist[2] = Pile("10S QS");
    field.fieldlist = {Pile("9S KS"), Cards{}};
    field.throwline = 0;
    field.coverline = 1;
    // Seat 0 has led and is done; seats 1 and 2 have isturn set, which marks them as still to
    // move. LookNextPlayerInGame is tested against exactly this.
    for (size_t seat = 0; seat < 3; ++seat) {
        TurnPlayers& entry = state.gameTurn.turnPlayers[seat];
        entry.turntype = seat == 0 ? PlayerTurnType::Throw : PlayerTurnType::Cover;
        entry.turnevent = PlayerTurnEvent::Turn;
        entry.isturn = seat != 0;
        Player& player = state.players.playerslist[seat];
        player.datagamescore.date = kDate;
        player.datagamescore.resultat = ScoreResultat::ingame;
        // Each player has one standings entry, so the cases that change datalist.front() have
        // something to change.
        player.datatopscore.datalist = {Data{0, 0, 5, 1, 0, 0, 0, kDate}};
    }
    state.players.playerslist[2].dataplayer.playertype = PlayerType::CPU;
    state.players.playerslist[2].datagamescore.subscore = 13;
    // The seat to move and the seat holding the trick differ on purpose, so mixing up the two
    // indexes gives a different seat.
    state.gameTurn.playerturnindex = 1;
    state.gameTurn.playertrickindex = 0;
    state.gameTurn.gameturnindex = 5;
    state.gameTurn.rubber = 1;
    return state;
}

// --- the table of hostile states ---------------------------------------------------------------

using Builder = std::function<std::optional<GameState>()>;

// The builder is stored and not the state, so a state is made when its test runs and a text that
// does not read fails that test alone.
struct HostileCase {
    std::string name;
    Builder make;
};

// GoogleTest finds this function through the namespace of the type and uses it to print the
// parameter; without it a failure would show raw bytes.
void PrintTo(const HostileCase& hostile, std::ostream* out) {
    *out << hostile.name;
}

// The sound deal with a JSON merge patch applied, read back as a received text would be.
Builder Patch(std::string patch) {
    // The patch is captured by value because the builder outlives the argument.
    return [patch] {
        json::Value value = json::ToValue(SoundDeal());
        // A merge patch joins objects member by member but replaces arrays whole. A patch that
        // gives fieldlist one line therefore removes both lines of the sound deal, while members
        // it does not name keep their values.
        value.merge_patch(json::Value::parse(patch));
        // Going through text and back makes the state pass the same reader as a stored one, so a
        // value the reader refuses gives an empty optional.
        return json::Read<GameState>(value.dump());
    };
}

// A whole state written as JSON text.
Builder Whole(std::string text) {
    // Members may be left out: the EmptyState row depends on an empty object still reading as a
    // state.
    return [text] { return json::Read<GameState>(text); };
}

// The sound deal changed by one mutation.
Builder Mutate(std::function<void(GameState&)> mutation) {
    // Works on the structure directly and so bypasses the JSON reader; the mutation gets a new
    // sound deal on each call.
    return [mutation] {
        GameState state = SoundDeal();
        mutation(state);
        return std::optional<GameState>(std::move(state));
    };
}

// No bounds check: callers use seats 0 to 2 of a state that still has its three hands.
void AddToHand(GameState& state, size_t seat, const Card& card) {
    state.cardsonfield.cardshandlist[seat].cardslist.push_back(card);
}

// The table is built anew on each call. The names become test names, so they must be unique and
// hold letters, digits or underscores only.
std::vector<HostileCase> Cases() {
    return {
        {"SoundDeal", Mutate([](GameState&) {})},
        {"EmptyState", Whole("{}")},
        {"PlayersWithoutPilesOrTurns",
         Whole(R"({"players":{"playerslist":[{},{},{}]},"gameTurn":{"playerturnindex":9}})")},
        {"EverythingAtOnce", Whole(R"({
            "players":{"playerslist":[{"dataplayer":{"playerindex":-4},
                "datagamescore":{"score":2147483647,"subscore":-2147483648,"date":"junk"},
                "datatopscore":{"datalist":[]}},{"dataplayer":{"playerindex":2147483647}}]},
            "cardsonfield":{"throwline":7,"coverline":-3,
                "deck":{"cardslist":[{"cardindex":999,"rank":2147483647,"suit":7,"price":-5}]},
                "fieldlist":[{"cardslist":[{"cardindex":-1,"rank":-2147483648,"suit":-1,"price":2147483647}]}],
                "cardshandlist":[{"cardslist":[{"cardindex":999,"rank":2147483647,"suit":7,"price":-5},
                    {"cardindex":999,"rank":5,"suit":0,"price":0}]}],
                "trumplist":{"cardslist":[{"cardindex":5,"rank":-7,"suit":2147483647,"price":0}]}},
            "gameSettings":{"indexmaxplayers":2000000000,"maxcardsinhand":1000000,
                "maxcardsdistribution":2147483647,"trumpcount":1000000000,"maxcardsindeck":1000,
                "indexpenaltyscore":9,"indexrubber":-1,"indexgamename":1,"indexgametype":2},
            "gameTurn":{"playerturnindex":-2147483648,"playertrickindex":2147483647,
                "rubber":2147483647,"gameturnindex":2147483647,
                "turnPlayers":[{"turntype":1,"isturn":true},{"turntype":0},{"turntype":0},
                    {"turntype":0},{"turntype":1}]}})")},
        {"ThrowlineSeven",
         Patch(R"({"cardsonfield":{"throwline":7,"fieldlist":[{"cardslist":[]}]}})")},
        {"CoverlineNegative", Patch(R"({"cardsonfield":{"coverline":-3}})")},
        {"LineIndexesAtLimits",
         Patch(R"({"cardsonfield":{"throwline":2147483647,"coverline":-2147483648}})")},
        {"NoFieldLines", Patch(R"({"cardsonfield":{"fieldlist":[]}})")},
        {"TurnSeatNine", Patch(R"({"gameTurn":{"playerturnindex":9}})")},
        {"TurnSeatAtLimits",
         Patch(R"({"gameTurn":{"playerturnindex":2147483647,"playertrickindex":-2147483648}})")},
        {"TrickSeatNegative", Patch(R"({"gameTurn":{"playertrickindex":-5}})")},
        {"TrickSeatMax", Patch(R"({"gameTurn":{"playertrickindex":2147483647}})")},
        {"FewerHandsThanPlayers",
         Mutate([](GameState& s) { s.cardsonfield.cardshandlist.resize(1); })},
        {"NoTrickPiles", Patch(R"({"cardsonfield":{"cardstricklist":[]}})")},
        {"MoreHandsThanPlayers", Mutate([](GameState& s) {
             // The four added hands hold one 9H each, so this state has cards in seats without a
             // player and also the same card several times.
             s.cardsonfield.cardshandlist.resize(7, Pile("9H"));
             s.cardsonfield.cardstricklist.resize(7);
             s.gameTurn.turnPlayers.resize(7);
         })},
        {"NoPlayersButPiles", Patch(R"({"players":{"playerslist":[]}})")},
        {"NoTurnEntries", Patch(R"({"gameTurn":{"turnPlayers":[]}})")},
        {"TurnTypesUnknown", Mutate([](GameState& s) {
             // The value is neither Throw nor Cover, so code that picks a branch by turn type
             // meets an entry that fits neither.
             for (TurnPlayers& entry : s.gameTurn.turnPlayers) entry.turntype = PlayerTurnType{7};
         })},
        {"CardOfNoSuit", Mutate([](GameState& s) {
             // The fields are cardindex, rank, suit and price. A suit of 7 would lead past the end
             // of any array with four entries.
             AddToHand(s, 1, Card{999, 9, 7, 0});
         })},
        {"CardOfNegativeSuit", Mutate([](GameState& s) {
             // This card joins the lead, where the suit to follow comes from. Its index and suit
             // of -1 are also those of the placeholder that GetTrump returns when there is no
             // trump.
             s.cardsonfield.fieldlist[0].cardslist.push_back(Card{-1, 9, -1, 0});
         })},
        {"CardRankMax", Mutate([](GameState& s) {
             // Both cards are of suit 3 like the trump, so they are compared by rank. Subtracting
             // INT_MIN from INT_MAX would overflow, so an order must be found by comparing.
             AddToHand(s, 0, Card{46, INT_MAX, 3, -5});
             AddToHand(s, 1, Card{47, INT_MIN, 3, INT_MAX});
         })},
        {"CardPricesExtreme", Mutate([](GameState& s) {
             s.cardsonfield.cardstricklist[0] = Pile("AT");
             // The pile now holds INT_MAX twice and -9. A plain int sum would overflow at the
             // second card, before the negative price could bring it back.
             s.cardsonfield.cardstricklist[0].cardslist.front().price = INT_MAX;
             s.cardsonfield.cardstricklist[0].cardslist.push_back(Card{48, 3, 0, INT_MAX});
             s.cardsonfield.cardstricklist[0].cardslist.push_back(Card{49, 3, 0, -9});
             // Makes the owner of this pile the seat that holds the trick.
             s.gameTurn.playertrickindex = 0;
         })},
        {"DuplicateCards", Mutate([](GameState& s) {
             AddToHand(s, 1, MakeCard(0, 9));  // 9S also lies on the lead
             AddToHand(s, 2, MakeCard(0, 8));  // twice in one hand
             s.cardsonfield.deck.cardslist.push_back(MakeCard(1, 10));
         })},
        {"EmptyDeckWithTrumps", Mutate([](GameState& s) {
             s.cardsonfield.deck.cardslist.clear();
             // Three trumps are listed and no deck card is left to turn up in their place.
             s.cardsonfield.trumplist = Pile("9T 7T 6T");
         })},
        {"TrumpsOfNoCard", Patch(R"({"cardsonfield":{"trumplist":{"cardslist":[
             {"cardindex":999,"rank":25,"suit":-1,"price":11}]}}})")},
        {"SeatIndexesWrong", Mutate([](GameState& s) {
             // The seat number no longer equals the place in the list: entry 1 claims seat 2 and
             // entry 2 claims none. Whatever reaches a hand through playerindex gets another
             // seat's hand or no hand at all.
             s.players.playerslist[1].dataplayer.playerindex = 2;
             s.players.playerslist[2].dataplayer.playerindex = -1;
         })},
        {"SeatIndexesAtLimits", Mutate([](GameState& s) {
             // At these limits even a step to the neighbouring seat, plus or minus one, would
             // overflow.
             s.players.playerslist[0].dataplayer.playerindex = INT_MAX;
             s.players.playerslist[1].dataplayer.playerindex = INT_MIN;
         })},
        {"ManySeatsAsked", Patch(R"({"gameSettings":{"indexmaxplayers":2000000000}})")},
        {"NegativeSeatsAsked", Patch(R"({"gameSettings":{"indexmaxplayers":-7}})")},
        {"SeatsAskedAtLimits", Patch(R"({"gameSettings":{"indexmaxplayers":2147483647}})")},
        {"HandLimitNegative", Patch(R"({"gameSettings":{"maxcardsinhand":-1}})")},
        {"HandLimitHuge", Patch(R"({"gameSettings":{"maxcardsinhand":1000000}})")},
        {"NoDistribution", Patch(R"({"gameSettings":{"maxcardsdistribution":0}})")},
        {"DistributionAtLimits",
         Patch(
             R"({"gameSettings":{"maxcardsdistribution":2147483647,"maxcardsinhand":2147483647}})")},
        {"TrumpCountHuge", Patch(R"({"gameSettings":{"trumpcount":1000000000}})")},
        {"DeckSizeZero", Patch(R"({"gameSettings":{"maxcardsindeck":0}})")},
        {"DeckSizeOdd", Patch(R"({"gameSettings":{"maxcardsindeck":53}})")},
        {"DeckSizeHuge", Patch(R"({"gameSettings":{"maxcardsindeck":1000}})")},
        {"DeckSizeMin", Patch(R"({"gameSettings":{"maxcardsindeck":-2147483648}})")},
        {"TableIndexesOutside",
         Patch(R"({"gameSettings":{"indexpenaltyscore":9,"indexrubber":-1,"indextimerstarted":99,
             "indexlevelbot":-3,"indexgamename":2147483647}})")},
        {"KrevelScoresMax", Mutate([](GameState& s) {
             // ScoresAtTheLimitStayThere looks this case up by name and relies on its values, so a
             // change here has to be matched there.
             s.gameSettings.indexgamename = GameName::Krevel;
             s.gameSettings.maxcardsinhand = 4;
             s.cardsonfield.deck.cardslist.clear();
             s.cardsonfield.cardshandlist[0].cardslist.clear();
             for (Player& player : s.players.playerslist) {
                 // One more point on INT_MAX would be signed overflow, so additions have to stop
                 // at the limit.
                 player.datagamescore.score = INT_MAX;
                 player.datagamescore.subscore = INT_MIN;
                 player.datatopscore.datalist.front().exp = INT_MAX;
                 player.datatopscore.datalist.front().win = INT_MAX;
             }
             s.gameTurn.rubber = INT_MAX;
         })},
        {"TorvaScoresAtLimits", Mutate([](GameState& s) {
             // With a limit of INT_MIN each score is at or above it, and the difference between
             // the first two scores does not fit in an int.
             s.gameSettings.maxscore = INT_MIN;
             s.players.playerslist[0].datagamescore.score = INT_MAX;
             s.players.playerslist[1].datagamescore.score = INT_MIN;
             s.players.playerslist[2].datatopscore.datalist.front().exp = INT_MIN;
             s.gameTurn.rubber = INT_MIN;
         })},
        {"NoStandings", Mutate([](GameState& s) {
             // With no entry left, front() on these lists would be undefined, so each use of a
             // standing has to ask first or add one.
             for (Player& player : s.players.playerslist) player.datatopscore.datalist.clear();
         })},
        {"DatesUnreadable", Mutate([](GameState& s) {
             for (Player& player : s.players.playerslist) {
                 // This text has the right shape but no such month or day, whereas the one below
                 // is a real calendar date at the far end of four-digit years. Parsing fails on
                 // different grounds from date arithmetic.
                 player.datagamescore.date = "9999/99/99 99:99:99";
                 player.datatopscore.datalist.front().date = "9999/12/31 23:59:59";
             }
             s.players.playerslist[0].datagamescore.date = "8037/12/23 05:13:34";  // past the clock
             s.players.playerslist[1].datatopscore.datalist.front().date = "";
         })},
        {"EveryoneOut", Mutate([](GameState& s) {
             // No seat is in the game, so a search that goes round the table for the next player
             // finds nobody and still has to end.
             for (Player& player : s.players.playerslist) {
                 player.datagamescore.resultat = ScoreResultat::outgame;
             }
         })},
        {"EveryoneLeft", Mutate([](GameState& s) {
             for (Player& player : s.players.playerslist)
                 player.netdatalogin.status = PlayerNetStatus::leftgame;
         })},
        {"NetGameWithStrangeLocalSeat",
         Patch(R"({"gameSettings":{"indexgametype":2147483647,"indexlanguage":-2147483648}})")},
    };
}

// --- what must hold after every operation ----------------------------------------------------

// The identities of every card the field holds, trumps aside (they refer to cards held elsewhere).
std::vector<int> CardIdentities(const CardsOnField& field) {
    // The list is sorted and keeps doubles, so comparing two of them ignores where a card lies but
    // shows one that vanished or appeared twice.
    std::vector<int> identities;
    auto add = [&](const Cards& cards) {
        for (const Card& card : cards.cardslist) identities.push_back(card.cardindex);
    };
    add(field.deck);
    add(field.beatoff);
    for (const auto* lists : {&field.cardshandlist, &field.cardstricklist, &field.fieldlist}) {
        for (const Cards& cards : *lists) add(cards);
    }
    std::sort(identities.begin(), identities.end());
    return identities;
}

bool HoldsCard(const std::vector<Card>& list, const Card& card) {
    return std::any_of(list.begin(), list.end(), [&](const Card& c) { return c.SameCard(card); });
}

// An empty part passes. Copies are not counted: a card listed twice in part needs to be in whole
// just once.
bool AllHeld(const std::vector<Card>& part, const std::vector<Card>& whole) {
    return std::all_of(part.begin(), part.end(),
                       [&](const Card& c) { return HoldsCard(whole, c); });
}

// Compares addresses, so a copy of a seated player does not count as seated, and neither does a
// null pointer.
bool Seated(const Players& players, const Player* player) {
    for (const Player& seat : players.playerslist) {
        if (&seat == player) return true;
    }
    return false;
}

// Returns a copy, so a test can keep the hand as it was before an operation changes it. A player
// whose seat has no hand gives an empty list.
std::vector<Card> HandOf(GameState& state, const Player& player) {
    const Cards* hand = state.cardsonfield.Hand(player.dataplayer.playerindex);
    return hand == nullptr ? std::vector<Card>{} : hand->cardslist;
}

// Makes a player who is not in the list of the state. The seat number may still match a real hand,
// or lie far outside.
Player Stranger(int seat, PlayerNetStatus status = PlayerNetStatus::ingame) {
    Player player;
    player.dataplayer.playerindex = seat;
    player.dataplayer.playertype = PlayerType::CPU;
    player.dataplayer.playername = "stranger";
    player.netdatalogin.status = status;
    return player;
}

// Runs operations on fresh copies of one hostile state and checks what must hold after each.
class Probe {
public:
    explicit Probe(GameState hostile) : original_(std::move(hostile)) {
        // Reads original_, not the parameter, which has been moved from by now. The list thus
        // holds the cards of the state itself and, after them, cards that no deck contains.
        for (const Card& card : AllCards(original_)) cards_.push_back(card);
        for (const Card& card : kStrangeCards) cards_.push_back(card);
    }

    const GameState& original() const { return original_; }
    const std::vector<Card>& cards() const { return cards_; }
    // Indexes around the ends of the lists and at the limits. LLONG_MAX would become -1 if it were
    // cut to an int, so loops over calls that take an int skip it.
    static constexpr long long kLines[] = {-1, 0, 1, 2, 7, INT_MAX, INT_MIN, LLONG_MAX};

    // One call on a fresh copy; `keepsCards` when the operation only moves cards on the field.
    void Run(bool keepsCards, const std::function<void(CoreController&)>& call) {
        // The state alone is renewed. Whatever else the world and its core hold carries over from
        // call to call, so an operation must not count on a new core. Assigning in place also
        // keeps the core's reference to the state valid.
        world_.state() = original_;
        call(world_.core());
        CheckBounded();
        // The trump list is left out of this comparison, so operations that turn up or drop trumps
        // can still be run with keepsCards set.
        if (keepsCards) {
            EXPECT_EQ(CardIdentities(world_.state().cardsonfield),
                      CardIdentities(original_.cardsonfield))
                << "a card was lost or doubled";
        }
    }

    // One call per seated player (a reference into the live list) and per player who sits nowhere.
    void ForEachActor(bool keepsCards, const std::function<void(CoreController&, Player&)>& call) {
        // The bound comes from the original, because the live list may have changed during the
        // last call. Run restores it before the callback indexes it.
        for (size_t seat = 0; seat < original_.players.playerslist.size(); ++seat) {
            // The player is looked up inside the callback, after the copy; a reference taken
            // earlier could point into storage that the assignment has replaced.
            Run(keepsCards,
                [&](CoreController& c) { call(c, c.gameState.players.playerslist[seat]); });
        }
        // Seat 3 is the first seat past a table of three. The others lie below zero, far above the
        // table and at the limits of int.
        for (Player stranger : {Stranger(-1), Stranger(3), Stranger(99, PlayerNetStatus::leftgame),
                                Stranger(INT_MAX), Stranger(INT_MIN)}) {
            Run(keepsCards, [&](CoreController& c) { call(c, stranger); });
        }
    }

private:
    // In order: a card with plausible fields but an unknown index, one with index -1, and two with
    // their values at both ends of int, which also have no valid suit.
    static constexpr Card kStrangeCards[] = {
        {999, 5, 0, 0}, {-1, 6, 1, 0}, {INT_MAX, INT_MAX, 7, -5}, {INT_MIN, INT_MIN, -1, INT_MAX}};

    // Unlike CardIdentities this also takes the trump list and keeps whole cards, because the
    // trumps of a hostile state may exist nowhere else.
    static std::vector<Card> AllCards(const GameState& state) {
        const CardsOnField& field = state.cardsonfield;
        std::vector<Card> all = field.deck.cardslist;
        auto add = [&](const Cards& cards) {
            all.insert(all.end(), cards.cardslist.begin(), cards.cardslist.end());
        };
        add(field.beatoff);
        add(field.trumplist);
        for (const auto* lists : {&field.cardshandlist, &field.cardstricklist, &field.fieldlist}) {
            for (const Cards& cards : *lists) add(cards);
        }
        return all;
    }

    // Nothing grows beyond what the state held or what a fresh game makes.
    void CheckBounded() {
        const GameState& now = world_.state();
        // A list that was already longer than kSeatLimit may stay so; a shorter one may grow up to
        // the limit. Without this rule a request for two billion seats would pass unnoticed until
        // memory ran out.
        const auto limit = [](size_t before) { return std::max<size_t>(before, kSeatLimit); };
        EXPECT_LE(now.players.playerslist.size(), limit(original_.players.playerslist.size()));
        EXPECT_LE(now.cardsonfield.cardshandlist.size(),
                  limit(original_.cardsonfield.cardshandlist.size()));
        EXPECT_LE(now.cardsonfield.cardstricklist.size(),
                  limit(original_.cardsonfield.cardstricklist.size()));
        EXPECT_LE(now.gameTurn.turnPlayers.size(), limit(original_.gameTurn.turnPlayers.size()));
        EXPECT_LE(now.cardsonfield.fieldlist.size(), original_.cardsonfield.fieldlist.size() + 1);
        const size_t cards = CardIdentities(now.cardsonfield).size();
        // An operation may build a full deck, so 52 is allowed even when the state held fewer
        // cards.
        EXPECT_LE(cards, std::max<size_t>(CardIdentities(original_.cardsonfield).size(), 52));
        EXPECT_LE(now.cardsonfield.trumplist.cardslist.size(),
                  std::max(original_.cardsonfield.trumplist.cardslist.size(), cards) + 1);
    }

    TestWorld world_;
    GameState original_;
    std::vector<Card> cards_;
};

// --- every operation -------------------------------------------------------------------------

void RecordOperations(Probe& p) {
    SCOPED_TRACE("records");
    for (const Card& card : p.cards()) {
        // The deck belongs to the field, so the card moves within it and the total stays. Whether
        // the card is held has to be read before the move.
        p.Run(true, [&](CoreController& c) {
            CardsOnField& field = c.gameState.cardsonfield;
            const bool held = field.GetAnyListWhereCard(card) != nullptr;
            EXPECT_EQ(field.deck.TakeCardFrom(field, card), held);
            if (held) {
                EXPECT_GE(field.deck.Find(card), 0);
            }
        });
        // Here the receiving list lies outside the field, so the card really leaves it and the
        // total is not compared.
        p.Run(false, [&](CoreController& c) {
            CardsOnField& field = c.gameState.cardsonfield;
            Cards outside;
            const bool held = field.GetAnyListWhereCard(card) != nullptr;
            EXPECT_EQ(outside.TakeCardFrom(field, card), held);
            EXPECT_EQ(outside.cardslist.size(), held ? 1u : 0u);
            for (Cards& hand : field.cardshandlist) {
                const int at = hand.Find(card);
                EXPECT_GE(at, -1);
                EXPECT_LT(at, static_cast<int>(hand.cardslist.size()));
                // Remove must succeed exactly when Find gave a position. The position is read
                // first, and with doubled cards a second copy may still be in a hand after the
                // take above.
                EXPECT_EQ(hand.Remove(card), at >= 0);
            }
        });
    }
    p.Run(true, [](CoreController& c) {
        CardsOnField& field = c.gameState.cardsonfield;
        field.deck.MarkDrop();
        for (long long index : Probe::kLines) {
            // The lookups share one contract: a pointer for an index inside the list and null for
            // any other. Both sides use long long, so no index wraps in the comparison.
            EXPECT_EQ(field.Line(index) != nullptr,
                      index >= 0 && index < static_cast<long long>(field.fieldlist.size()));
            EXPECT_EQ(field.Hand(index) != nullptr,
                      index >= 0 && index < static_cast<long long>(field.cardshandlist.size()));
            EXPECT_EQ(field.Trick(index) != nullptr,
                      index >= 0 && index < static_cast<long long>(field.cardstricklist.size()));
            EXPECT_EQ(c.gameState.players.At(index) != nullptr,
                      index >= 0 && index < c.gameState.players.Count());
            EXPECT_EQ(c.gameState.gameTurn.Turn(index) != nullptr,
                      index >= 0 &&
                          index < static_cast<long long>(c.gameState.gameTurn.turnPlayers.size()));
        }
    });
    p.Run(false, [](CoreController& c) {
        c.gameState.cardsonfield.AddFieldlistLine();
        // However many lines there were, the call leaves one.
        c.gameState.cardsonfield.PrepareFieldlist();
        EXPECT_EQ(c.gameState.cardsonfield.fieldlist.size(), 1u);
    });
    p.Run(false, [](CoreController& c) { c.gameState.cardsonfield.ClearCardsPlayers(); });
    p.Run(false, [](CoreController& c) {
        c.gameState.cardsonfield.ClearAll();
        EXPECT_TRUE(CardIdentities(c.gameState.cardsonfield).empty());
    });
    for (long long index : Probe::kLines) {
        // Remove takes an int; a larger index would be changed by the cast and test another value
        // than the one meant.
        if (index < INT_MIN || index > INT_MAX) continue;
        p.Run(true, [&](CoreController& c) {
            Players& players = c.gameState.players;
            const bool inside = index >= 0 && index < players.Count();
            EXPECT_EQ(players.Remove(static_cast<int>(index)), inside);
        });
    }
    p.ForEachActor(true, [](CoreController& c, Player& who) {
        Players& players = c.gameState.players;
        // Found out before the removal, because afterwards the address may belong to the next
        // player or to no one. Cards are compared too: taking a player away must leave that
        // player's piles on the field.
        const bool seated = Seated(players, &who);
        const int before = players.Count();
        EXPECT_EQ(players.Remove(who), seated);
        EXPECT_EQ(players.Count(), before - (seated ? 1 : 0));
    });
    p.Run(true, [](CoreController& c) {
        c.gameState.players.AddNew();
        c.gameState.players.RemoveAll();
        EXPECT_EQ(c.gameState.players.Count(), 0);
    });
    p.Run(true, [](CoreController& c) {
        const GameSettings& settings = c.gameState.gameSettings;
        // Whatever the stored index is, the result has to be one of the listed values.
        EXPECT_TRUE(settings.MaxPenalytScore() == 6 || settings.MaxPenalytScore() == 8 ||
                    settings.MaxPenalytScore() == 12);
        EXPECT_TRUE(settings.MaxRubber() == 11 || settings.MaxRubber() == 21);
        EXPECT_TRUE(std::find(kTimerList.begin(), kTimerList.end(), settings.CountTimer()) !=
                    kTimerList.end());
        EXPECT_GE(settings.LevelBot(), 0);
        // The sum is made in long long because INT_MAX + 2 does not fit in an int.
        EXPECT_EQ(settings.MaxPlayers(), static_cast<long long>(settings.indexmaxplayers) + 2);
        (void)settings.FieldSize();
    });
}

// Runs building, shuffling, dealing and the trump on each state. Building and clearing calls
// replace the cards and so do not compare totals; the rest may only move them.
void DeckOperations(Probe& p) {
    SCOPED_TRACE("deck, deal and trump");
    p.Run(false, [](CoreController& c) {
        c.cardsController.PrepareDeck();
        const auto& deck = c.gameState.cardsonfield.deck.cardslist;
        // The bounds hold whatever maxcardsindeck asks for: it is kept between 4 and 52, so 1000
        // gives 52 and INT_MIN gives 4.
        EXPECT_GE(deck.size(), 4u);
        EXPECT_LE(deck.size(), 52u);
        for (const Card& card : deck) {
            EXPECT_GE(card.suit, 0);
            EXPECT_LT(card.suit, 4);
            EXPECT_GE(card.FaceValue(), 2);
            EXPECT_LE(card.FaceValue(), 14);
        }
        std::vector<int> identities = CardIdentities(c.gameState.cardsonfield);
        // The list is sorted, so equal cards would lie next to each other and this search finds
        // any double.
        EXPECT_EQ(std::adjacent_find(identities.begin(), identities.end()), identities.end());
    });
    for (int rank : {INT_MIN, -1, 0, 10, 14, 15, INT_MAX})
        EXPECT_GE(CardsController::setprice(rank), 0);
    p.Run(true, [](CoreController& c) { c.cardsController.ShuffleDeck(); });
    p.Run(false, [](CoreController& c) {
        c.cardsController.PrepareCardsPlayers();
        EXPECT_LE(c.gameState.cardsonfield.cardshandlist.size(), static_cast<size_t>(kSeatLimit));
        // Hands and trick piles are made together; code that walks both with one seat number needs
        // equal counts.
        EXPECT_EQ(c.gameState.cardsonfield.cardshandlist.size(),
                  c.gameState.cardsonfield.cardstricklist.size());
    });
    for (const Card& card : p.cards()) {
        p.Run(true, [&](CoreController& c) {
            const auto found = c.cardsController.GetCard(card.cardindex);
            // Finding nothing is a valid answer, since the list also holds cards that lie nowhere
            // on the field.
            if (found) {
                EXPECT_EQ(found->cardindex, card.cardindex);
            }
            (void)c.cardsController.EqualWithTrump(card);
        });
    }
    p.Run(true, [](CoreController& c) { (void)c.cardsController.CheckEqualCardsInDeck(); });
    p.Run(true, [](CoreController& c) {
        const auto deckBefore = c.gameState.cardsonfield.deck.cardslist.size();
        c.cardsController.GiveCardsToAll();
        // Dealt and leftover cards leave the deck for the hands or the beaten-off pile, never the
        // other way, and both belong to the total that Run compares.
        EXPECT_LE(c.gameState.cardsonfield.deck.cardslist.size(), deckBefore);
    });
    p.Run(true, [](CoreController& c) {
        c.cardsController.SetTrump();
        const CardsOnField& field = c.gameState.cardsonfield;
        // At most one trump per deck card. The minimum of one covers the empty deck, where the
        // trump is read from the last dealt hand.
        EXPECT_LE(field.trumplist.cardslist.size(),
                  std::max<size_t>(field.deck.cardslist.size(), 1));
    });
    p.Run(true, [](CoreController& c) { c.cardsController.AddTrump(); });
    p.Run(true, [](CoreController& c) { c.cardsController.CheckTrump(); });
    p.Run(true, [](CoreController& c) {
        const Card trump = c.cardsController.GetTrump();
        const auto& trumps = c.gameState.cardsonfield.trumplist.cardslist;
        EXPECT_EQ(trump.cardindex, trumps.empty() ? -1 : trumps.front().cardindex);
    });
}

// Plays cards in ways the rules would not ask for: players without a seat, cards not in the hand
// and lines that do not exist. Each call may refuse, but no card may disappear.
void TrickOperations(Probe& p) {
    SCOPED_TRACE("trick play");
    p.Run(true, [](CoreController& c) {
        CardsController* cards = &c.cardsController;
        CardsOnField& field = c.gameState.cardsonfield;
        const Cards* lead = field.Line(field.throwline);
        // A throwline outside the lines reads as an empty lead, while a missing cover line gives
        // an empty optional, so callers can tell no line from an empty line.
        EXPECT_EQ(cards->GetThrowline().size(), lead == nullptr ? 0u : lead->cardslist.size());
        const auto cover = cards->GetCoverline();
        if (cover) {
            // Dereferencing is valid here because a cover with a value means that the line exists.
            EXPECT_EQ(cover->size(), field.Line(field.coverline)->cardslist.size());
        }
        const Cards* hand = field.Hand(c.gameState.gameTurn.playertrickindex);
        const std::vector<Card> inSuit = cards->CheckInSuit();
        // CheckInSuit reads the hand of the seat holding the trick, not of the seat to move; with
        // no such hand the answer has to be empty.
        EXPECT_TRUE(AllHeld(inSuit, hand == nullptr ? std::vector<Card>{} : hand->cardslist));
        (void)cards->CheckEndCardsOnField();
    });
    p.ForEachActor(true, [](CoreController& c, Player& who) {
        const PlayerTurnType type = c.cardsController.TurnTypeOf(who);
        const TurnPlayers* entry = c.gameState.gameTurn.Turn(who.dataplayer.playerindex);
        // A player without a turn entry gets -1, which equals neither Throw nor Cover.
        EXPECT_EQ(type, entry == nullptr ? PlayerTurnType{-1} : entry->turntype);
    });
    p.ForEachActor(true, [](CoreController& c, Player& who) {
        c.cardsController.SetThrowCardsByTurnType(who, HandOf(c.gameState, who));
    });
    // The same call with cards from all over the field and from outside it, so a list chosen
    // elsewhere cannot make a card appear twice.
    p.ForEachActor(true, [&](CoreController& c, Player& who) {
        c.cardsController.SetThrowCardsByTurnType(who, p.cards());
    });
    for (long long index : Probe::kLines) {
        if (index < INT_MIN || index > INT_MAX) continue;
        p.Run(true, [&](CoreController& c) {
            // A full copy is needed because the check is that nothing at all changed. Comparing
            // the JSON text covers each field that is written.
            const CardsOnField before = c.gameState.cardsonfield;
            c.cardsController.ThrowCardByIndexLine(p.cards(), static_cast<int>(index));
            if (c.gameState.cardsonfield.Line(index) == nullptr) {
                EXPECT_EQ(json::Write(c.gameState.cardsonfield), json::Write(before));
            }
        });
    }
    p.ForEachActor(true,
                   [](CoreController& c, Player& who) { c.cardsController.DropAnyCards(who); });
    p.ForEachActor(true, [](CoreController& c, Player& who) {
        const size_t handBefore = HandOf(c.gameState, who).size();
        c.cardsController.ReturnCards(who);
        // A player with nothing on the field keeps the hand as it is, so the size may stay equal
        // but not fall.
        EXPECT_GE(HandOf(c.gameState, who).size(), handBefore) << "ReturnCards lost a card";
    });
    p.ForEachActor(true, [](CoreController& c, Player& who) {
        // The hand is copied before the call, since the cards returned are compared with what the
        // player held then.
        const std::vector<Card> hand = HandOf(c.gameState, who);
        const std::vector<Card> pure = c.cardsController.DropPureCards(who);
        EXPECT_TRUE(AllHeld(pure, hand));
        EXPECT_LE(pure.size(), hand.size());
    });
    p.Run(true, [](CoreController& c) { c.cardsController.SetCardsToPlayerTrickFromFieldList(); });
    // The trumps stand for none, suit 3 and two suits no card in a deck has. The cards include
    // ranks at both ends of int, which would break an order based on subtraction.
    for (const std::optional<Card>& trump :
         {std::optional<Card>{}, std::optional<Card>{Card{0, 0, 3, 0}},
          std::optional<Card>{Card{0, 0, INT_MAX, 0}}, std::optional<Card>{Card{0, 0, -1, 0}}}) {
        std::vector<Card> sorted = p.cards();
        CardsController::SortCardsRank(sorted, trump);
        EXPECT_EQ(sorted.size(), p.cards().size());
        std::vector<Card> grouped = p.cards();
        CardsController::GroupSuitSort(grouped, trump);
        // Grouping by the four known suits could leave out cards of suit 7 or -1; they have to
        // stay in the list.
        EXPECT_EQ(grouped.size(), p.cards().size()) << "grouping by suit lost a card";
    }
    p.Run(true, [&](CoreController& c) {
        EXPECT_FALSE(c.cardsController.CompareCardsPlayers({}).has_value());
        std::vector<ComboPlayerCards> combos;
        auto& list = c.gameState.players.playerslist;
        for (size_t seat = 0; seat < c.gameState.cardsonfield.cardshandlist.size(); ++seat) {
            // There may be more hands than players, so the pointer is null for a hand without an
            // owner and the choice must not read through it.
            combos.push_back(ComboPlayerCards{
                GameHistoryEnyEvent::torva, seat < list.size() ? &list[seat] : nullptr,
                c.gameState.cardsonfield.cardshandlist[seat].cardslist});
        }
        combos.push_back(ComboPlayerCards{GameHistoryEnyEvent::torva, nullptr, p.cards()});
        // Together with the long list above, this empty one gives candidates of unequal length, so
        // the comparison must stop at the shorter one. Some candidate still has to be chosen.
        combos.push_back(ComboPlayerCards{GameHistoryEnyEvent::torva, nullptr, {}});
        const auto chosen = c.cardsController.CompareCardsPlayers(combos);
        ASSERT_TRUE(chosen.has_value());
    });
}

// Checks that each seat returned is inside the list or -1, and each player returned is in the live
// list or null, so a caller needs just that one test.
void PlayerOperations(Probe& p) {
    SCOPED_TRACE("players and turn order");
    auto validSeat = [](CoreController& c, int seat) {
        return seat == -1 || (seat >= 0 && seat < c.gameState.players.Count());
    };
    p.Run(true, [](CoreController& c) {
        c.playersController.PreparePlayers();
        EXPECT_LE(c.gameState.players.Count(), kSeatLimit);
    });
    p.Run(true, [](CoreController& c) {
        c.playersController.PrepareTurn();
        EXPECT_LE(c.gameState.gameTurn.turnPlayers.size(), static_cast<size_t>(kSeatLimit));
    });
    p.Run(true, [&](CoreController& c) {
        const int next = c.playersController.LookNextPlayerInGame();
        EXPECT_TRUE(validSeat(c, next)) << next;
    });
    p.Run(true, [&](CoreController& c) {
        const int before = c.gameState.gameTurn.playerturnindex;
        c.playersController.MoveToNextPlayer();
        const int after = c.gameState.gameTurn.playerturnindex;
        // When nobody can move, the old index is kept, even if it was out of range to begin with.
        EXPECT_TRUE(after == before || validSeat(c, after));
    });
    p.Run(true, [](CoreController& c) { (void)c.playersController.CheckMovePlayersIsEndTurn(); });
    p.Run(true, [](CoreController& c) { c.playersController.SetTurntypePlayers(); });
    p.Run(true, [](CoreController& c) {
        Players& players = c.gameState.players;
        const Player* turn = c.playersController.GetCurrentlyTurnPlayer();
        // Returned players are pointers into the list, valid until the list changes, so they are
        // checked inside the same call.
        EXPECT_TRUE(turn == nullptr || Seated(players, turn));
        const Player* trick = c.playersController.GetCurrentlyPlayerTrick();
        EXPECT_TRUE(trick == nullptr || Seated(players, trick));
        const Player* robot = c.playersController.GetIndexNextPlayerForRobot();
        EXPECT_TRUE(robot == nullptr || Seated(players, robot));
        for (const Player* left : c.playersController.MarkLeftCurrentTurnPlayers()) {
            EXPECT_TRUE(Seated(players, left));
        }
        for (long long index : Probe::kLines) {
            if (index < INT_MIN || index > INT_MAX) continue;
            const Player* at = c.playersController.GetPlayerByListIndex(static_cast<int>(index));
            EXPECT_TRUE(at == nullptr || Seated(players, at));
        }
        (void)c.playersController.IsCurrentTurn();
        EXPECT_LE(c.playersController.CheckCountPlayersNoOutGame(), players.Count());
    });
    p.Run(true, [](CoreController& c) {
        const int count = c.gameState.players.Count();
        for (const std::string& netindex :
             {std::string(), std::string("0"), std::string("2"), std::string("junk\xff")}) {
            const int seat = c.playersController.GetIndexPlayerArrowByNetIndex(netindex);
            // Seat 0 is the fallback for text that names no seat and is accepted even without
            // players. The last text is not valid UTF-8.
            EXPECT_TRUE(seat == 0 || (seat > 0 && seat < count));
        }
    });
    // The three steps share one signature and one contract, so they run through a pointer to
    // member.
    for (auto step : {&PlayersController::FirstTurn, &PlayersController::SetTurnPlayerByTrick,
                      &PlayersController::SetRandomTurn}) {
        p.Run(true, [&](CoreController& c) {
            const GameTurn before = c.gameState.gameTurn;
            (c.playersController.*step)();
            const GameTurn& after = c.gameState.gameTurn;
            // The turn may stay, move to a seat in range or take over the seat of the trick. The
            // last is copied as it is, so it may be as far out of range as it was before.
            EXPECT_TRUE(after.playerturnindex == before.playerturnindex ||
                        after.playerturnindex == before.playertrickindex ||
                        validSeat(c, after.playerturnindex));
        });
    }
    p.Run(true, [](CoreController& c) {
        c.playersController.DropStatusPlayers();
        c.playersController.DropEventPlayers();
        EXPECT_LE(c.playersController.CheckCountPlayersNoLeftGame(), c.gameState.players.Count());
    });
}

// Runs the scoring on totals at the limits, missing standings and unreadable dates. Scoring
// touches no pile, so the cards are compared after each call.
void ScoreOperations(Probe& p) {
    SCOPED_TRACE("scoring");
    p.Run(true, [](CoreController& c) { c.scoreController.CalculateScorePlayerTrick(); });
    p.Run(true, [](CoreController& c) { c.scoreController.DropSubscorePlayers(); });
    p.Run(true, [](CoreController& c) { c.scoreController.CheckConditionScorePlayers(); });
    p.Run(true, [](CoreController& c) {
        const int highest = c.scoreController.GetMaxPenaltyPlayers();
        for (const Player& player : c.gameState.players.playerslist) {
            // The result is allowed to be below zero or to start from zero when all scores are
            // negative; hence the floor in the comparison.
            EXPECT_LE(player.datagamescore.score, std::max(highest, 0));
        }
    });
    p.Run(true, [](CoreController& c) {
        const auto order = c.scoreController.PreResultatPlayerScore();
        // The order holds pointers to the seated players, each seat counted, so none may be
        // dropped for a missing standing.
        EXPECT_EQ(order.size(), c.gameState.players.playerslist.size());
        for (const Player* player : order) EXPECT_TRUE(Seated(c.gameState.players, player));
    });
    p.Run(true, [](CoreController& c) { c.scoreController.CalculateScores(); });
    p.ForEachActor(true, [](CoreController& c, Player& who) {
        const size_t before = who.datatopscore.datalist.size();
        // Returns a reference into the player's own list and adds an entry when none fits. The
        // game is taken from the configuration, not from the state, so a wild indexgamename in the
        // state does not matter here.
        Data& entry = c.scoreController.FindNetScoreOnField(who);
        EXPECT_EQ(entry.field, ToInt(c.configSystem.indexgamename));
        EXPECT_LE(who.datatopscore.datalist.size(), before + 1);
        c.scoreController.CurrentScoreToLocalplayer(who);
    });
    p.Run(true, [](CoreController& c) {
        c.scoreController.UpdateLocalListBestPlayers(c.gameState.players.playerslist);
        // Read back after the update, so the size check covers what was stored and not just what
        // was passed in.
        BestPlayers table = c.scoreController.GetLocalBestPlayers();
        EXPECT_LE(table.players.size(), static_cast<size_t>(ScoreController::kBestPlayersLimit));
        for (const Player& player : c.gameState.players.playerslist) {
            const Player* entry = ScoreController::GetPlayerByNameFromTopList(player, table);
            if (entry != nullptr) {
                EXPECT_EQ(entry->dataplayer.playername, player.dataplayer.playername);
            }
        }
    });
    std::vector<Player> actors = p.original().players.playerslist;
    // The added stranger has no standings entry, so an entry is also compared with none.
    actors.push_back(Stranger(-1));
    for (const Player& a : actors) {
        for (const Player& b : actors) {
            // An order must be antisymmetric, or sorting by it is undefined.
            EXPECT_EQ(ScoreController::SortBestScores(a, b),
                      -ScoreController::SortBestScores(b, a));
            EXPECT_EQ(ScoreController::SortDownBestScores(a, b),
                      -ScoreController::SortDownBestScores(b, a));
            EXPECT_EQ(ScoreController::SortBestExp(a, b), -ScoreController::SortBestExp(b, a));
        }
    }
    // A negative number goes into the key with its sign; the key stays distinct for any int.
    EXPECT_EQ(ScoreController::LocalScoreKey(INT_MIN), "localscore_-2147483648");
}

// The robot may return nothing, but what it returns has to be in the player's hand. Hands are
// copied first, because they are compared after the call.
void RobotOperations(Probe& p) {
    SCOPED_TRACE("robot player");
    p.ForEachActor(true, [](CoreController& c, Player& who) {
        const std::vector<Card> hand = HandOf(c.gameState, who);
        EXPECT_TRUE(AllHeld(c.logic.GetThrowCardsByTurnType(who), hand));
        EXPECT_TRUE(AllHeld(c.logic.ThrowCards(who), hand));
        EXPECT_TRUE(AllHeld(c.logic.CoverCards(who), hand));
        // The list starts with a card nobody holds, so the check below passes only if the call
        // replaces the content and does not add to it.
        std::vector<Card> covcards = {Card{12345, 0, 0, 0}};
        (void)c.logic.NewCheckListRepCards(who, covcards);
        EXPECT_TRUE(AllHeld(covcards, hand));
    });
    p.ForEachActor(true, [](CoreController& c, Player& who) { c.logic.DropCards(who); });
    p.ForEachActor(true, [](CoreController& c, Player& who) {
        // Sorted by CardIdentities, which the binary search further down depends on.
        const std::vector<int> before = CardIdentities(c.gameState.cardsonfield);
        bool answered = false;
        std::vector<Card> chosen;
        auto response = [&](const std::vector<Card>& cards) {
            answered = true;
            chosen = cards;
        };
        c.logic.StopLogic();
        // While the logic is stopped the response must not be called, and stopping must last
        // beyond this call, as the next check shows.
        c.logic.RunLogicTurn(who, Logic::ActionType::TurnAI, response);
        EXPECT_FALSE(answered);
        EXPECT_TRUE(c.logic.isStoped());
        c.logic.ActiveLogic();
        // Once active again, the logic answers before the call returns. The callback writes to
        // local variables by reference, so a later answer would reach them after their lifetime.
        c.logic.RunLogicTurn(who, Logic::ActionType::TurnHelp, response);
        EXPECT_TRUE(answered);
        // A missing callback is allowed and has to be tested before it is called.
        c.logic.RunLogicTurn(who, Logic::ActionType::TurnTutorial, nullptr);
        for (const Card& card : chosen) {
            EXPECT_TRUE(std::binary_search(before.begin(), before.end(), card.cardindex));
        }
        c.logic.StopLogic();
    });
    p.Run(true, [&](CoreController& c) {
        const std::vector<Card> lead = c.cardsController.GetThrowline();
        const std::vector<Card> laid =
            c.cardsController.GetCoverline().value_or(std::vector<Card>{});
        for (const Card& card : p.cards()) {
            (void)c.logic.CheckInsertCard(lead, laid, card);
            (void)c.logic.CheckInsertCard(p.cards(), {}, card);
        }
    });
    p.Run(true, [&](CoreController& c) {
        const auto combo = c.logic.PlayerWithCombo();
        if (combo) {
            // Hands and players can differ in number, so a good hand without an owner must not be
            // returned with a pointer outside the list.
            EXPECT_TRUE(Seated(c.gameState.players, combo->player));
        }
        std::vector<Cards> hands = c.gameState.cardsonfield.cardshandlist;
        hands.push_back(Cards{0, p.cards()});
        hands.push_back(Cards{});
        for (const Cards& hand : hands) {
            const Cards* torva = c.logic.isTorva(hand);
            // The result is the argument itself or null, not a copy, so it lives as long as the
            // hand that was passed in.
            EXPECT_TRUE(torva == nullptr || torva == &hand);
            EXPECT_TRUE(c.logic.isFourforehead(hand) == nullptr ||
                        c.logic.isFourforehead(hand) == &hand);
            EXPECT_TRUE(c.logic.isMolodka(hand) == nullptr || c.logic.isMolodka(hand) == &hand);
            for (int face : {INT_MIN, 6, 10, 14, INT_MAX}) {
                // The count of cards asked for includes zero, a negative value and more than any
                // hand holds; a loop that waits for an exact match would run past the end.
                for (int need : {INT_MIN, 0, 1, 4, INT_MAX}) {
                    const auto moskva = c.logic.isMoskva(hand, face, need);
                    if (moskva) {
                        EXPECT_TRUE(AllHeld(moskva->cardslist, hand.cardslist));
                    }
                }
            }
        }
    });
}

// Saves, loads and steps back with each state. The text of the state is the measure, because a
// save has to return exactly what was written.
void SaveOperations(Probe& p) {
    SCOPED_TRACE("persistence");
    p.Run(true, [](CoreController& c) {
        SaveController& saves = c.saveController;
        const std::string text = json::Write(c.gameState);
        const bool playable = StateValidator::IsPlayable(c.gameState);
        saves.GameStateAddSave(2);
        // A second save of the same state gives the step back something to return to.
        saves.GameStateAddSave(2);
        // An impossible state is saved as it is, but never offered or loaded again.
        EXPECT_EQ(saves.GameStateCheck(), playable);
        EXPECT_TRUE(saves.GameStateCheckBack());
        EXPECT_EQ(saves.GameStateLoad(), playable);
        // Holds in both cases: a refused load leaves the state alone, and an accepted one brings
        // back the same content.
        EXPECT_EQ(json::Write(c.gameState), text);
        saves.GameStateBack();
        EXPECT_EQ(json::Write(c.gameState), text);
        // The argument limits how many saves are kept; with a negative limit nothing may stay, not
        // even the newest one.
        saves.GameStateAddSave(-1);
        EXPECT_TRUE(saves.gameStateSaves.gameStatesSaveList.empty());
        EXPECT_FALSE(saves.GameStateCheck());
        // The largest limit checks that the count is compared without adding to it, which would
        // overflow.
        saves.GameStateAddSave(INT_MAX);
        saves.GameStateErase();
        EXPECT_FALSE(saves.GameStateCheck());
        saves.GameStateAddSave(1);
        // Goes further than GameStateErase: afterwards there is no step back either.
        saves.GameStateEraseAll();
        EXPECT_FALSE(saves.GameStateCheckBack());
    });
    p.Run(true, [](CoreController& c) {
        SaveController& saves = c.saveController;
        const int maxscore = c.gameState.gameSettings.maxscore;
        saves.GameSettingsSave();
        // Any value that differs from the saved one will do. The change makes the check after
        // loading meaningful, since an untouched value would pass even if nothing had been read.
        c.gameState.gameSettings.maxscore = maxscore == 1 ? 2 : 1;
        saves.GameSettingsLoad();
        EXPECT_EQ(c.gameState.gameSettings.maxscore, maxscore);
        saves.ConfigSave();
        EXPECT_TRUE(saves.ConfigLoad());
        saves.ShopSave();
        EXPECT_TRUE(saves.ShopLoad());
        saves.BonusSave();
        EXPECT_TRUE(saves.BonusLoad());
        EXPECT_FALSE(saves.BonusKey().empty());
        EXPECT_FALSE(saves.SavesKey().empty());
    });
}

// One test instance per row, so a failure carries the row's name and the other rows still run.
class HostileStateTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileStateTest, EveryOperationStaysInBounds) {
    const std::optional<GameState> hostile = GetParam().make();
    // ASSERT ends the test here, because the next line dereferences the optional.
    ASSERT_TRUE(hostile.has_value()) << "the state text does not read";
    // One probe serves all the groups, so what its world keeps outside the state builds up from
    // the first group to the last.
    Probe probe(*hostile);
    RecordOperations(probe);
    DeckOperations(probe);
    TrickOperations(probe);
    PlayerOperations(probe);
    ScoreOperations(probe);
    RobotOperations(probe);
    SaveOperations(probe);
}

// The last argument uses the row name as the test name. GoogleTest requires these names to be
// unique and free of other characters.
INSTANTIATE_TEST_SUITE_P(Table, HostileStateTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<HostileCase>& param) {
                             return param.param.name;
                         });

// --- specific sound outcomes -----------------------------------------------------------------

Builder CaseNamed(const std::string& name) {
    for (const HostileCase& hostile : Cases()) {
        // Returns a copy of the builder, because the table is a temporary that ends with the loop.
        if (hostile.name == name) return hostile.make;
    }
    // Marks the test as failed but goes on, so a value has to be returned; the empty state is one
    // that reads.
    ADD_FAILURE() << "no case " << name;
    return Whole("{}");
}

GameState Built(const Builder& make) {
    std::optional<GameState> state = make();
    // EXPECT and not ASSERT: ASSERT returns without a value and so compiles in void functions
    // only. The default state below keeps the caller going after the failure.
    EXPECT_TRUE(state.has_value());
    return state.value_or(GameState{});
}

TEST(HostileOutcomeTest, ThrowlineBeyondTheLinesReadsAsEmptyAndTakesNothing) {
    TestWorld world;
    world.state() =
        Built(Patch(R"({"cardsonfield":{"throwline":7,"fieldlist":[{"cardslist":[]}]}})"));
    CardsController& cards = world.core().cardsController;
    EXPECT_TRUE(cards.GetThrowline().empty());
    // The patch leaves coverline at 1, but with a single line in the list that is out of range as
    // well.
    EXPECT_FALSE(cards.GetCoverline().has_value());
    Player& leader = world.state().players.playerslist[0];
    world.state().gameTurn.turnPlayers[0].turntype = PlayerTurnType::Throw;
    cards.SetThrowCardsByTurnType(leader, ParseCards("6S"));
    // The card was in the hand and could have been played, but there is no line to lay it on, so
    // it must not leave the hand.
    EXPECT_EQ(CardsText(world.state().cardsonfield.cardshandlist[0].cardslist), "6S 10H");
    EXPECT_TRUE(world.core().cardsController.CheckInSuit().empty());
}

TEST(HostileOutcomeTest, TurnSeatBeyondThePlayersHasNoPlayer) {
    // Seat 9 is changed alone; the players and their turn entries are still those of the sound
    // deal.
    TestWorld world;
    world.state() = Built(Patch(R"({"gameTurn":{"playerturnindex":9}})"));
    PlayersController& players = world.core().playersController;
    EXPECT_EQ(players.GetCurrentlyTurnPlayer(), nullptr);
    EXPECT_FALSE(players.IsCurrentTurn());
    EXPECT_TRUE(players.MarkLeftCurrentTurnPlayers().empty());
    // The search wraps to the first seat still to move.
    EXPECT_EQ(players.LookNextPlayerInGame(), 1);
}

TEST(HostileOutcomeTest, SeatCountsAreLimited) {
    struct Row {
        int indexmaxplayers;
        int seats;
    };
    // The seats are the index plus two, kept between 0 and kSeatLimit: 1 gives 3 and -7 gives -5,
    // hence none. INT_MAX checks that adding two does not overflow before the limit is applied.
    for (const Row row : {Row{2000000000, kSeatLimit}, Row{INT_MAX, kSeatLimit}, Row{-7, 0},
                          Row{INT_MIN, 0}, Row{1, 3}}) {
        SCOPED_TRACE(row.indexmaxplayers);
        TestWorld world;
        world.state().gameSettings.indexmaxplayers = row.indexmaxplayers;
        world.core().playersController.PreparePlayers();
        world.core().playersController.PrepareTurn();
        // The three calls size their lists separately, and code that uses one seat number for all
        // of them needs the counts to agree.
        world.core().cardsController.PrepareCardsPlayers();
        EXPECT_EQ(world.state().players.Count(), row.seats);
        EXPECT_EQ(world.state().gameTurn.turnPlayers.size(), static_cast<size_t>(row.seats));
        EXPECT_EQ(world.state().cardsonfield.cardshandlist.size(), static_cast<size_t>(row.seats));
    }
}

TEST(HostileOutcomeTest, NoPlayersMeansNoSeat) {
    TestWorld world;
    world.state() = Built(Patch(R"({"players":{"playerslist":[]}})"));
    PlayersController& players = world.core().playersController;
    EXPECT_EQ(players.LookNextPlayerInGame(), -1);
    players.MoveToNextPlayer();
    // Still the value of the sound deal: with no next seat the turn is left as it was, not set to
    // -1.
    EXPECT_EQ(world.state().gameTurn.playerturnindex, 1);
    players.SetRandomTurn();
    EXPECT_EQ(world.state().gameTurn.playerturnindex, 1);
    players.SetTurnPlayerByTrick();
    // The trick seat is copied without asking whether anyone sits there, so a reader of
    // playerturnindex has to look the player up and expect null.
    EXPECT_EQ(world.state().gameTurn.playerturnindex, 0);  // stays where the trick was
    EXPECT_EQ(players.GetIndexNextPlayerForRobot(), nullptr);
    EXPECT_FALSE(world.core().logic.PlayerWithCombo().has_value());
}

TEST(HostileOutcomeTest, DealingEndsWhateverTheHandLimits) {
    struct Row {
        const char* patch;
        size_t deckLeft;
        std::string firstHand;
    };
    // The sound deal has five cards in the deck and three short hands. With a distribution of 0 or
    // a negative limit nobody takes a card. With a limit of a million each seat gets one, and the
    // two left are too few for three and are put away. With both at the maximum seat 0 takes all
    // five at once.
    for (
        const Row& row : {
            Row{R"({"gameSettings":{"maxcardsdistribution":0}})", 5, "6S 10H"},
            Row{R"({"gameSettings":{"maxcardsinhand":-1}})", 5, "6S 10H"},
            Row{R"({"gameSettings":{"maxcardsinhand":1000000}})", 0, "6S 10H 7S"},
            Row{R"({"gameSettings":{"maxcardsinhand":2147483647,"maxcardsdistribution":2147483647}})",
                0, "6S 10H 7S 8H JC QT 10C"},
        }) {
        SCOPED_TRACE(row.patch);
        TestWorld world;
        world.state() = Built(Patch(row.patch));
        // The sound deal has seat 1 to move; starting at seat 0 makes the first hand the one that
        // draws first.
        world.state().gameTurn.playerturnindex = 0;
        world.core().cardsController.GiveCardsToAll();
        EXPECT_EQ(world.state().cardsonfield.deck.cardslist.size(), row.deckLeft);
        EXPECT_EQ(CardsText(world.state().cardsonfield.cardshandlist[0].cardslist), row.firstHand);
    }
}

TEST(HostileOutcomeTest, TrumpCountIsLimitedByTheDeck) {
    TestWorld world;
    world.state() = Built(Patch(R"({"gameSettings":{"trumpcount":1000000000}})"));
    world.core().cardsController.SetTrump();
    // A billion trumps are asked for, but the deck holds five cards, and the loop has to stop
    // there.
    EXPECT_EQ(world.state().cardsonfield.trumplist.cardslist.size(), 5u);
    world.core().cardsController.CheckTrump();
    // Five deck cards are not fewer than five trumps minus one, so the list is kept.
    EXPECT_EQ(world.state().cardsonfield.trumplist.cardslist.size(), 5u);
}

TEST(HostileOutcomeTest, DerivedSettingsTakeTheNearestEntry) {
    GameSettings settings;
    settings.indexpenaltyscore = 9;
    settings.indexrubber = -1;
    settings.indextimerstarted = 99;
    settings.indexlevelbot = -3;
    // Index 9 lies past the end and takes the last entry, while -1 takes the first. The timer's
    // last entry is 0.
    EXPECT_EQ(settings.MaxPenalytScore(), 12);
    EXPECT_EQ(settings.MaxRubber(), 11);
    EXPECT_EQ(settings.CountTimer(), 0);
    EXPECT_EQ(settings.LevelBot(), 0);
}

TEST(HostileOutcomeTest, ScoresAtTheLimitStayThere) {
    TestWorld world;
    world.state() = Built(CaseNamed("KrevelScoresMax"));
    ScoreController& scores = world.core().scoreController;
    scores.CheckConditionScorePlayers();
    for (const Player& player : world.state().players.playerslist) {
        // The addition stops at the limit; a wrapped sum would turn the highest score into a
        // negative one.
        EXPECT_EQ(player.datagamescore.score, INT_MAX);
    }
    EXPECT_EQ(world.state().gameTurn.rubber, INT_MAX);
    EXPECT_EQ(world.state().gameTurn.gameFinishStatus.finishgame, 1);
    // The standing is looked up by the configured game, so the configuration and the field of the
    // entry must both say Krevel. Otherwise another entry would be credited, and the check on exp
    // would pass without having tested anything.
    world.core().configSystem.indexgamename = GameName::Krevel;
    world.state().players.playerslist[0].datatopscore.datalist.front().field = 1;
    scores.CalculateScores();
    EXPECT_EQ(world.state().players.playerslist[0].datatopscore.datalist.front().exp, INT_MAX);
}

TEST(HostileOutcomeTest, PlayersWithoutStandingGoLastAndStayOutOfTheBestTable) {
    TestWorld world;
    Player ranked = Stranger(0);
    ranked.dataplayer.playername = "ranked";
    ranked.datatopscore.datalist = {Data{0, 0, 3, 0, 0, 0, 0, kDate}};
    Player bare = Stranger(1);
    bare.dataplayer.playername = "bare";
    EXPECT_LT(ScoreController::SortBestExp(ranked, bare), 0);
    // Both directions are checked, since a sort may ask in either order and the answers have to
    // agree.
    EXPECT_GT(ScoreController::SortBestExp(bare, ranked), 0);
    // The player without a standing is passed first, so taking the list as it comes would put that
    // player on top.
    world.core().scoreController.UpdateLocalListBestPlayers({bare, ranked});
    const BestPlayers table = world.core().scoreController.GetLocalBestPlayers();
    ASSERT_EQ(table.players.size(), 1u);
    EXPECT_EQ(table.players.front().dataplayer.playername, "ranked");
}

TEST(HostileOutcomeTest, CardsOfNoSuitStayInTheHand) {
    TestWorld world;
    world.state() = SoundDeal();
    AddToHand(world.state(), 0, Card{999, INT_MAX, 7, -5});
    AddToHand(world.state(), 0, Card{-1, INT_MIN, -1, INT_MAX});
    // ReturnCards also brings the lead 9S KS back into this hand and arranges it, which is where
    // cards of no known suit could get lost.
    Player& leader = world.state().players.playerslist[0];
    world.core().cardsController.ReturnCards(leader);
    // A card without a valid suit is printed as a question mark and its cardindex, so both added
    // cards can be recognised after the sort.
    EXPECT_EQ(CardsText(world.state().cardsonfield.cardshandlist[0].cardslist),
              "10H 6S 9S KS ?-1 ?999");
    EXPECT_FALSE(world.core().cardsController.GetCard(999 + 1).has_value());
    EXPECT_EQ(world.core().cardsController.GetCard(999)->suit, 7);
}

TEST(HostileOutcomeTest, ASaveWithNoRoomKeepsNothing) {
    TestWorld world;
    world.state() =
        Built(Patch(R"({"gameSettings":{"indexgametype":-5,"indexgamename":2147483647}})"));
    SaveController& saves = world.core().saveController;
    // The limit of -1 leaves no room even for the state being saved.
    saves.GameStateAddSave(-1);
    EXPECT_FALSE(saves.GameStateCheck());
    // The key is made from the raw numbers, so values outside the known games still get a key of
    // their own and are not mixed with those of a real game.
    EXPECT_EQ(saves.SavesKey(), "savestates_-5_2147483647");
}

}  // namespace
}  // namespace torva::test
