// Tests of the game records: the JSON form of a new game state, the field's small operations
// (fresh field lines, finding and moving a card), the derived settings values and the owner of one
// world (which world is current, and that two worlds share nothing).
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/CoreController.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "tests/support/TestWorld.h"

namespace torva::test {
namespace {

// The keys come out in the object's own iteration order. The order tests below compare them as a
// sequence, so they hold only while json::Value keeps keys in the order of the text instead of
// sorting them.
std::vector<std::string> KeysOf(const json::Value& object) {
    std::vector<std::string> keys;
    for (const auto& item : object.items()) keys.push_back(item.key());
    return keys;
}

// Goes through text and back, so the tests see the names and values that were written, not the
// fields of the struct.
json::Value NewStateJson() {
    return json::Value::parse(json::Write(GameState{}));
}

TEST(RecordsJson, NewGameStateCarriesTheDocumentedDefaults) {
    const json::Value state = NewStateJson();
    const json::Value& field = state["cardsonfield"];
    EXPECT_EQ(field["throwline"], 0);
    EXPECT_EQ(field["coverline"], 1);
    EXPECT_EQ(field["fieldlist"], json::Value::array());
    EXPECT_EQ(field["cardshandlist"], json::Value::array());
    EXPECT_EQ(field["deck"]["cardslist"], json::Value::array());
    EXPECT_EQ(field["deck"]["flag"], 0);

    const json::Value& turn = state["gameTurn"];
    EXPECT_EQ(turn["playerturnindex"], -1);
    EXPECT_EQ(turn["playertrickindex"], -1);
    EXPECT_EQ(turn["rubber"], 0);
    EXPECT_EQ(turn["gameturnindex"], 0);
    EXPECT_EQ(turn["netindex"], "");  // absent strings are written empty
    EXPECT_EQ(turn["datetimestart"], "");
    EXPECT_EQ(turn["gameHistory"]["card"], -1);
    EXPECT_EQ(turn["gameHistory"]["playerindex"], 0);
    EXPECT_EQ(turn["gameFinishStatus"]["finishgame"], 0);
    EXPECT_EQ(turn["turnPlayers"], json::Value::array());

    const json::Value& settings = state["gameSettings"];
    // The index fields here are not amounts: indexmaxplayers 0 stands for 2 players, indexrubber 0
    // for 11 and indexpenaltyscore 2 for 12, as the DerivedSettings tests show. A changed default
    // therefore changes the derived value too.
    const std::vector<std::pair<const char*, int>> expected = {
        {"indexgametype", 0},  {"indexmaxplayers", 0},
        {"indexrubber", 0},    {"indexpenaltyscore", 2},
        {"maxscore", 31},      {"maxcardsindeck", 36},
        {"maxcardsinhand", 3}, {"maxcardsdistribution", 1},
        {"trumpcount", 1},     {"indexgamename", 0}};
    for (const auto& [key, value] : expected) EXPECT_EQ(settings[key], value) << key;
    EXPECT_EQ(settings["onlyfriends"], false);
    EXPECT_EQ(state["players"]["playerslist"], json::Value::array());
}

TEST(RecordsJson, KeysFollowTheDeclarationOrder) {
    const json::Value state = NewStateJson();
    EXPECT_EQ(KeysOf(state),
              (std::vector<std::string>{"players", "cardsonfield", "gameSettings", "gameTurn"}));
    EXPECT_EQ(KeysOf(state["cardsonfield"]),
              (std::vector<std::string>{"throwline", "coverline", "deck", "fieldlist", "beatoff",
                                        "cardshandlist", "cardstricklist", "trumplist"}));
    EXPECT_EQ(KeysOf(state["gameTurn"]),
              (std::vector<std::string>{"netindex", "playerturnindex", "playertrickindex", "rubber",
                                        "gameturnindex", "gameturnevent", "timestreamsecond",
                                        "datetimestart", "gameMessage", "gameHistory",
                                        "gameFinishStatus", "turnPlayers"}));
    EXPECT_EQ(KeysOf(json::Value::parse(json::Write(TurnPlayers{}))),
              (std::vector<std::string>{"turntype", "turnevent", "isturn"}));
    EXPECT_EQ(KeysOf(json::Value::parse(json::Write(Card{}))),
              (std::vector<std::string>{"cardindex", "rank", "suit", "price"}));

    const json::Value player = json::Value::parse(json::Write(Player{}));
    EXPECT_EQ(KeysOf(player),
              (std::vector<std::string>{"dataplayer", "datagamescore", "datatopscore",
                                        "netdatalogin", "netparameters"}));
    EXPECT_EQ(KeysOf(player["datagamescore"]),
              (std::vector<std::string>{"date", "score", "subscore", "resultat", "messageevent",
                                        "combocount"}));
    EXPECT_EQ(KeysOf(player["netdatalogin"]),
              (std::vector<std::string>{"error", "gametoken", "regtoken", "netindex", "status"}));
    EXPECT_EQ(
        KeysOf(json::Value::parse(json::Write(Data{}))),
        (std::vector<std::string>{"lang", "field", "exp", "win", "lose", "elo", "rating", "date"}));
}

TEST(RecordsJson, NewPlayerDefaultsAndDateText) {
    const json::Value player = json::Value::parse(json::Write(Player{}));
    EXPECT_EQ(player["dataplayer"]["playerindex"], -1);
    EXPECT_EQ(player["dataplayer"]["playertype"], -1);
    EXPECT_EQ(player["datagamescore"]["resultat"], -1);
    EXPECT_EQ(player["datagamescore"]["messageevent"], -1);
    EXPECT_EQ(player["netdatalogin"]["status"], 1);
    // The creation moment, as a date text that reads back.
    EXPECT_TRUE(datetime::Parse(player["datagamescore"]["date"].get<std::string>()).has_value());
}

// Starts from a used field, with three filled lines, throwline 2 and coverline 3, so each value
// checked afterwards has to be reset. If throwline stayed at 2 with a single line left, it would
// point past the end of fieldlist.
TEST(FieldLines, PrepareFieldlistLeavesOneEmptyLine) {
    CardsOnField field;
    for (const char* line : {"9S KS", "10S", "AS 6T"}) {
        field.AddFieldlistLine();
        field.fieldlist.back().cardslist = ParseCards(line);
        field.fieldlist.back().MarkDrop();
    }
    field.throwline = 2;
    field.coverline = 3;

    field.PrepareFieldlist();

    ASSERT_EQ(field.fieldlist.size(), 1u);
    EXPECT_TRUE(field.fieldlist[0].cardslist.empty());
    EXPECT_EQ(field.fieldlist[0].flag, 0);
    EXPECT_EQ(field.throwline, 0);
    EXPECT_EQ(field.coverline, 1);  // although line 1 does not exist yet
}

// The places are emptied in two ways. The deck, the beaten-off pile and the trump list stay and
// lose their cards, while the hands and trick piles go as whole lists, so they need a new assign
// before a seat is indexed. The field ends with one line although it had none before.
TEST(FieldLines, ClearAllEmptiesEveryPlace) {
    CardsOnField field;
    field.deck.cardslist = ParseCards("6S 7S");
    field.beatoff.cardslist = ParseCards("8S");
    field.trumplist.cardslist = ParseCards("6S");
    field.cardshandlist.assign(2, Cards{});
    field.cardstricklist.assign(2, Cards{});
    field.cardshandlist[1].cardslist = ParseCards("9H");
    field.ClearAll();
    EXPECT_TRUE(field.deck.cardslist.empty());
    EXPECT_TRUE(field.beatoff.cardslist.empty());
    EXPECT_TRUE(field.trumplist.cardslist.empty());
    EXPECT_TRUE(field.cardshandlist.empty());
    EXPECT_TRUE(field.cardstricklist.empty());
    EXPECT_EQ(field.fieldlist.size(), 1u);
}

// A field of two seats and two lines with one card per place.
struct FieldFixture : ::testing::Test {
    // The order of the last steps counts: PrepareFieldlist leaves one line, and AddFieldlistLine
    // makes the second, which fieldlist[1] needs. 6T is put in the trump list alone, so the tests
    // can tell that list from the places that are searched.
    void SetUp() override {
        field.deck.cardslist = ParseCards("6S 7S");
        field.beatoff.cardslist = ParseCards("8S");
        field.cardshandlist.assign(2, Cards{});
        field.cardstricklist.assign(2, Cards{});
        field.cardshandlist[0].cardslist = ParseCards("9S KS 10S");
        field.cardshandlist[1].cardslist = ParseCards("9H");
        field.cardstricklist[1].cardslist = ParseCards("QH");
        field.PrepareFieldlist();
        field.AddFieldlistLine();
        field.fieldlist[1].cardslist = ParseCards("AH");
        field.trumplist.cardslist = ParseCards("6T");
    }

    // Leaves out the trump list. The fixture gives 2 cards in the deck, 1 beaten off, 3 + 1 in the
    // hands, 1 in the trick piles and 1 on the lines, 9 in all.
    int CountAll() {
        size_t count = field.deck.cardslist.size() + field.beatoff.cardslist.size();
        for (auto* lists : {&field.cardshandlist, &field.cardstricklist, &field.fieldlist}) {
            for (const Cards& list : *lists) count += list.cardslist.size();
        }
        return static_cast<int>(count);
    }

    CardsOnField field;
};

TEST_F(FieldFixture, FindsACardByIndexThroughAnEqualCopyReadFromJson) {
    // The copy has another address than the KS in the hand, so a search by address would miss it.
    // The answer is compared as a pointer: the method must return the list inside the field, not a
    // copy of it.
    const Card original = field.cardshandlist[0].cardslist[1];
    const auto copy = json::Read<Card>(json::Write(original));
    ASSERT_TRUE(copy.has_value());
    EXPECT_EQ(field.GetAnyListWhereCard(*copy), &field.cardshandlist[0]);
    EXPECT_EQ(field.GetAnyListWhereCard(ParseCards("AH")[0]), &field.fieldlist[1]);
    EXPECT_EQ(field.GetAnyListWhereCard(ParseCards("QH")[0]), &field.cardstricklist[1]);
    // Only the identity counts, not the other fields.
    Card bare;
    bare.cardindex = ParseCards("8S")[0].cardindex;
    EXPECT_EQ(field.GetAnyListWhereCard(bare), &field.beatoff);
}

TEST_F(FieldFixture, ACardOnlyInTheTrumpListIsNotFound) {
    EXPECT_EQ(field.GetAnyListWhereCard(ParseCards("6T")[0]), nullptr);
    EXPECT_EQ(field.GetAnyListWhereCard(ParseCards("JC")[0]), nullptr);
}

TEST(FieldSearch, OrderIsDeckBeatoffHandsTrickPilesThenLines) {
    CardsOnField field;
    // The lists get their final size before the addresses of their elements are taken below. A
    // resize after that could move the elements and leave the pointers dangling.
    field.cardshandlist.assign(2, Cards{});
    field.cardstricklist.assign(2, Cards{});
    field.fieldlist.assign(2, Cards{});
    const Card card = ParseCards("KC")[0];
    // The same card in every place (never so in a game) shows which place is looked at first.
    const std::vector<Cards*> order = {&field.deck,
                                       &field.beatoff,
                                       &field.cardshandlist[0],
                                       &field.cardshandlist[1],
                                       &field.cardstricklist[0],
                                       &field.cardstricklist[1],
                                       &field.fieldlist[0],
                                       &field.fieldlist[1]};
    for (auto it = order.rbegin(); it != order.rend(); ++it) (*it)->cardslist.push_back(card);
    // Each round expects the first place still holding the card and then empties it, so the next
    // round must find the next one: the deck first, then the beaten-off pile, and fieldlist[1]
    // last. After the eighth round nothing is left and the search gives null.
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(field.GetAnyListWhereCard(card), order[i]) << "place " << i;
        order[i]->cardslist.clear();
    }
    EXPECT_EQ(field.GetAnyListWhereCard(card), nullptr);
}

// KS is taken from the middle of 9S KS 10S, so the gap has to close without changing the order of
// the other two. In the pile it goes behind JH, which was there first.
TEST_F(FieldFixture, TakeCardFromMovesExactlyOneCardToTheEnd) {
    Cards& pile = field.cardstricklist[0];
    pile.cardslist = ParseCards("JH");
    const int before = CountAll();
    const Card king = ParseCards("KS")[0];

    ASSERT_TRUE(pile.TakeCardFrom(field, *json::Read<Card>(json::Write(king))));

    EXPECT_EQ(CardsText(field.cardshandlist[0].cardslist), "9S 10S");
    EXPECT_EQ(CardsText(pile.cardslist), "JH KS");
    EXPECT_EQ(pile.cardslist.back().rank, king.rank);
    EXPECT_EQ(pile.cardslist.back().price, king.price);
    EXPECT_EQ(CountAll(), before);
    // Every other place is untouched.
    EXPECT_EQ(CardsText(field.deck.cardslist), "6S 7S");
    EXPECT_EQ(CardsText(field.cardshandlist[1].cardslist), "9H");
    EXPECT_EQ(CardsText(field.fieldlist[1].cardslist), "AH");
}

TEST_F(FieldFixture, TakeCardFromTakesTheTopOfTheDeckIntoALine) {
    Cards& line = field.fieldlist[0];
    ASSERT_TRUE(line.TakeCardFrom(field, field.deck.cardslist[0]));
    EXPECT_EQ(CardsText(line.cardslist), "6S");
    EXPECT_EQ(CardsText(field.deck.cardslist), "7S");
}

// A failed move must change neither side. The hand keeps its 9H, the trump list its 6T and the
// total stays at 9; the caller learns of the failure from the false result.
TEST_F(FieldFixture, TakeCardFromMovesNothingWhenNoListHoldsTheCard) {
    const int before = CountAll();
    Cards& hand = field.cardshandlist[1];
    EXPECT_FALSE(hand.TakeCardFrom(field, ParseCards("6T")[0]));  // only in the trump list
    EXPECT_FALSE(hand.TakeCardFrom(field, ParseCards("JC")[0]));
    EXPECT_EQ(CardsText(hand.cardslist), "9H");
    EXPECT_EQ(CardsText(field.trumplist.cardslist), "6T");
    EXPECT_EQ(CountAll(), before);
}

TEST(PlayersRecord, AddNewAndRemoveLeaveSeatNumbersAlone) {
    Players players;
    for (int seat = 0; seat < 3; ++seat) players.AddNew().dataplayer.playerindex = seat;
    EXPECT_EQ(players.playerslist[1].dataplayer.playertype, PlayerType{-1});
    // A number means a position in the list, not a seat. Removing position 1 from seats 0, 1, 2
    // leaves 0, 2, so position 1 now holds seat 2: after a removal the two numbers no longer
    // agree. Positions 5 and -1 are outside the list and give false.
    EXPECT_TRUE(players.Remove(1));
    ASSERT_EQ(players.Count(), 2);
    EXPECT_EQ(players.playerslist[1].dataplayer.playerindex, 2);
    EXPECT_FALSE(players.Remove(5));
    EXPECT_FALSE(players.Remove(-1));
    Player stranger;
    EXPECT_FALSE(players.Remove(stranger));
    EXPECT_TRUE(players.Remove(players.playerslist[0]));
    EXPECT_EQ(players.playerslist[0].dataplayer.playerindex, 2);
}

struct DerivedCase {
    const char* name;
    int index;
    int expected;
};

int CountTimerAt(int index) {
    GameSettings settings;
    settings.indextimerstarted = index;
    return settings.CountTimer();
}
int LevelBotAt(int index) {
    GameSettings settings;
    settings.indexlevelbot = index;
    return settings.LevelBot();
}
int MaxRubberAt(int index) {
    GameSettings settings;
    settings.indexrubber = index;
    return settings.MaxRubber();
}
int MaxPenaltyAt(int index) {
    GameSettings settings;
    settings.indexpenaltyscore = index;
    return settings.MaxPenalytScore();
}

// Each index stands for a number of seconds, so 4 gives 60 and 9, the last entry, gives 300.
// Outside 0 to 9 the answer is 0, the same as for index 0, and not the nearest entry as with
// MaxRubber.
TEST(DerivedSettings, CountTimerFollowsTheTimerTableAndIsZeroBeyond) {
    const std::vector<int> seconds = {0, 15, 30, 45, 60, 90, 120, 180, 240, 300};
    for (int index = 0; index < 10; ++index)
        EXPECT_EQ(CountTimerAt(index), seconds[index]) << index;
    for (int index : {10, 11, 1000, -1, INT_MIN}) EXPECT_EQ(CountTimerAt(index), 0) << index;
}

TEST(DerivedSettings, TablesWithTheirOutOfRangeIndexes) {
    const std::vector<DerivedCase> levelbot = {{"0", 0, 0},  {"1", 1, 4}, {"2", 2, 5},
                                               {"3", 3, 10}, {"4", 4, 0}, {"-1", -1, 0}};
    for (const auto& c : levelbot)
        EXPECT_EQ(LevelBotAt(c.index), c.expected) << "LevelBot " << c.name;
    // Out of range: the nearest entry of the table.
    const std::vector<DerivedCase> rubber = {
        {"0", 0, 11}, {"1", 1, 21}, {"2", 2, 21}, {"max", INT_MAX, 21}, {"-1", -1, 11}};
    for (const auto& c : rubber)
        EXPECT_EQ(MaxRubberAt(c.index), c.expected) << "MaxRubber " << c.name;
    // The table has three entries, 6, 8 and 12. Index 3 is held to the last one and gives 12; -1
    // and INT_MIN are held to the first and give 6.
    const std::vector<DerivedCase> penalty = {{"0", 0, 6},  {"1", 1, 8},         {"2", 2, 12},
                                              {"3", 3, 12}, {"min", INT_MIN, 6}, {"-1", -1, 6}};
    for (const auto& c : penalty) {
        EXPECT_EQ(MaxPenaltyAt(c.index), c.expected) << "MaxPenalytScore " << c.name;
    }
    EXPECT_EQ(GameSettings{}.MaxPenalytScore(), 12);
    EXPECT_EQ(GameSettings{}.MaxRubber(), 11);
}

TEST(DerivedSettings, MaxPlayersAndFieldSize) {
    GameSettings settings;
    EXPECT_EQ(settings.MaxPlayers(), 2);
    settings.indexmaxplayers = 2;
    EXPECT_EQ(settings.MaxPlayers(), 4);
    settings.indexmaxplayers = INT_MAX;  // a damaged record must not overflow
    // MaxPlayers is the index plus 2. INT_MAX + 2 is 2147483649, more than a 32-bit int holds, so
    // the sum must not be worked out in int; the expected side is widened before adding for the
    // same reason.
    EXPECT_EQ(settings.MaxPlayers(), static_cast<long long>(INT_MAX) + 2);
    settings.indexgamename = GameName::Krevel;
    EXPECT_EQ(settings.FieldSize(), 1);
}

TEST(World, CoreBuildAnswersTheWorldBeingBuilt) {
    TestWorld world;
    CoreController& core = world.core();
    EXPECT_EQ(CoreController::CoreBuild(), &core);
    // Every controller works for this owner, and the robot logic starts stopped.
    EXPECT_EQ(&core.playersController.coreController, &core);
    EXPECT_EQ(&core.cardsController.coreController, &core);
    EXPECT_EQ(&core.scoreController.coreController, &core);
    EXPECT_EQ(&core.saveController.coreController, &core);
    EXPECT_EQ(&core.logic.coreController, &core);
    EXPECT_TRUE(core.logic.isStoped());
    EXPECT_TRUE(core.saveController.gameStateSaves.gameStatesSaveList.empty());
    EXPECT_EQ(core.gameState.gameTurn.playerturnindex, -1);
    EXPECT_TRUE(core.configSystem.robotistopscore);
    EXPECT_EQ(CoreController::limitsaves, 2);
    EXPECT_EQ(CoreController::limitplayers, 10);
}

TEST(World, TwoWorldsInOneProcessShareNothing) {
    TestWorld first(1, "one");
    TestWorld second(2, "two");
    // The second world was built last and stays current for the whole test, while the calls below
    // go to the first. A controller that reached for CoreBuild() instead of its own coreController
    // would change the second world, and the checks on it would fail.
    EXPECT_EQ(CoreController::CoreBuild(), &second.core());

    // Must be set before PreparePlayers, which makes as many players as the settings say: index 2
    // gives the 4 counted below.
    first.state().gameSettings.indexmaxplayers = 2;
    first.core().playersController.PreparePlayers();
    first.core().playersController.PrepareTurn();
    first.core().configSystem.login = "first@example.org";
    first.core().saveController.ConfigSave();
    first.core().playersController.MoveToNextPlayer();

    EXPECT_EQ(first.state().players.Count(), 4);
    EXPECT_EQ(second.state().players.Count(), 0);
    EXPECT_TRUE(second.core().configSystem.login.empty());
    EXPECT_TRUE(first.preferences().HasKey("configsystem"));
    EXPECT_FALSE(second.preferences().HasKey("configsystem"));
    EXPECT_FALSE(first.log().Lines().empty());
    EXPECT_TRUE(second.log().Lines().empty());
    EXPECT_EQ(first.core().versiontext(), "one");
    EXPECT_EQ(second.core().versiontext(), "two");
}

TEST(World, ScopeSwitchesAndRestoresTheCurrentWorld) {
    TestWorld first;
    TestWorld second;
    ASSERT_EQ(CoreController::CoreBuild(), &second.core());
    {
        // Each Scope needs a name: an unnamed temporary would end at the semicolon and the world
        // would switch back at once. The destructor restores the world that was current when the
        // Scope began, so the inner one leads back to first and the outer one to second.
        CoreController::Scope outer(first.core());
        EXPECT_EQ(CoreController::CoreBuild(), &first.core());
        {
            CoreController::Scope inner(second.core());
            EXPECT_EQ(CoreController::CoreBuild(), &second.core());
        }
        EXPECT_EQ(CoreController::CoreBuild(), &first.core());
    }
    EXPECT_EQ(CoreController::CoreBuild(), &second.core());
}

TEST(World, AWorldGoneIsNoLongerCurrent) {
    auto world = std::make_unique<TestWorld>();
    // Kept just as an address to compare with. After reset the core is destroyed, so this pointer
    // must not be followed. The test asks that CoreBuild no longer gives this address and leaves
    // open what it gives instead.
    CoreController* gone = &world->core();
    world.reset();
    EXPECT_NE(CoreController::CoreBuild(), gone);
}

}  // namespace
}  // namespace torva::test
