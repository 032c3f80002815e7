// The scan of one world's replies.
#include "tests/e2e/ReplyScan.h"

#include "core/SeatView.h"
#include "engine/Json.h"

namespace torva::test {

namespace {

// Kept short: a broken server could fail every poll of a game.
constexpr size_t kProblemsKept = 8;

// Hidden cards in `shown` match anything, so a pile passes when its count is right and each
// face-up card has the same index at the same position. Shown [hidden, 7] against full [3, 7]
// gives ""; shown [hidden, 5] gives "shows card 5 at 1 where the server has 7".
std::string PileDiffers(const Cards& shown, const Cards& full, const std::string& name) {
    // The counts must be equal before the loop below, which indexes `full` by positions of
    // `shown`.
    if (shown.cardslist.size() != full.cardslist.size()) {
        return name + " holds " + std::to_string(shown.cardslist.size()) + " cards, not " +
               std::to_string(full.cardslist.size());
    }
    for (size_t i = 0; i < shown.cardslist.size(); ++i) {
        const Card& card = shown.cardslist[i];
        if (!SeatView::IsHidden(card) && card.cardindex != full.cardslist[i].cardindex) {
            return name + " shows card " + std::to_string(card.cardindex) + " at " +
                   std::to_string(i) + " where the server has " +
                   std::to_string(full.cardslist[i].cardindex);
        }
    }
    return "";
}

// Stops at the first pile that differs and puts its index in the name, as in "hand 1 holds 6
// cards, not 5".
std::string LinesDiffer(const std::vector<Cards>& shown, const std::vector<Cards>& full,
                        const std::string& name) {
    if (shown.size() != full.size()) return name + " count";
    for (size_t i = 0; i < shown.size(); ++i) {
        const std::string differ = PileDiffers(shown[i], full[i], name + " " + std::to_string(i));
        if (!differ.empty()) return differ;
    }
    return "";
}

// The seat whose net index sent the request; -1 when none of the state's seats has it.
long long SeatOf(const GameState& state, const std::string& netindex) {
    for (size_t i = 0; i < state.players.playerslist.size(); ++i) {
        // Without the empty check, a request that named no sender would match a seat that has no
        // net index.
        if (!netindex.empty() && state.players.playerslist[i].netdatalogin.netindex == netindex) {
            return static_cast<long long>(i);
        }
    }
    return -1;
}

// Serves states whose step is not in the log: with nothing to compare against, a single face-up
// card in a pile is enough to report them.
bool ShowsAnyCard(const CardsOnField& field) {
    auto any = [](const Cards& pile) {
        for (const Card& card : pile.cardslist) {
            if (!SeatView::IsHidden(card)) return true;
        }
        return false;
    };
    if (any(field.deck) || any(field.beatoff) || any(field.trumplist)) return true;
    // The list holds pointers, so the vectors are walked in place and not copied.
    for (const auto* lines : {&field.fieldlist, &field.cardshandlist, &field.cardstricklist}) {
        for (const Cards& pile : *lines) {
            if (any(pile)) return true;
        }
    }
    return false;
}

}  // namespace

std::string ReplyScan::PlaceDiffers(const CardsOnField& shown, const CardsOnField& full) {
    // All six comparisons run while the list is built; the loop then picks the first non-empty
    // text, so the deck is named before a hand when both differ.
    for (const std::string& differ :
         {PileDiffers(shown.deck, full.deck, "the deck"),
          PileDiffers(shown.beatoff, full.beatoff, "the beaten-off"),
          PileDiffers(shown.trumplist, full.trumplist, "the trump"),
          LinesDiffer(shown.fieldlist, full.fieldlist, "line"),
          LinesDiffer(shown.cardshandlist, full.cardshandlist, "hand"),
          LinesDiffer(shown.cardstricklist, full.cardstricklist, "trick pile")}) {
        if (!differ.empty()) return differ;
    }
    return "";
}

void ReplyScan::ScanOne(const RecordedReply& reply, const std::map<long long, GameState>& steps,
                        ReplyScanResult& result) {
    // A cheap text search spares parsing replies that cannot hold a state.
    if (!reply.completed || reply.body.find("\"cardsonfield\"") == std::string::npos) return;
    const std::optional<GameState> state = json::Read<GameState>(reply.body);
    // A body that has the field's name but does not read as a state is passed over: neither
    // counted nor reported.
    if (!state) return;
    ++result.states;
    result.placeholders += SeatView::HiddenCount(*state);
    const long long seat = SeatOf(*state, reply.netindex);
    const long long step = state->gameTurn.gameturnindex;
    std::string problem;
    // The checks form one chain, so a reply yields at most one problem, and a breach of the view
    // is told ahead of a misplaced card. A sender found at no seat goes in as -1.
    if (!SeatView::ShowsOnlyView(*state, seat)) {
        problem = "shows seat " + std::to_string(seat) + " more than its view";
    } else if (const auto full = steps.find(step); full != steps.end()) {
        problem = PlaceDiffers(state->cardsonfield, full->second.cardsonfield);
    } else if (ShowsAnyCard(state->cardsonfield)) {
        problem = "shows cards of a step the log does not hold";
    }
    // The counters were raised above, so `states` and `placeholders` stay complete after the
    // eighth problem, when further texts are dropped.
    if (problem.empty() || result.problems.size() >= kProblemsKept) return;
    result.problems.push_back(reply.path + " step " + std::to_string(step) + " to seat " +
                              std::to_string(seat) + ": " + problem);
}

ReplyScanResult ReplyScan::Scan(const std::vector<RecordedReply>& replies,
                                const std::map<long long, GameState>& steps) {
    ReplyScanResult result;
    for (const RecordedReply& reply : replies) ScanOne(reply, steps, result);
    return result;
}

}  // namespace torva::test
