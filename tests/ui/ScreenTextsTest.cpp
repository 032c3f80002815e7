// The screens' own labels: each exists in both languages once.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "ui/ScreenTexts.h"

namespace torva::test {
namespace {

// Checks the label table row by row, then reads one label before and after a language change.
TEST(ScreenTextsTest, EveryLabelHasBothLanguagesAndOneRow) {
    std::set<std::string> keys;
    for (const ScreenTexts::Entry& row : ScreenTexts::Table()) {
        EXPECT_FALSE(row.ru.empty()) << row.key;
        EXPECT_FALSE(row.en.empty()) << row.key;
        // insert reports false in second when the key is already there, which exposes a repeated
        // row.
        EXPECT_TRUE(keys.insert(std::string(row.key)).second) << row.key << " twice";
    }
}

TEST(ScreenTextsTest, LooksUpInTheLanguageOfTheMoment) {
    Language language;
    ScreenTexts texts(language);
    EXPECT_EQ(texts.Get("back"), "Назад");
    language.SetLanguage(Language::kEnglish);
    EXPECT_EQ(texts.Get("back"), "Back");
    // An unknown key comes back unchanged, so a missing label shows its key.
    EXPECT_EQ(texts.Get("no_such_label"), "no_such_label");
}

}  // namespace
}  // namespace torva::test
