// What one deal gave each seat, told at the deal's end: the deal's winner and card points where
// the length counts deals won, every seat's penalty where it counts penalty points, and the
// combinations laid in the deal. Computed from the seats just before and after the deal's end.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/Enums.h"
#include "core/GameState.h"
#include "core/GameVariant.h"

namespace torva {

struct DealSummary {
    struct Seat {
        std::string name;
        // The card points of the seat's tricks when the deal ended.
        int cardPoints = 0;
        // What the deal added to the seat's game score: a won deal, or penalty points.
        int gained = 0;
    };
    struct Combo {
        int seat = -1;
        GameHistoryEnyEvent combo = GameHistoryEnyEvent::none;
    };

    LengthKind kind = LengthKind::DealsWon;
    // The seat that won the deal, or -1 (no winner, or a variant without winners of a deal).
    int winner = -1;
    std::vector<Seat> seats;
    std::vector<Combo> combos;
    // Whether the deal ended the game.
    bool lastDeal = false;

    // The summary of the deal that `after` shows ended, from the seats `before` its end was
    // checked; none while the deal goes on or when the records do not match.
    static std::optional<DealSummary> Of(const std::vector<Player>& before, const GameState& after,
                                         std::span<const Combo> combos);
    // The winner's seat record, or none.
    const Seat* Winner() const;
};

}  // namespace torva
