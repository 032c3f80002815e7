// Hiding what a seat may not see.
#include "core/SeatView.h"

#include <algorithm>

namespace torva {

namespace {

// The sizes are compared first because this form of std::equal takes the second range to be at
// least as long as the first. Order counts: the same cards in another order are not equal.
bool SameCards(const Cards& a, const Cards& b) {
    return a.cardslist.size() == b.cardslist.size() &&
           std::equal(a.cardslist.begin(), a.cardslist.end(), b.cardslist.begin(),
                      [](const Card& x, const Card& y) {
                          return x.cardindex == y.cardindex && x.rank == y.rank &&
                                 x.suit == y.suit && x.price == y.price;
                      });
}

bool SamePiles(const std::vector<Cards>& a, const std::vector<Cards>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), SameCards);
}

int CountHidden(const Cards& pile) {
    return static_cast<int>(std::count_if(pile.cardslist.begin(), pile.cardslist.end(),
                                          [](const Card& c) { return SeatView::IsHidden(c); }));
}

}  // namespace

// Overwrites the cards in place, so the pile keeps its size.
void SeatView::Hide(Cards& pile) {
    std::fill(pile.cardslist.begin(), pile.cardslist.end(), kHiddenCard);
}

void SeatView::HideAllButTrumps(Cards& pile, const Cards& trumps) {
    for (Card& card : pile.cardslist) {
        // A negative result from Find means the card is not among the trumps.
        if (trumps.Find(card) < 0) card = kHiddenCard;
    }
}

// Takes the state by value, so the hiding is done on a copy and the caller's full state stays
// intact.
GameState SeatView::Of(GameState state, long long seat) {
    CardsOnField& field = state.cardsonfield;
    // The trump card was turned up for everyone: it stays named under the deck and in the hand
    // that took it with the last cards.
    HideAllButTrumps(field.deck, field.trumplist);
    Hide(field.beatoff);
    for (long long hand = 0; hand < static_cast<long long>(field.cardshandlist.size()); ++hand) {
        if (hand != seat)
            HideAllButTrumps(field.cardshandlist[static_cast<size_t>(hand)], field.trumplist);
    }
    for (Cards& pile : field.cardstricklist) Hide(pile);
    for (Cards& line : field.fieldlist) {
        // A nonzero flag marks a line laid face down; lines with flag 0 stay readable.
        if (line.flag != 0) Hide(line);
    }
    return state;
}

// Makes the seat's view and compares the piles that hiding can alter. If they match, there was
// nothing left to hide. The trump list is left out because the view never changes it.
bool SeatView::ShowsOnlyView(const GameState& state, long long seat) {
    const GameState view = Of(state, seat);
    const CardsOnField& a = state.cardsonfield;
    const CardsOnField& b = view.cardsonfield;
    return SameCards(a.deck, b.deck) && SameCards(a.beatoff, b.beatoff) &&
           SamePiles(a.cardshandlist, b.cardshandlist) &&
           SamePiles(a.cardstricklist, b.cardstricklist) && SamePiles(a.fieldlist, b.fieldlist);
}

// Adds up the placeholders in the three single piles and then in the three groups of piles, the
// trump list included.
int SeatView::HiddenCount(const GameState& state) {
    const CardsOnField& field = state.cardsonfield;
    int count = CountHidden(field.deck) + CountHidden(field.beatoff) + CountHidden(field.trumplist);
    for (const auto* piles : {&field.fieldlist, &field.cardshandlist, &field.cardstricklist}) {
        for (const Cards& pile : *piles) count += CountHidden(pile);
    }
    return count;
}

}  // namespace torva
