// What makes each game variant itself: its name, hand size, game length, who wins and its extra
// combinations. Every question about a variant is answered here.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "core/Enums.h"
#include "core/GameState.h"

namespace torva {

// What the length of a game counts.
enum class LengthKind { DealsWon, PenaltyLimit };
// Whose score wins the game.
enum class ResultOrder { HighestWins, LowestWins };

struct GameVariant {
    GameName id;
    // The text key of the variant's name on the menus and the table.
    std::string_view nameKey;
    // The name in Latin letters, for places without the texts (the server's pages, the tools).
    std::string_view title;
    int handSize;
    LengthKind lengthKind;
    // The text key of the length's caption on the table ("Rubber", "Penalty").
    std::string_view lengthKey;
    // The lengths a game may choose, by the settings' length index.
    std::span<const int> lengths;
    ResultOrder resultOrder;
    // The combinations this variant knows beyond those every variant knows.
    std::span<const GameHistoryEnyEvent> extraCombos;

    bool KnowsCombo(GameHistoryEnyEvent combo) const;
    // The length at `index`; an index outside the table gives its nearest entry.
    int Length(int index) const;
    // The settings' length index for this variant (the rubber or the penalty score index).
    int LengthIndex(const GameSettings& settings) const;
    void SetLengthIndex(GameSettings& settings, int index) const;
    // The length of the game the settings describe.
    int GameLength(const GameSettings& settings) const { return Length(LengthIndex(settings)); }
};

// Every variant, in the order of their GameName values.
std::span<const GameVariant> GameVariants();
// The variant of a stored number; none for a number that names no variant.
std::optional<GameName> GameNameOf(int stored);
// The same for a record's field, which may hold any number read from outside.
inline std::optional<GameName> GameNameOf(GameName field) {
    return GameNameOf(ToInt(field));
}
const GameVariant& VariantOf(GameName name);
// The variant of a game's settings; none when the record names no variant.
const GameVariant* VariantOf(const GameSettings& settings);

}  // namespace torva
