// The text table: fixed texts in both languages, the code mappings, the version message and the
// chat phrases, always in the language of the moment of the call.
#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "ui/LocalizationText.h"

namespace torva {
namespace {

// Strict UTF-8: no stray continuation bytes, overlong forms, surrogates or code past U+10FFFF.
bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        // The cast keeps bytes from 0x80 up positive where char is signed. Without it they would
        // compare below 0x80 and pass as ASCII.
        const auto lead = static_cast<uint8_t>(text[i]);
        size_t length = 0;
        uint32_t code = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            // The high bits of the lead give the sequence length and the mask keeps its payload.
            // For example, 0xD0 is 110 10000 in bits, so the length is 2 and the code starts as
            // 0x10.
            length = 2, code = lead & 0x1Fu;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, code = lead & 0x0Fu;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, code = lead & 0x07u;
        } else {
            // Reached by a byte of the form 10xxxxxx, which cannot begin a character, and by 0xF8
            // and above, which UTF-8 does not use.
            return false;
        }
        // Must come before the loop, which reads text[i + k] without a bounds check. A lone 0xD0
        // asks for 2 bytes where the text has 1, so it ends here.
        if (i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<uint8_t>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            // Every continuation byte adds six low bits. ED A0 80 grows from 0xD through 0x360 to
            // 0xD800, which the surrogate check then refuses.
            code = (code << 6) | (next & 0x3Fu);
        }
        // Indexed by length, so the first two entries are padding. A code below its entry would
        // have fitted a shorter form: C0 AF gives 0x2F, which is less than 0x80.
        constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[length] || code > 0x10FFFF) return false;
        if (code >= 0xD800 && code <= 0xDFFF) return false;
        i += length;
    }
    return true;
}

// Checks the checker, because the table test relies on its verdict. The four broken samples are
// each refused by a different return in IsValidUtf8.
TEST(Utf8Check, RejectsBrokenText) {
    EXPECT_TRUE(IsValidUtf8("Торва ok"));
    EXPECT_FALSE(IsValidUtf8("\xD0"));          // cut in the middle
    EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));      // overlong '/'
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));  // a surrogate
    EXPECT_FALSE(IsValidUtf8("\xA1"));          // a lone continuation byte
}

class LocalizationTextTest : public ::testing::Test {
protected:
    // Runs check once in Russian and once in English.
    template <class Check>
    void InBothLanguages(Check check) {
        // English is set last and stays set after the helper returns, so a test that goes on
        // afterwards must choose its language again.
        for (int lang : {Language::kRussian, Language::kEnglish}) {
            language.SetLanguage(lang);
            check(lang);
        }
    }

    Language language;
    // Declared after language because members are built in that order and the constructor takes
    // it. The fixed version keeps index42 independent of the real version number.
    LocalizationText text{language, "9.8.7"};
};

TEST_F(LocalizationTextTest, EveryTextIsNonEmptyValidUtf8InBothLanguages) {
    // An empty table would let the loop below pass without checking a single text.
    ASSERT_FALSE(LocalizationText::Table().empty());
    for (const LocalizationText::Entry& entry : LocalizationText::Table()) {
        EXPECT_TRUE(entry.key.starts_with("index")) << entry.key;
        EXPECT_FALSE(entry.ru.empty()) << entry.key;
        EXPECT_FALSE(entry.en.empty()) << entry.key;
        EXPECT_TRUE(IsValidUtf8(entry.ru)) << entry.key;
        EXPECT_TRUE(IsValidUtf8(entry.en)) << entry.key;
    }
    // The version message and the chat phrases are also read through their methods, so what a
    // caller receives is checked and not just the rows.
    InBothLanguages([&](int lang) {
        EXPECT_TRUE(IsValidUtf8(text.index42())) << lang;
        for (const std::string& phrase : text.index100()) {
            EXPECT_FALSE(phrase.empty()) << lang;
            EXPECT_TRUE(IsValidUtf8(phrase)) << phrase;
        }
    });
}

// Reads each sample in two ways, through its method and through ByKey with the method's name. A
// method wired to a neighbour's pair fails the first comparison, a misnamed row the second.
TEST_F(LocalizationTextTest, KeysReadTheirOwnPairInTheCurrentLanguage) {
    using Key = std::string (LocalizationText::*)() const;
    struct Case {
        const char* name;
        Key key;
        std::string ru;
        std::string en;
    };
    // In the index55 row the escape \xA1 ends before the letter o, which is no hex digit. A letter
    // from a to f in that place would be read as part of the escape.
    const std::vector<Case> cases = {
        {"index1", &LocalizationText::index1, "Отмена", "Cancel"},
        {"index12", &LocalizationText::index12, "Время закончилось", "Time's up"},
        {"index23_1", &LocalizationText::index23_1, "в игре", "still playing"},
        {"index41", &LocalizationText::index41,
         "Этот игрок уже в игре, если это не Вы, сбросьте пароль",
         "This player is already signed in. If it isn't you, reset your password"},
        // The English text starts with the Cyrillic Es (U+0421), not the Latin C.
        {"index55", &LocalizationText::index55, "Жалоба...", "\xD0\xA1omplain..."},
        {"index69", &LocalizationText::index69,
         "Сбросить словарь до исходного? (Удалятся сохранения игр)",
         "Erase saved games? (Your saved games will be deleted)"},
        {"index94_1", &LocalizationText::index94_1, "Штрафы", "Penalties"},
        {"index96_2_1", &LocalizationText::index96_2_1, "Малая Москва", "Small Moskva"},
        {"index96_7", &LocalizationText::index96_7, "Нет счёта, пересдача", "No score, redeal"},
        {"index97_3", &LocalizationText::index97_3, "Счёт взяток", "Trick points"},
        {"index101", &LocalizationText::index101, "Молодца", "Well done"},
    };
    for (const Case& c : cases) {
        language.SetLanguage(Language::kRussian);
        EXPECT_EQ((text.*c.key)(), c.ru) << c.name;
        EXPECT_EQ(text.ByKey(c.name), c.ru) << c.name;
        language.SetLanguage(Language::kEnglish);
        EXPECT_EQ((text.*c.key)(), c.en) << c.name;
        EXPECT_EQ(text.ByKey(c.name), c.en) << c.name;
    }
    // An unknown key gives an empty text, not the key itself.
    EXPECT_EQ(text.ByKey("index9999"), "");
}

// Samples the start, the end or a joint of each long text instead of repeating it whole. The line
// breaks are part of the layout, so a lost or doubled one fails here.
TEST_F(LocalizationTextTest, HelpTextsKeepTheirLineBreaks) {
    language.SetLanguage(Language::kRussian);
    EXPECT_TRUE(
        text.index204().starts_with("Как зарегистрироваться.\n\n- Введите почту(логин)\n\n"));
    EXPECT_TRUE(text.index204().ends_with("\n\n- Коснитесь кнопки ВОЙТИ"));
    EXPECT_TRUE(text.index205().starts_with("Как сбросить пароль.\n\n"));
    // Three blank lines, so four breaks in a row, separate the two sections; find is used because
    // the joint lies inside the text.
    EXPECT_NE(text.index206().find("коснитесь по нему.\n\n\n\nЛичный кабинет"), std::string::npos);
    EXPECT_TRUE(text.index208().starts_with("Старшинство карт 6-7-8-9-В-Д-К-10-Т\nСтоимость"));
    EXPECT_NE(text.index208().find("\n3. 4 лба (Кревель) - больше 40 очков — например Т-Т-10-10\n"),
              std::string::npos);
    EXPECT_TRUE(text.index208().ends_with("то ход выбирается жеребьёвкой."));

    language.SetLanguage(Language::kEnglish);
    EXPECT_TRUE(text.index204().starts_with(
        "How to register.\n\n- Enter your email address (your login).\n\n"));
    EXPECT_TRUE(text.index205().ends_with("for the reset.\n\n- Tap the LOG IN button"));
    EXPECT_TRUE(text.index206().ends_with("in the online players' score table."));
    EXPECT_NE(text.index208().find("Card order: 6-7-8-9-J-Q-K-10-A\nCard points"),
              std::string::npos);
    EXPECT_TRUE(text.index208().ends_with("the lead is drawn by lot."));
}

// The string taken before the change is the caller's own and stays Russian. Whoever shows a text
// must therefore ask for it again after a language change.
TEST_F(LocalizationTextTest, ALanguageChangeShowsAtTheNextCallOnly) {
    language.SetSelectLang(Language::kRussian);
    const std::string shown = text.index24();  // e.g. the title of an open question panel
    language.SetLanguage(Language::kEnglish);
    EXPECT_EQ(shown, "Выйти?");
    EXPECT_EQ(text.index24(), "Quit?");
    language.SetSelectLang(Language::kRussian);  // without the event too
    EXPECT_EQ(text.index24(), "Выйти?");
}

// The code is a plain int so that a table can also hold values outside the known range.
struct MappingCase {
    int code;
    std::string ru;
    std::string en;
};

// Switches the language before both reads of a case, so the result does not depend on the language
// left by the case before. The mapping is a callable because the methods take different parameter
// types, and each caller converts the int itself.
void ExpectMapping(Language& language, const char* name,
                   const std::function<std::string(int)>& mapping,
                   const std::vector<MappingCase>& cases) {
    for (const MappingCase& c : cases) {
        language.SetLanguage(Language::kRussian);
        EXPECT_EQ(mapping(c.code), c.ru) << name << "(" << c.code << ")";
        language.SetLanguage(Language::kEnglish);
        EXPECT_EQ(mapping(c.code), c.en) << name << "(" << c.code << ")";
    }
}

// Codes 0 to 5 have labels. The neighbours -1 and 6 and both int limits must give an empty text,
// which catches a lookup that indexes without a range check.
TEST_F(LocalizationTextTest, ResultLabel) {
    ExpectMapping(language, "ResultLabel",
                  [&](int c) { return text.ResultLabel(ScoreResultat{c}); },
                  {{0, "Победа", "Win"},
                   {1, "Проигрыш", "Loss"},
                   {2, "Ничья", "Draw"},
                   {3, "Завершил", "Finished"},
                   {4, "в игре", "still playing"},  // lower case: it follows a name
                   {5, "Покинул", "Left"},
                   {-1, "", ""},
                   {6, "", ""},
                   {INT_MIN, "", ""},
                   {INT_MAX, "", ""}});
}

TEST_F(LocalizationTextTest, GameLabel) {
    ExpectMapping(language, "GameLabel",
                  [&](int c) { return text.GameLabel(static_cast<GameName>(c)); },
                  {{0, "Торва", "Torva"},
                   {1, "Кревель", "Krevel"},
                   {-1, "", ""},
                   {2, "", ""},
                   {INT_MAX, "", ""}});
}

// Here the fallback is a real label and not an empty text: whatever is not 1, 2 or 3 reads as
// Auto, zero and negative levels included.
TEST_F(LocalizationTextTest, GetLevelName) {
    ExpectMapping(language, "GetLevelName", [&](int c) { return text.GetLevelName(c); },
                  {{1, "Легко", "Easy"},
                   {2, "Норма", "Normal"},
                   {3, "Трудно", "Hard"},
                   {0, "Авто", "Auto"},
                   {4, "Авто", "Auto"},
                   {-1, "Авто", "Auto"},
                   {INT_MIN, "Авто", "Auto"}});
}

// The known codes have gaps: 6 and 8 lie between labelled ones and still give an empty text. A
// mapping that counts through a dense list would shift the labels after 5.
TEST_F(LocalizationTextTest, GetEventCombo) {
    ExpectMapping(language, "GetEventCombo",
                  [&](int c) { return text.GetEventCombo(GameHistoryEnyEvent{c}); },
                  {{1, "Торва", "Torva"},
                   {2, "Москва", "Moskva"},
                   {3, "Малая Москва", "Small Moskva"},
                   {4, "Молодка", "Molodka"},
                   {5, "4 конца", "Four ends"},
                   {7, "4 лба", "Four foreheads"},
                   {9, "31", "31"},
                   {0, "", ""},
                   {6, "", ""},  // noscore
                   {8, "", ""},
                   {10, "", ""},
                   {-1, "", ""},
                   {INT_MAX, "", ""}});
}

// The version stands at a different place in each language, second word in both but after a
// different opening, so the whole sentence is compared.
TEST_F(LocalizationTextTest, VersionMessageCarriesTheVersionBetweenItsFixedParts) {
    language.SetLanguage(Language::kRussian);
    EXPECT_EQ(text.index42(), "Эта 9.8.7 версия не поддерживается! Обновите приложение.");
    language.SetLanguage(Language::kEnglish);
    EXPECT_EQ(text.index42(), "Version 9.8.7 is no longer supported. Please update the app.");

    // Without a version argument the text uses kVersionText. The language is still English from
    // the step above, hence the English sentence.
    const LocalizationText running(language);
    EXPECT_EQ(running.index42(), std::string("Version ") + kVersionText +
                                     " is no longer supported. Please update the app.");
}

// Comparing whole vectors fixes the order and the number of phrases as well as their wording. The
// first ten are signs that read the same in both languages.
TEST_F(LocalizationTextTest, ChatPhrasesInOrder) {
    const std::vector<TextPair> expected = {
        {":)", ":)"},
        {":P", ":P"},
        {"XD", "XD"},
        {":D", ":D"},
        {">_<", ">_<"},
        {":]", ":]"},
        {":/", ":/"},
        {":|", ":|"},
        {":[", ":["},
        {":(", ":("},
        {"Я есть Грунт", "I am Groont"},
        {"Хмм..", "Hmm.."},
        {"Привет!", "Hello!"},
        {"Как дела", "How are you?"},
        {"Спасибо", "Thank you"},
        {"Хорошо", "Fine"},
        {"Извините", "Sorry"},
        {"Не могу играть", "I can't play"},
        {"Думаю", "Thinking..."},
        {"Ок", "Ok"},
    };
    EXPECT_EQ(LocalizationText::MessageText(), expected);
    InBothLanguages([&](int lang) {
        const std::vector<std::string> phrases = text.index100();
        // Stops this pass when the sizes differ, since the loop uses one index for both lists.
        ASSERT_EQ(phrases.size(), expected.size());
        for (size_t i = 0; i < phrases.size(); ++i) {
            // The language number doubles as the index into the pair: 0 is the Russian side, 1 the
            // English one.
            EXPECT_EQ(phrases[i], expected[i][static_cast<size_t>(lang)]) << i;
        }
    });
}

// Covers both forms: one is given the language number, the other uses the current language of its
// object. Numbers other than 0 and 1, such as 2 and -1, give the Russian side.
TEST(LocalizationLookup, PicksByLanguageAndFallsBackToRussian) {
    const TextPair pair{"Да", "Yes"};
    EXPECT_EQ(LocalizationText::localization(pair, 0), "Да");
    EXPECT_EQ(LocalizationText::localization(pair, 1), "Yes");
    EXPECT_EQ(LocalizationText::localization(pair, 2), "Да");
    EXPECT_EQ(LocalizationText::localization(pair, -1), "Да");

    Language language;
    // Built before the switch below and const, yet it answers in English afterwards, so it must
    // follow the Language object and not keep a language of its own.
    const LocalizationText text(language);
    EXPECT_EQ(text.localization(pair), "Да");
    language.SetSelectLang(Language::kEnglish);
    EXPECT_EQ(text.localization(pair), "Yes");
}

}  // namespace
}  // namespace torva
