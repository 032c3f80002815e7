// The world's language state: what a stored value turns into and when the change is announced.
#include <gtest/gtest.h>

#include "ui/Language.h"

namespace torva {
namespace {

// Checks which language is held after construction and after each setter, and when listeners hear
// of it. SetLanguage and SetSelectLang treat stored values alike, but only SetLanguage raises
// GlobalChangeLang.
TEST(Language, StartsInRussianUntilTheConfigurationIsLoaded) {
    EXPECT_EQ(Language().selectlang(), Language::kRussian);
}

TEST(Language, UnknownStoredValuesFallBackToRussian) {
    struct Case {
        int stored;
        int expected;
    };
    // Both objects are put into English first, so ending at 0 is a real fallback and not the
    // starting value left over. For example, 2 gives 0, while 1 stays 1.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 0}, Case{-1, 0}, Case{1000, 0}}) {
        Language language;
        language.SetLanguage(Language::kEnglish);
        language.SetLanguage(c.stored);
        EXPECT_EQ(language.selectlang(), c.expected) << "stored " << c.stored;

        Language quiet;
        quiet.SetSelectLang(Language::kEnglish);
        quiet.SetSelectLang(c.stored);
        EXPECT_EQ(quiet.selectlang(), c.expected) << "stored " << c.stored;
    }
}

TEST(Language, SetLanguageAnnouncesEveryCallAndSetSelectLangNone) {
    Language language;
    int raised = 0;
    // Starts at -1, which is neither language, so the check below cannot pass unless the listener
    // ran.
    int seenByListener = -1;
    language.GlobalChangeLang.Add([&] {
        ++raised;
        seenByListener = language.selectlang();
    });

    language.SetSelectLang(Language::kEnglish);
    EXPECT_EQ(raised, 0);

    language.SetLanguage(Language::kRussian);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(seenByListener, Language::kRussian);  // already set when listeners run

    language.SetLanguage(Language::kRussian);  // the same value is announced again
    EXPECT_EQ(raised, 2);
}

TEST(Language, RaisingWithNoListenerIsHarmless) {
    Language language;
    language.GlobalChangeLang.Invoke();
    language.SetLanguage(Language::kEnglish);
    EXPECT_EQ(language.selectlang(), Language::kEnglish);
}

}  // namespace
}  // namespace torva
