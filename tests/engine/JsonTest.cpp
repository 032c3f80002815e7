// Tests of the JSON mechanism for records that list their fields: key order, defaults, nesting,
// refusal of malformed or mistyped texts, and round trips of the real game records.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/ConfigSystem.h"
#include "core/GameState.h"
#include "engine/Json.h"

namespace torva::test {
namespace {

// Both defaults differ from zero and empty, so a field that kept its default can be told from one
// that was merely cleared.
struct Inner {
    int count = 7;
    std::string label = "inner";

    // The names listed here are the keys in the text. A new member has to be added to the list as
    // well, or it takes no part in reading and writing.
    TORVA_FIELDS(Inner, count, label)
};

// Declared out of alphabetical order so that the key order shows it follows the declaration.
struct Sample {
    int zeta = 1;
    bool alpha = true;
    float mid = 0.5f;
    std::string name = "x";
    // The only field here that may be absent; reading takes null for it, which every other field
    // refuses.
    std::optional<std::string> note;
    Inner inner;
    std::vector<int> numbers;
    std::vector<Inner> items;
    std::vector<std::string> words;

    TORVA_FIELDS(Sample, zeta, alpha, mid, name, note, inner, numbers, items, words)
};

// Sorted keys would start with "alpha", so "zeta" in front shows the order of the list. The text
// has no spaces, and the unset note is still written, as an empty string.
TEST(JsonWrite, KeysFollowDeclarationOrderInCompactText) {
    Sample sample;
    sample.numbers = {3, -4};
    sample.items.push_back(Inner{2, "b"});
    sample.words = {"w"};
    EXPECT_EQ(json::Write(sample),
              R"({"zeta":1,"alpha":true,"mid":0.5,"name":"x","note":"","inner":{"count":7,)"
              R"("label":"inner"},"numbers":[3,-4],"items":[{"count":2,"label":"b"}],)"
              R"("words":["w"]})");
}

TEST(JsonWrite, OptionalStringIsWrittenAsItsTextOrEmpty) {
    Sample sample;
    // Absent and empty give the same text, so the difference is lost on writing: a note that was
    // absent reads back as present and empty.
    EXPECT_EQ(json::Value::parse(json::Write(sample))["note"], "");
    sample.note = "said";
    EXPECT_EQ(json::Value::parse(json::Write(sample))["note"], "said");
}

TEST(JsonWrite, InvalidUtf8StillGivesTextThatReadsBack) {
    Sample sample;
    // The bytes FF and FE occur nowhere in valid UTF-8, and C3 below announces a second byte that
    // never comes.
    sample.name = std::string("ab\xff\xfe") + "cd";
    sample.words = {std::string("\xc3")};  // a cut two-byte sequence
    const std::string text = json::Write(sample);
    // Read refuses text with bad UTF-8, so a writer that passed the bytes through would produce a
    // record nobody could load.
    const auto back = json::Read<Sample>(text);
    ASSERT_TRUE(back.has_value()) << text;
    // Only the good ends are compared, which leaves open how many replacement signs stand between
    // them.
    EXPECT_EQ(back->name.substr(0, 2), "ab");
    EXPECT_EQ(back->name.substr(back->name.size() - 2), "cd");
    EXPECT_NE(back->name, sample.name);  // the bad bytes were replaced, not kept
    ASSERT_EQ(back->words.size(), 1u);
}

// The length 12 given for the NUL text is needed because a plain literal would end at the NUL: 4
// characters before it, the NUL itself and 7 after.
TEST(JsonWrite, TextIsTheLibrarysOwnCompactTextForEveryKindOfString) {
    // The fast writer must give, byte for byte, what the JSON library gives for the same record.
    const std::vector<std::string> texts = {
        "",
        "plain",
        "Дама ♦ Ёж",
        "quote \" backslash \\ slash /",
        std::string("controls \b\f\n\r\t \x01\x1f end"),
        std::string("nul \0 inside", 12),
        "\x7f delete",
        "broken \xff\xfe bytes",
        "cut \xd0",
        "overlong \xc0\xaf",
        "surrogate \xed\xa0\x80",
        "astral \xf0\x9f\x82\xa1",
    };
    // Each text goes through a plain string, an optional, a list and a nested record, so every
    // place where the writer puts a string is compared.
    for (const std::string& text : texts) {
        Sample sample;
        sample.name = text;
        sample.note = text;
        sample.words = {text, "x"};
        // The lowest and highest int. The lowest is written as -2147483647 - 1 because 2147483648
        // does not fit in an int before the minus is applied.
        sample.items = {Inner{-2147483647 - 1, text}, Inner{2147483647, ""}};
        sample.numbers = {0, -1, 42};
        // Has no exact binary form, so the two writers agree only if they turn a float into digits
        // in the same way.
        sample.mid = -1234.5678f;
        // The indent of -1 asks for compact text. The replace handler is needed because dump
        // otherwise throws on invalid UTF-8, which several of the texts contain.
        const std::string expected =
            json::ToValue(sample).dump(-1, ' ', false, json::Value::error_handler_t::replace);
        EXPECT_EQ(json::Write(sample), expected) << text;
    }
}

TEST(JsonRead, MissingKeysKeepDefaultsAtEveryLevel) {
    const auto sample =
        json::Read<Sample>(R"({"name":"set","inner":{"label":"given"},"items":[{"count":5},{}]})");
    ASSERT_TRUE(sample.has_value());
    EXPECT_EQ(sample->zeta, 1);
    EXPECT_TRUE(sample->alpha);
    EXPECT_FLOAT_EQ(sample->mid, 0.5f);
    EXPECT_EQ(sample->name, "set");
    EXPECT_FALSE(sample->note.has_value());
    EXPECT_EQ(sample->inner.count, 7);
    EXPECT_EQ(sample->inner.label, "given");
    // The second item was an empty object: it still makes an element, and that element starts from
    // Inner's own defaults, 7 and "inner".
    ASSERT_EQ(sample->items.size(), 2u);
    EXPECT_EQ(sample->items[0].count, 5);
    EXPECT_EQ(sample->items[0].label, "inner");
    EXPECT_EQ(sample->items[1].count, 7);
    EXPECT_EQ(sample->items[1].label, "inner");
}

TEST(JsonRead, EmptyObjectGivesTheDefaultsOfARealRecord) {
    const auto state = json::Read<GameState>("{}");
    ASSERT_TRUE(state.has_value());
    // The defaults checked here are all other than zero, so a reader that cleared the record first
    // would fail.
    EXPECT_EQ(state->cardsonfield.coverline, 1);
    EXPECT_EQ(state->gameSettings.indexpenaltyscore, 2);
    EXPECT_EQ(state->gameSettings.maxscore, 31);
    EXPECT_EQ(state->gameTurn.playerturnindex, -1);
    EXPECT_EQ(state->gameTurn.gameHistory.card, -1);
}

// An unknown key has to be skipped together with its whole value, however nested, or the reader
// would lose its place before "zeta". They are tried before, between and after the known keys, and
// inside a nested record.
TEST(JsonRead, UnknownKeysAreIgnored) {
    const auto sample = json::Read<Sample>(
        R"({"extra":[1,{"deep":null}],"zeta":9,"inner":{"other":"y","count":3},"z":{}})");
    ASSERT_TRUE(sample.has_value());
    EXPECT_EQ(sample->zeta, 9);
    EXPECT_EQ(sample->inner.count, 3);
}

TEST(JsonRead, FieldsTakeTheValuesGiven) {
    const auto sample = json::Read<Sample>(
        R"({"zeta":-2147483648,"alpha":false,"mid":3,"note":"n","numbers":[2147483647,0],)"
        R"("words":["a","b"],"items":[]})");
    ASSERT_TRUE(sample.has_value());
    // The lowest int is still accepted, as is the highest in the list below; one step beyond
    // either is refused in the cases of JsonReadRefuses.
    EXPECT_EQ(sample->zeta, -2147483647 - 1);
    EXPECT_FALSE(sample->alpha);
    EXPECT_FLOAT_EQ(sample->mid, 3.0f);  // a whole number is a valid float
    // An absent note would not compare equal, so this also checks that the field is set.
    EXPECT_EQ(sample->note, "n");
    EXPECT_EQ(sample->numbers, (std::vector<int>{2147483647, 0}));
    EXPECT_EQ(sample->words, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(sample->items.empty());
}

TEST(JsonRead, NullClearsAnOptionalString) {
    const auto sample = json::Read<Sample>(R"({"note":null})");
    ASSERT_TRUE(sample.has_value());
    // Null is taken as "absent" only for an optional string; the same null for `name` refuses the
    // whole record.
    EXPECT_FALSE(sample->note.has_value());
    const auto login = json::Read<NetDataLogin>(R"({"error":"1001"})");
    ASSERT_TRUE(login.has_value());
    EXPECT_EQ(login->error, "1001");
}

// `what` also becomes the end of the test's name, so it uses underscores instead of spaces. The
// text is a std::string, so it may hold any bytes.
struct BadText {
    const char* what;
    std::string text;
};

// Names the case instead of dumping its bytes when a case fails.
void PrintTo(const BadText& bad, std::ostream* out) {
    *out << bad.what;
}

class JsonReadRefuses : public ::testing::TestWithParam<BadText> {};

TEST_P(JsonReadRefuses, GivesNoRecord) {
    // One wrong value at any depth means no record at all; the caller never gets one that is
    // partly filled.
    EXPECT_FALSE(json::Read<Sample>(GetParam().text));
}

// A number's spelling counts: 1.0 is refused for an int though its value is whole, while a float
// takes a whole number. 18446744073709551616 is 2 to the power of 64, one more than an unsigned
// 64-bit integer holds, so it must not wrap round to 0. 1e39 fits a double but exceeds the largest
// float, about 3.4e38, and is refused instead of becoming infinity.
INSTANTIATE_TEST_SUITE_P(
    BadTexts, JsonReadRefuses,
    ::testing::Values(
        BadText{"empty", ""}, BadText{"blank", "   "}, BadText{"word", "nope"},
        BadText{"unclosed", R"({"zeta":1)"}, BadText{"trailing_comma", R"({"zeta":1,})"},
        BadText{"trailing_text", R"({"zeta":1} x)"}, BadText{"single_quotes", "{'zeta':1}"},
        BadText{"bad_utf8_in_text", "{\"name\":\"a\xff\"}"}, BadText{"array", "[]"},
        BadText{"number", "12"}, BadText{"string", R"("{}")"}, BadText{"null", "null"},
        BadText{"string_for_int", R"({"zeta":"1"})"}, BadText{"float_for_int", R"({"zeta":1.5})"},
        BadText{"whole_float_for_int", R"({"zeta":1.0})"},
        BadText{"int_above_32_bits", R"({"zeta":2147483648})"},
        BadText{"int_below_32_bits", R"({"zeta":-2147483649})"},
        BadText{"huge_int", R"({"zeta":18446744073709551616})"},
        BadText{"bool_for_int", R"({"zeta":true})"}, BadText{"null_for_int", R"({"zeta":null})"},
        BadText{"int_for_bool", R"({"alpha":1})"},
        BadText{"string_for_bool", R"({"alpha":"true"})"},
        BadText{"string_for_float", R"({"mid":"0.5"})"},
        BadText{"float_beyond_float", R"({"mid":1e39})"},
        BadText{"int_for_string", R"({"name":5})"}, BadText{"null_for_string", R"({"name":null})"},
        BadText{"int_for_optional_string", R"({"note":5})"},
        BadText{"object_for_list", R"({"numbers":{}})"},
        BadText{"string_for_list", R"({"words":"a"})"},
        BadText{"wrong_list_element", R"({"numbers":[1,"2"]})"},
        BadText{"float_list_element", R"({"numbers":[1,2.5]})"},
        BadText{"list_for_record", R"({"inner":[]})"},
        BadText{"null_for_record", R"({"inner":null})"},
        BadText{"wrong_type_in_nested", R"({"inner":{"count":"7"}})"},
        BadText{"wrong_type_in_list_element", R"({"items":[{"count":1},{"label":3}]})"},
        BadText{"non_object_list_element", R"({"items":[1]})"}),
    [](const ::testing::TestParamInfo<BadText>& param) { return std::string(param.param.what); });

// The brackets are balanced, so the text is well formed; what is wrong is that the second bracket
// stands where a record must begin. A reader that went one call deeper for each of the 50000
// levels could run out of stack before it refused.
TEST(JsonRead, DeeplyNestedTextGivesNoRecordWithoutCrashing) {
    const std::string text =
        R"({"items":)" + std::string(50000, '[') + std::string(50000, ']') + "}";
    EXPECT_FALSE(json::Read<Sample>(text));
}

// An enum field stands in its record as the number of its underlying type.
enum class Shade : int { Red = 0, Blue = 3 };

struct Painted {
    // The default is the value 3 and not 0, so the last check of
    // JsonEnum.IsWrittenAndReadAsItsNumber can tell a default from a zero.
    Shade shade = Shade::Blue;
    std::vector<Shade> shades;

    TORVA_FIELDS(Painted, shade, shades)
};

TEST(JsonEnum, IsWrittenAndReadAsItsNumber) {
    struct Case {
        const char* text;
        Shade shade;
    };
    // An enum with a fixed underlying type can hold every value of that type, so Shade{-1} is well
    // defined although it has no name. The cases cover both named values and both ends of int.
    for (const Case& c :
         {Case{R"({"shade":0,"shades":[3,0]})", Shade::Red},
          Case{R"({"shade":3,"shades":[3,0]})", Shade::Blue},
          // Numbers the enum does not name survive as they are, both ways.
          Case{R"({"shade":-1,"shades":[3,0]})", Shade{-1}},
          Case{R"({"shade":2147483647,"shades":[3,0]})", Shade{2147483647}},
          Case{R"({"shade":-2147483648,"shades":[3,0]})", Shade{-2147483647 - 1}}}) {
        SCOPED_TRACE(c.text);
        const auto read = json::Read<Painted>(c.text);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->shade, c.shade);
        EXPECT_EQ(read->shades, (std::vector<Shade>{Shade::Blue, Shade::Red}));
        // Compared with the very text that was read, so a number changed in either direction would
        // show.
        EXPECT_EQ(json::Write(*read), c.text);
        EXPECT_EQ(json::ToValue(*read).dump(), c.text);  // the tree writes the same numbers
    }
    EXPECT_EQ(json::Write(Painted{}), R"({"shade":3,"shades":[]})");
}

// The quoted number "3" is refused like any other string, and one bad element in a list refuses
// the whole record.
TEST(JsonEnum, RefusesWhatAnIntFieldRefusesAndKeepsAnyInt) {
    for (const char* text : {R"({"shade":"Blue"})", R"({"shade":"3"})", R"({"shade":3.0})",
                             R"({"shade":true})", R"({"shade":null})", R"({"shade":2147483648})",
                             R"({"shade":-2147483649})", R"({"shades":[0,"Red"]})"}) {
        EXPECT_FALSE(json::Read<Painted>(text)) << text;
    }
    // The same in a real record.
    EXPECT_FALSE(json::Read<DataPlayer>(R"({"playertype":"Human"})"));
    // 12 is kept as it came, without a check against the named values. Code that switches on an
    // enum read from a record must therefore expect numbers it has no name for.
    const auto player = json::Read<DataPlayer>(R"({"playertype":12})");
    ASSERT_TRUE(player.has_value());
    EXPECT_EQ(player->playertype, PlayerType{12});
}

// A game in progress with every kind of field set, including the optional strings.
GameState PlayedState() {
    GameState state;
    for (int seat = 0; seat < 3; ++seat) {
        // The reference is used only until the next AddNew, which may move the players as their
        // list grows.
        Player& player = state.players.AddNew();
        // The name has Cyrillic letters and a single unpaired quote, so it reads back only if the
        // quote is escaped. Seat 2 gives the text that the round trip test looks for.
        player.dataplayer = DataPlayer{seat, seat == 0 ? PlayerType::CPU : PlayerType::Human,
                                       "Игрок \"" + std::to_string(seat)};
        player.datagamescore.date = "2026/01/31 23:59:59";
        player.datagamescore.score = 10 * seat;
        // 1.25 and -0.5 have exact binary forms, so they come back from the text unchanged.
        player.datatopscore.datalist.push_back(
            Data{1, 0, 40, 2, 1, 1.25f, -0.5f, "2026/02/01 00:00:00"});
        player.netparameters.friendslistindex = {4, 8};
        state.cardsonfield.cardshandlist.push_back(Cards{0, {Card{seat, 6 + seat, 0, 0}}});
        state.cardsonfield.cardstricklist.emplace_back();
        // Only seat 1 gets false, so a flag that was lost or moved to another seat can be noticed.
        state.gameTurn.turnPlayers.push_back(
            TurnPlayers{PlayerTurnType{seat}, PlayerTurnEvent::Pass, seat != 1});
    }
    state.players.playerslist[1].netdatalogin.error = "1100";
    // Two different cards in a fixed order: the round trip test expects 8 at position 1, and the
    // trump list below takes a copy of the first card, 34.
    state.cardsonfield.deck.cardslist = {Card{34, 14 + 11, 2, 11}, Card{8, 10 + 10, 0, 10}};
    // The second entry is left empty on purpose, so that an empty list inside a list is written
    // and read too.
    state.cardsonfield.fieldlist = {Cards{1, {Card{13, 6, 1, 0}}}, Cards{}};
    state.cardsonfield.trumplist.cardslist = {state.cardsonfield.deck.cardslist[0]};
    state.cardsonfield.throwline = 1;
    state.gameSettings.indexgamename = GameName::Krevel;
    state.gameSettings.onlyfriends = true;
    state.gameTurn.netindex = "g-77";
    state.gameTurn.playerturnindex = 2;
    state.gameTurn.gameturnindex = 41;
    state.gameTurn.gameMessage = GameMessage{"5", "привет", "6"};
    state.gameTurn.gameFinishStatus.finishgame = 1;
    return state;
}

// The records are compared through their text. A field left out by both the writer and the reader
// would keep the two texts equal, so single values are checked afterwards on the record that was
// read.
TEST(JsonRoundTrip, GameStateReadsBackToTheSameText) {
    const GameState state = PlayedState();
    const std::string text = json::Write(state);
    const auto back = json::Read<GameState>(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(json::Write(*back), text);
    // An ASSERT, because the checks below index the players directly, up to position 2.
    ASSERT_EQ(back->players.Count(), 3);
    EXPECT_EQ(back->players.playerslist[2].dataplayer.playername, "Игрок \"2");
    EXPECT_EQ(back->players.playerslist[1].netdatalogin.error, "1100");
    EXPECT_FLOAT_EQ(back->players.playerslist[0].datatopscore.datalist.at(0).elo, 1.25f);
    EXPECT_EQ(back->cardsonfield.deck.cardslist.at(1).cardindex, 8);
    EXPECT_EQ(back->cardsonfield.fieldlist.at(0).flag, 1);
    EXPECT_EQ(back->cardsonfield.trumplist.cardslist.at(0).cardindex, 34);
    EXPECT_EQ(back->gameTurn.netindex, "g-77");
    EXPECT_EQ(back->gameTurn.datetimestart, "");  // absent was written as ""
    EXPECT_FALSE(back->gameTurn.turnPlayers.at(1).isturn);
    EXPECT_EQ(back->gameTurn.gameMessage.text, "привет");
    EXPECT_TRUE(back->gameSettings.onlyfriends);
}

TEST(JsonRoundTrip, ConfigSystemReadsBackToTheSameText) {
    ConfigSystem config;
    config.sfx = true;
    config.robotistopscore = false;
    // The last name ends in a backslash: written without escaping, it would swallow the closing
    // quote and spoil the rest of the text.
    config.playernames = {"№1", "№2", "with \"quotes\" and \\"};
    config.limitplayers = 10;
    config.login = "user@example.org";
    config.selectface = 3;
    const std::string text = json::Write(config);
    const auto back = json::Read<ConfigSystem>(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(json::Write(*back), text);
    // One flag is true and the other false, so a reader that gave both the same value would fail
    // one of the two checks.
    EXPECT_TRUE(back->sfx);
    EXPECT_FALSE(back->robotistopscore);
    EXPECT_EQ(back->playernames, config.playernames);
    EXPECT_EQ(back->login, "user@example.org");
    EXPECT_EQ(back->selectface, 3);
}

}  // namespace
}  // namespace torva::test
