// Composes the deal summary's lines from the text tables.
#include "ui/DealSummaryText.h"

#include "ui/LocalizationText.h"
#include "ui/ScreenTexts.h"

namespace torva {

namespace {

// Replaces the first `marker` of `pattern` with `value`; a pattern without it stays as it is.
std::string Fill(std::string pattern, std::string_view marker, const std::string& value) {
    // One call replaces one marker, so nested calls with the same marker fill a pattern from left
    // to right.
    const size_t at = pattern.find(marker);
    if (at != std::string::npos) pattern.replace(at, marker.size(), value);
    return pattern;
}

}  // namespace

std::string DealSummaryText::Title() const {
    return labels_.Get("deal_over");
}

std::string DealSummaryText::Hint() const {
    return labels_.Get("deal_tap_on");
}

// The results come before the combinations, and both helpers append to the same list, so the call
// order is the order on the panel.
std::vector<std::string> DealSummaryText::Lines(const DealSummary& summary) const {
    std::vector<std::string> lines;
    AddResults(summary, lines);
    AddCombos(summary, lines);
    return lines;
}

void DealSummaryText::AddResults(const DealSummary& summary,
                                 std::vector<std::string>& lines) const {
    // A game counted in won deals names a single winner; any other kind lists the seats with their
    // penalties.
    if (summary.kind == LengthKind::DealsWon) {
        const DealSummary::Seat* winner = summary.Winner();
        if (winner == nullptr) {
            lines.push_back(labels_.Get("deal_no_winner"));
            return;
        }
        // The inner Fill runs first and puts in the name, then the outer one puts in the card
        // points.
        lines.push_back(Fill(Fill(labels_.Get("deal_won"), "%s", winner->name), "%d",
                             std::to_string(winner->cardPoints)));
        return;
    }
    lines.push_back(labels_.Get("deal_penalties"));
    for (const DealSummary::Seat& seat : summary.seats) {
        // The two "%d" markers are told apart by order alone: card points first, then the penalty
        // gained. With a pattern such as "%s %d %d", 45 points and a penalty of 2 end in "45 2". A
        // translation must keep that order.
        lines.push_back(Fill(Fill(Fill(labels_.Get("deal_penalty_row"), "%s", seat.name), "%d",
                                  std::to_string(seat.cardPoints)),
                             "%d", std::to_string(seat.gained)));
    }
}

void DealSummaryText::AddCombos(const DealSummary& summary, std::vector<std::string>& lines) const {
    // Returning here keeps the heading from standing over an empty list.
    if (summary.combos.empty()) return;
    lines.push_back(labels_.Get("deal_combos"));
    for (const DealSummary::Combo& combo : summary.combos) {
        // A combination whose seat is outside the list is skipped, as its name could not be read.
        // With three seats, 0 to 2 are accepted.
        if (combo.seat < 0 || combo.seat >= static_cast<int>(summary.seats.size())) continue;
        const std::string& name = summary.seats[static_cast<size_t>(combo.seat)].name;
        lines.push_back(Fill(Fill(labels_.Get("deal_combo"), "%s", name), "%s",
                             texts_.GetEventCombo(combo.combo)));
    }
}

}  // namespace torva
