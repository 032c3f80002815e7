// The checks of what a person types on the online screens: the e-mail address and the name a
// guest is given from the device's model.
#pragma once

#include <string>
#include <string_view>

namespace torva {

class NetTextChecks {
public:
    // Whether the text holds an e-mail address somewhere in it, by the game's long-standing
    // pattern (its dots match any character, so "a@bcd" passes). Case-sensitive.
    static bool CheckEmail(std::string_view text);
    // The first 20 characters of the UTF-8 text, less every character that is not a Russian
    // letter (а to я, А to Я), a Latin letter or a digit.
    static std::string CheckOnlyAlphaNumericString(std::string_view text);

    static constexpr std::size_t kNameCharacters = 20;
    // Longer texts fail the e-mail check unread: the regular expression engine recurses once per
    // character, and a pasted book would overflow the stack.
    static constexpr std::size_t kEmailTextLimit = 1024;
};

}  // namespace torva
