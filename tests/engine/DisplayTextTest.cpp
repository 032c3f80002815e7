// Outside text made safe to show: hostile names and chat lines through the cleaner.
#include <string>

#include <gtest/gtest.h>

#include "engine/DisplayText.h"

namespace torva::test {
namespace {

// Characters, not bytes: what a label shows.
std::size_t Characters(const std::string& text) {
    std::size_t count = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx, which the mask turns into 0x80, so only the
    // first byte of a sequence is counted: "я" is D1 8F and gives 1 + 0.
    for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

TEST(DisplayTextTest, HostileTextsComeOutCleanOnOneLine) {
    struct Case {
        const char* what;
        std::string text;
        std::size_t maxChars;
        std::string shown;
    };
    // Thirteen letters with twelve different direction controls between them; a control that is
    // missed shows up between its two letters.
    const std::string bidi =
        "a\u202Ab\u202Bc\u202Cd\u202De\u202Ef\u2066g\u2067h\u2068i\u2069j\u200Ek\u200Fl\u061Cm";
    // Literals are split after some \x escapes because such an escape takes every hex digit that
    // follows: "\xff" "b" joined would be one escape. The room includes the ellipsis, so "abc def"
    // in 4 gives three letters and the sign. The 40 x's with a line break after them still fit, as
    // the trailing space goes before the length counts.
    const Case cases[] = {
        {"a plain name", "Anna", 40, "Anna"},
        {"Cyrillic and signs stay", "Ира ♠ 😀", 40, "Ира ♠ 😀"},
        {"line breaks and tabs are spaces", "a\nb\tc\r\nd\u2028e", 40, "a b c d e"},
        {"a terminal's escape loses its ESC", "\x1b[31mred", 40, "[31mred"},
        {"NUL, BEL, DEL and C1 controls go",
         std::string("a\0b\x07", 4) + "c\x7f" + "d\xc2\x9b" + "e", 40, "abcde"},
        {"a right-to-left override goes", "Anna\u202Egpj.exe", 40, "Annagpj.exe"},
        {"every embedding, override, isolate and mark goes", bidi, 40, "abcdefghijklm"},
        {"a stray byte is a replacement sign",
         "a\xff"
         "b",
         40, "a\uFFFDb"},
        {"a sequence cut short at the end", "a\xe2\x82", 40, "a\uFFFD"},
        {"an overlong slash", "\xc0\xaf", 40, "\uFFFD\uFFFD"},
        {"an encoded surrogate",
         "a\xed\xa0\x80"
         "b",
         40, "a\uFFFDb"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", 40, "\uFFFD"},
        {"spaces run together and leave the ends", "  a \n\n  b  ", 40, "a b"},
        {"nothing but controls is empty", "\n\t\x1b\u202E", 40, ""},
        {"a name of exactly the room is whole", std::string(40, 'x') + "\n", 40,
         std::string(40, 'x')},
        {"a cut ends in an ellipsis", "abc def", 4, "abc\u2026"},
        {"a cut keeps whole letters", "яяяяя", 3, "яя\u2026"},
        {"no room shows nothing", "abc", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DisplayText::Clean(c.text, c.maxChars), c.shown) << c.what;
}

TEST(DisplayTextTest, TenThousandCharactersAreCutToTheRoom) {
    std::string cyrillic;
    for (int i = 0; i < 10000; ++i) cyrillic += "я";
    std::string controls;
    // Each round shows as one letter and one space, so the 39 places before the ellipsis begin and
    // end with a letter.
    for (int i = 0; i < 10000; ++i) controls += "\u202Eя\n";
    for (const std::string& text : {std::string(10000, 'x'), cyrillic, controls}) {
        const std::string shown = DisplayText::Clean(text, 40);
        EXPECT_EQ(Characters(shown), 40u);
        // size() counts bytes, so the tail is taken by the ellipsis's length in bytes, not as one
        // character.
        EXPECT_EQ(shown.substr(shown.size() - DisplayText::kEllipsis.size()),
                  DisplayText::kEllipsis);
        EXPECT_EQ(shown.find('\n'), std::string::npos);
        EXPECT_EQ(shown.find("\u202E"), std::string::npos);
    }
}

}  // namespace
}  // namespace torva::test
