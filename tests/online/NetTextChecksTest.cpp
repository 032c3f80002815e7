// The e-mail check and the guest-name filter on the texts people and devices give them.
#include <string>

#include <gtest/gtest.h>

#include "online/NetTextChecks.h"

namespace torva::test {
namespace {

struct EmailCase {
    const char* what;
    std::string text;
    bool passes;
};

TEST(NetTextChecksTest, EmailPatternAsTheGameHasAlwaysReadIt) {
    // The pattern may match any part of the text, not just the whole of it. That is why an address
    // inside a sentence passes, and why a capital at the start of the local part does no harm
    // while one right after the at sign does.
    const EmailCase cases[] = {
        {"small letters, dotted domain", "ivan.petrov@mail.ru", true},
        {"capital right after the at sign", "ivan.petrov@Mail.ru", false},
        {"capital in the local part only", "Ivan@mail.ru", true},  // the match starts at "van"
        {"no dot, three letters after the at sign", "user@abc", true},
        {"no dot, two letters after the at sign", "user@ab", false},
        {"address inside a sentence", "write to me: a.b@cd.ef, thanks", true},
        {"no at sign", "ivan.petrov.mail.ru", false},
        {"nothing before the at sign", "@mail.ru", false},
        {"empty", "", false},
        {"signs the pattern allows", "a+b&c;d'e@x-y.zz", true},
        {"Cyrillic domain", "ivan@почта.рф", false},
    };
    for (const EmailCase& c : cases) {
        EXPECT_EQ(NetTextChecks::CheckEmail(c.text), c.passes) << c.what << ": " << c.text;
    }
}

TEST(NetTextChecksTest, EmailCheckOfAHugeTextFailsWithoutReadingIt) {
    // A pasted text of this size would overflow the stack of the regular expression engine.
    std::string huge(200000, 'a');
    // The text ends like a proper address, so its length is the only ground for refusing it.
    huge += "@mail.ru";
    EXPECT_FALSE(NetTextChecks::CheckEmail(huge));
    // "@mail.ru" has 8 characters, so the finished text is exactly kEmailTextLimit long: the limit
    // itself is still accepted.
    std::string atLimit(NetTextChecks::kEmailTextLimit - 8, 'a');
    atLimit += "@mail.ru";
    EXPECT_TRUE(NetTextChecks::CheckEmail(atLimit));
}

struct NameCase {
    const char* what;
    std::string model;
    std::string name;
};

TEST(NetTextChecksTest, GuestNameKeepsLettersAndDigitsOfTheFirstTwentyCharacters) {
    // The cut comes before the filter. The first 20 characters of the Galaxy name end after "5G ",
    // and dropping the spaces leaves 16. Filtering first would have let "Edit" in as well.
    const NameCase cases[] = {
        {"two letters, a hyphen and five", "QA-12345", "QA12345"},
        {"27 characters with spaces: cut first", "Galaxy S23 Ultra 5G Edition", "GalaxyS23Ultra5G"},
        {"Russian letters stay, yo goes", "Телефон Ёлка-1 ё", "Телефонлка1"},
        {"cut by characters, not bytes", "абвгдежзийклмнопрстуфх", "абвгдежзийклмнопрсту"},
        {"broken UTF-8 bytes are dropped",
         "\xff\xfe"
         "AB\xd0",
         "AB"},
        {"a cut sequence does not swallow the next letter", "\xd0Z9", "Z9"},
        {"other scripts and signs go", "Ωmega_phone (β) №5", "megaphone5"},
        {"empty", "", ""},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(NetTextChecks::CheckOnlyAlphaNumericString(c.model), c.name) << c.what;
    }
}

}  // namespace
}  // namespace torva::test
