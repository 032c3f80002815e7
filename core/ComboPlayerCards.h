// One found combination: which one, its holder and the cards that form it.
#pragma once

#include <vector>

#include "core/GameState.h"

namespace torva {

struct ComboPlayerCards {
    GameHistoryEnyEvent comboname = GameHistoryEnyEvent::none;
    Player* player = nullptr;  // the holder; valid while the players list is unchanged
    std::vector<Card> combocardslist;
};

}  // namespace torva
