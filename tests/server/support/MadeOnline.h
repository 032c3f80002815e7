// The state a client sends to make an online game, made by the game's own menu: seat 0 the maker,
// the other seats Online with the net index "none", the deck prepared, step index 0.
#pragma once

#include <cstdint>

#include "core/Enums.h"
#include "core/GameState.h"

namespace torva::test {

GameState MadeOnline(GameName variant, int seats, const Player& maker, std::uint64_t seed);

}  // namespace torva::test
