// The table of game variants.
#include "core/GameVariant.h"

#include <algorithm>
#include <array>

namespace torva {

namespace {

// Keeps the variants' rules in one constant table and answers lookups from it. A number from a
// record goes through GameNameOf first, which accepts only ids found in the table, and then
// VariantOf fetches the entry. The chosen entry reads or writes the settings field that fits its
// length kind and turns that index into a length.
constexpr std::array<int, 2> kTorvaLengths = {11, 21};
constexpr std::array<int, 3> kKrevelLengths = {6, 8, 12};
constexpr std::array<GameHistoryEnyEvent, 2> kKrevelCombos = {GameHistoryEnyEvent::fourends,
                                                              GameHistoryEnyEvent::fourforehead};

// The spans view the arrays above, which last for the whole program, so copied entries stay
// usable. The first entry is also the fallback of VariantOf by name.
constexpr std::array<GameVariant, 2> kVariants = {{
    {.id = GameName::Torva,
     .nameKey = "index96",
     .title = "Torva",
     .handSize = 3,
     .lengthKind = LengthKind::DealsWon,
     .lengthKey = "index94",
     .lengths = kTorvaLengths,
     .resultOrder = ResultOrder::HighestWins,
     .extraCombos = {}},
    {.id = GameName::Krevel,
     .nameKey = "index96_1",
     .title = "Krevel",
     .handSize = 4,
     .lengthKind = LengthKind::PenaltyLimit,
     .lengthKey = "index94_1",
     .lengths = kKrevelLengths,
     .resultOrder = ResultOrder::LowestWins,
     .extraCombos = kKrevelCombos},
}};

}  // namespace

bool GameVariant::KnowsCombo(GameHistoryEnyEvent combo) const {
    // Looks at the extras only, so Torva answers false for every combination.
    return std::find(extraCombos.begin(), extraCombos.end(), combo) != extraCombos.end();
}

int GameVariant::Length(int index) const {
    // Must come before the clamp, whose upper bound would be -1 for an empty table. For Krevel,
    // index 5 gives 12 and -1 gives 6.
    if (lengths.empty()) return 0;
    const int last = static_cast<int>(lengths.size()) - 1;
    return lengths[static_cast<size_t>(std::clamp(index, 0, last))];
}

int GameVariant::LengthIndex(const GameSettings& settings) const {
    return lengthKind == LengthKind::DealsWon ? settings.indexrubber : settings.indexpenaltyscore;
}

// Must pick the same field as LengthIndex, or a length set here would not be read back.
void GameVariant::SetLengthIndex(GameSettings& settings, int index) const {
    (lengthKind == LengthKind::DealsWon ? settings.indexrubber : settings.indexpenaltyscore) =
        index;
}

std::span<const GameVariant> GameVariants() {
    return kVariants;
}

std::optional<GameName> GameNameOf(int stored) {
    for (const GameVariant& variant : kVariants) {
        if (ToInt(variant.id) == stored) return variant.id;
    }
    return std::nullopt;
}

const GameVariant& VariantOf(GameName name) {
    for (const GameVariant& variant : kVariants) {
        if (variant.id == name) return variant;
    }
    return kVariants.front();  // only a value cast from outside the enumeration comes here
}

const GameVariant* VariantOf(const GameSettings& settings) {
    // Checked first so that an unknown number gives null instead of the first variant: a stored 7
    // ends as null here.
    const std::optional<GameName> name = GameNameOf(settings.indexgamename);
    return name ? &VariantOf(*name) : nullptr;
}

}  // namespace torva
