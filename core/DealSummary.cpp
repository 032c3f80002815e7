// The content of the deal summary from the seats before and after a deal's end.
#include "core/DealSummary.h"

namespace torva {

// Compares two snapshots of the same players, matched by list position, and records what the deal
// changed for each. Of rejects a running deal, an unknown variant or lists of different length, so
// both can share one index. Combos that name no existing seat are dropped. Winner later turns the
// stored index into a pointer into the summary's own seats.
std::optional<DealSummary> DealSummary::Of(const std::vector<Player>& before,
                                           const GameState& after, std::span<const Combo> combos) {
    const GameTurn& turn = after.gameTurn;
    const bool ended =
        turn.gameturnevent == GameTurnEvent::firstturn || turn.gameFinishStatus.finishgame >= 1;
    const auto& seats = after.players.playerslist;
    const GameVariant* variant = VariantOf(after.gameSettings);
    if (!ended || variant == nullptr || before.size() != seats.size()) return std::nullopt;

    DealSummary summary;
    summary.kind = variant->lengthKind;
    summary.lastDeal = turn.gameFinishStatus.finishgame >= 1;
    for (size_t i = 0; i < seats.size(); ++i) {
        Seat seat;
        seat.name = seats[i].dataplayer.playername;
        seat.cardPoints = before[i].datagamescore.subscore;
        // Subtracted in long long because two extreme stored scores could overflow int. A score
        // going from 5 to 6 gives 1; a fall from 6 to 0 gives 0.
        const long long gained =
            static_cast<long long>(seats[i].datagamescore.score) - before[i].datagamescore.score;
        seat.gained = gained > 0 ? static_cast<int>(gained) : 0;
        // A won deal counts one; the first seat that gained it won it.
        if (summary.kind == LengthKind::DealsWon && seat.gained > 0 && summary.winner < 0) {
            summary.winner = static_cast<int>(i);
        }
        summary.seats.push_back(std::move(seat));
    }
    for (const Combo& combo : combos) {
        if (combo.seat >= 0 && combo.seat < static_cast<int>(seats.size())) {
            summary.combos.push_back(combo);
        }
    }
    return summary;
}

const DealSummary::Seat* DealSummary::Winner() const {
    // A winner of -1 ends here.
    if (winner < 0 || winner >= static_cast<int>(seats.size())) return nullptr;
    return &seats[static_cast<size_t>(winner)];
}

}  // namespace torva
