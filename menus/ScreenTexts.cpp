// The rows of the screens' own labels.
#include "menus/ScreenTexts.h"

#include <array>

namespace torva {

namespace {

// One row per label; keys are lower case words joined by underscores.
constexpr std::array kRows = {
    ScreenTexts::Entry{"play", "Играть", "Play"},
    ScreenTexts::Entry{"close", "Закрыть", "Close"},
};

}  // namespace

std::span<const ScreenTexts::Entry> ScreenTexts::Table() { return kRows; }

std::string ScreenTexts::Get(std::string_view key) const {
    for (const Entry& row : kRows) {
        if (row.key == key) return std::string(language_.selectlang() == Language::kEnglish ? row.en : row.ru);
    }
    return std::string(key);
}

}  // namespace torva
