// The screens' own fixed labels (buttons, titles, hints) that the game's text table has no key
// for, in Russian and English; looked up in the language of the moment, like every shown text.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "ui/Language.h"

namespace torva {

class ScreenTexts {
public:
    struct Entry {
        std::string_view key;
        std::string_view ru;
        std::string_view en;
    };

    explicit ScreenTexts(const Language& language) : language_(language) {}

    // The label of `key` in the current language; an unknown key gives the key itself, so a
    // missing row shows up on screen instead of an empty button.
    std::string Get(std::string_view key) const;

    static std::span<const Entry> Table();

private:
    const Language& language_;
};

}  // namespace torva
