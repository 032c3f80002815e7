// One found combination: which one, its holder and the cards that form it.
#pragma once

#include <vector>

#include "core/GameState.h"

namespace torva {

struct ComboPlayerCards {
    int comboname = 0;           // GameHistoryEnyEvent of the combination
    Player* player = nullptr;    // the holder; valid while the players list is unchanged
    std::vector<Card> combocardslist;
};

}  // namespace torva
