// Filling a seat's view: the checks, the memory of the last whole state, the swaps of cards that
// turned up, the places kept and the rest laid where the cards most likely went.
#include "core/ImaginedCards.h"

#include <array>
#include <limits>
#include <map>

#include "core/CardsController.h"
#include "core/SeatView.h"

namespace torva {

namespace {

constexpr int kSuits = 4;
constexpr int kFacesPerSuit = 13;
constexpr int kAllCards = kSuits * kFacesPerSuit;
// Stands for a placeholder while the view's own rules are asked where it lies: no card of a deck.
constexpr Card kMarker{std::numeric_limits<int>::max(), 0, 0, 0};

enum class PileKind { Deck, Beatoff, Line, Hand, Trick, None };

struct PileId {
    PileKind kind = PileKind::None;
    size_t index = 0;
    auto operator<=>(const PileId&) const = default;
};

bool Refuse(std::string* why, const std::string& what) {
    if (why != nullptr) *why = what;
    return false;
}

std::string Text(long long number) {
    return std::to_string(number);
}

// Calls `visit(id, pile)` for every pile of the field that holds cards of the game (the trump list
// only names cards lying elsewhere).
template <class Field, class Visit>
void EachPile(Field& field, Visit visit) {
    visit(PileId{PileKind::Deck, 0}, field.deck);
    visit(PileId{PileKind::Beatoff, 0}, field.beatoff);
    for (size_t i = 0; i < field.fieldlist.size(); ++i)
        visit(PileId{PileKind::Line, i}, field.fieldlist[i]);
    for (size_t i = 0; i < field.cardshandlist.size(); ++i) {
        visit(PileId{PileKind::Hand, i}, field.cardshandlist[i]);
    }
    for (size_t i = 0; i < field.cardstricklist.size(); ++i) {
        visit(PileId{PileKind::Trick, i}, field.cardstricklist[i]);
    }
}

template <class Field>
auto PileAt(Field& field, PileId id) -> decltype(&field.deck) {
    auto at = [&](auto& piles) { return id.index < piles.size() ? &piles[id.index] : nullptr; };
    switch (id.kind) {
        case PileKind::Deck:
            return &field.deck;
        case PileKind::Beatoff:
            return &field.beatoff;
        case PileKind::Line:
            return at(field.fieldlist);
        case PileKind::Hand:
            return at(field.cardshandlist);
        case PileKind::Trick:
            return at(field.cardstricklist);
        default:
            return nullptr;
    }
}

int HiddenIn(const Cards* pile) {
    if (pile == nullptr) return 0;
    int count = 0;
    for (const Card& card : pile->cardslist) count += SeatView::IsHidden(card) ? 1 : 0;
    return count;
}

// How well a card that lay in a pile of kind `from` fits an empty place in a pile of kind `to`:
// lower is better. Led and covering cards go to a trick or the beaten-off pile, dealt cards come
// from the stock, cards laid face down from a hand, and a new deal gathers everything in the stock.
int Fit(PileKind to, PileKind from) {
    static constexpr PileKind kOrder[][5] = {
        /* Deck */ {PileKind::Deck, PileKind::Trick, PileKind::Beatoff, PileKind::Hand,
                    PileKind::Line},
        /* Beatoff */
        {PileKind::Line, PileKind::Deck, PileKind::Hand, PileKind::Trick, PileKind::Beatoff},
        /* Line */
        {PileKind::Hand, PileKind::Deck, PileKind::Line, PileKind::Trick, PileKind::Beatoff},
        /* Hand */
        {PileKind::Deck, PileKind::Hand, PileKind::Line, PileKind::Trick, PileKind::Beatoff},
        /* Trick */
        {PileKind::Line, PileKind::Beatoff, PileKind::Deck, PileKind::Hand, PileKind::Trick},
    };
    const auto row = static_cast<size_t>(to);
    if (row >= std::size(kOrder)) return 5;
    for (int rank = 0; rank < 5; ++rank) {
        if (kOrder[row][rank] == from) return rank;
    }
    return 5;
}

// A card of the deck by its index, with the rank and price the deck gives it.
Card CardOf(int index) {
    const int suit = index / kFacesPerSuit;
    const int face = index % kFacesPerSuit + 2;
    const int price = CardsController::setprice(face);
    return Card{index, face + price, suit, price};
}

// The work of one fill.
class Filler {
public:
    Filler(const GameState& received, const GameState& last, long long seat)
        : seat_(seat),
          filled_(received),
          corrected_(last),
          lastView_(SeatView::Of(last, seat)),
          receivedView_(SeatView::Of(received, seat)) {}

    bool Check(std::string* why);
    void Remember();
    void SwapShownCards();
    void KeepPlaces();
    void FillTheRest();
    ImaginedCards::Filled Result() { return {std::move(filled_), std::move(swaps_)}; }

private:
    struct Place {
        PileId pile;
        size_t position = 0;
        bool hidden = false;  // a placeholder in the last state's view: an imagined card
    };

    bool InDeck(int index) const {
        return index >= 0 && index < kAllCards && index % kFacesPerSuit + 2 >= lowest_;
    }
    bool Unseen(int index) const { return InDeck(index) && !seen_[static_cast<size_t>(index)]; }
    std::optional<PileId> LosingPile(std::map<PileId, int>& losses) const;
    std::optional<int> ImaginedIn(PileId pile) const;
    // The card `index` at `place` of the corrected state, none when it is not there.
    Card* CardAt(const std::optional<Place>& place, int index);
    bool Exchange(int a, int b);
    void Put(Card& slot, int index);

    long long seat_;
    GameState filled_;
    GameState corrected_;  // the last state with the swaps made: where each card was, in truth
    GameState lastView_;
    GameState receivedView_;
    int lowest_ = 2;
    std::array<bool, kAllCards> seen_{};
    std::array<bool, kAllCards> placed_{};
    std::array<bool, kAllCards> swapped_{};
    std::array<std::optional<Place>, kAllCards> where_{};
    std::vector<ImaginedCards::Swap> swaps_;
};

bool Filler::Check(std::string* why) {
    const int cards = filled_.gameSettings.maxcardsindeck;
    if (cards < kSuits || cards > kAllCards || cards % kSuits != 0) {
        return Refuse(why, "a deck of " + Text(cards) + " cards");
    }
    lowest_ = (kAllCards - cards) / kSuits + 2;
    for (const Card& trump : filled_.cardsonfield.trumplist.cardslist) {
        if (SeatView::IsHidden(trump)) return Refuse(why, "a placeholder in the trump list");
    }
    if (!ImaginedCards::PlaceholdersUnseen(filled_, seat_)) {
        return Refuse(why, "a placeholder where seat " + Text(seat_) + " sees");
    }
    int placeholders = 0;
    int shown = 0;
    bool ok = true;
    EachPile(filled_.cardsonfield, [&](PileId, const Cards& pile) {
        for (const Card& card : pile.cardslist) {
            if (!ok) return;
            if (SeatView::IsHidden(card)) {
                ++placeholders;
            } else if (!InDeck(card.cardindex)) {
                ok = Refuse(why, "card " + Text(card.cardindex) + " is no card of the deck");
            } else if (seen_[static_cast<size_t>(card.cardindex)]) {
                ok = Refuse(why, "card " + Text(card.cardindex) + " lies twice");
            } else {
                seen_[static_cast<size_t>(card.cardindex)] = true;
                ++shown;
            }
        }
    });
    if (!ok) return false;
    if (placeholders != cards - shown) {
        return Refuse(
            why, Text(placeholders) + " placeholders for " + Text(cards - shown) + " unseen cards");
    }
    return true;
}

void Filler::Remember() {
    EachPile(corrected_.cardsonfield, [&](PileId id, const Cards& pile) {
        const Cards* view = PileAt(lastView_.cardsonfield, id);
        for (size_t i = 0; i < pile.cardslist.size(); ++i) {
            const int index = pile.cardslist[i].cardindex;
            if (!InDeck(index) || where_[static_cast<size_t>(index)]) continue;
            const bool hidden = view != nullptr && i < view->cardslist.size() &&
                                SeatView::IsHidden(view->cardslist[i]);
            where_[static_cast<size_t>(index)] = Place{id, i, hidden};
        }
    });
}

std::optional<PileId> Filler::LosingPile(std::map<PileId, int>& losses) const {
    // The other seats' hands first: a card turning up has most likely been played from one.
    std::optional<PileId> found;
    for (const auto& [id, loss] : losses) {
        if (loss <= 0) continue;
        const bool otherHand =
            id.kind == PileKind::Hand && static_cast<long long>(id.index) != seat_;
        if (otherHand) return id;
        if (!found || (id.kind == PileKind::Deck && found->kind != PileKind::Deck)) found = id;
    }
    return found;
}

std::optional<int> Filler::ImaginedIn(PileId pile) const {
    const Cards* cards = PileAt(corrected_.cardsonfield, pile);
    const Cards* view = PileAt(lastView_.cardsonfield, pile);
    if (cards == nullptr || view == nullptr) return std::nullopt;
    for (size_t i = cards->cardslist.size(); i-- > 0;) {
        const int index = cards->cardslist[i].cardindex;
        if (i < view->cardslist.size() && SeatView::IsHidden(view->cardslist[i]) && Unseen(index) &&
            !swapped_[static_cast<size_t>(index)]) {
            return index;
        }
    }
    return std::nullopt;
}

Card* Filler::CardAt(const std::optional<Place>& place, int index) {
    if (!place) return nullptr;
    Cards* pile = PileAt(corrected_.cardsonfield, place->pile);
    if (pile == nullptr || place->position >= pile->cardslist.size()) return nullptr;
    Card& card = pile->cardslist[place->position];
    return card.cardindex == index ? &card : nullptr;
}

bool Filler::Exchange(int a, int b) {
    auto& placeA = where_[static_cast<size_t>(a)];
    auto& placeB = where_[static_cast<size_t>(b)];
    Card* cardA = CardAt(placeA, a);
    Card* cardB = CardAt(placeB, b);
    if (cardA == nullptr || cardB == nullptr) return false;
    std::swap(*cardA, *cardB);
    std::swap(placeA, placeB);
    return true;
}

void Filler::SwapShownCards() {
    // How many imagined cards each pile gave up: the places a shown card may have come from.
    std::map<PileId, int> losses;
    EachPile(lastView_.cardsonfield, [&](PileId id, const Cards& pile) {
        losses[id] = HiddenIn(&pile) - HiddenIn(PileAt(filled_.cardsonfield, id));
    });
    EachPile(filled_.cardsonfield, [&](PileId id, const Cards& pile) {
        const Cards* view = PileAt(receivedView_.cardsonfield, id);
        for (size_t i = 0; i < pile.cardslist.size(); ++i) {
            const int index = pile.cardslist[i].cardindex;
            const bool seenHere = view != nullptr && i < view->cardslist.size() &&
                                  !SeatView::IsHidden(view->cardslist[i]);
            if (!seenHere || !InDeck(index)) continue;
            const auto& was = where_[static_cast<size_t>(index)];
            if (!was || !was->hidden) continue;  // seen before: the table knows where it is
            if (losses[was->pile] > 0) {
                --losses[was->pile];  // it came from where it was imagined
                continue;
            }
            const std::optional<PileId> from = LosingPile(losses);
            if (!from) continue;
            const std::optional<int> other = ImaginedIn(*from);
            if (!other) continue;
            if (!Exchange(index, *other)) continue;
            --losses[*from];
            swapped_[static_cast<size_t>(*other)] = true;
            swaps_.push_back({index, *other});
        }
    });
}

void Filler::Put(Card& slot, int index) {
    slot = CardOf(index);
    placed_[static_cast<size_t>(index)] = true;
}

void Filler::KeepPlaces() {
    EachPile(filled_.cardsonfield, [&](PileId id, Cards& pile) {
        std::vector<Card*> slots;
        for (Card& card : pile.cardslist) {
            if (SeatView::IsHidden(card)) slots.push_back(&card);
        }
        const Cards* before = PileAt(corrected_.cardsonfield, id);
        if (slots.empty() || before == nullptr) return;
        std::vector<int> kept;
        for (const Card& card : before->cardslist) {
            if (Unseen(card.cardindex) && !placed_[static_cast<size_t>(card.cardindex)]) {
                kept.push_back(card.cardindex);
            }
        }
        const size_t count = std::min(slots.size(), kept.size());
        if (id.kind == PileKind::Deck) {
            // The stock is dealt from its front: what is left of it is its back.
            for (size_t i = 0; i < count; ++i) {
                Put(*slots[slots.size() - count + i], kept[kept.size() - count + i]);
            }
            return;
        }
        for (size_t i = 0; i < count; ++i) Put(*slots[i], kept[i]);
    });
}

void Filler::FillTheRest() {
    struct Loose {
        int index;
        PileKind from;
    };
    std::vector<Loose> loose;
    EachPile(corrected_.cardsonfield, [&](PileId id, const Cards& pile) {
        for (const Card& card : pile.cardslist) {
            const int index = card.cardindex;
            if (Unseen(index) && !placed_[static_cast<size_t>(index)]) {
                placed_[static_cast<size_t>(index)] = true;
                loose.push_back({index, id.kind});
            }
        }
    });
    for (int index = 0; index < kAllCards; ++index) {
        if (Unseen(index) && !placed_[static_cast<size_t>(index)]) {
            loose.push_back({index, PileKind::None});
        }
    }
    EachPile(filled_.cardsonfield, [&](PileId id, Cards& pile) {
        for (Card& card : pile.cardslist) {
            if (!SeatView::IsHidden(card) || loose.empty()) continue;
            size_t best = 0;
            for (size_t i = 1; i < loose.size(); ++i) {
                if (Fit(id.kind, loose[i].from) < Fit(id.kind, loose[best].from)) best = i;
            }
            card = CardOf(loose[best].index);
            loose.erase(loose.begin() + static_cast<std::ptrdiff_t>(best));
        }
    });
}

}  // namespace

bool ImaginedCards::PlaceholdersUnseen(const GameState& state, long long seat) {
    for (const Card& trump : state.cardsonfield.trumplist.cardslist) {
        if (SeatView::IsHidden(trump)) return false;
    }
    // Every placeholder marked as a card: a mark the seat's own view keeps lies where it sees.
    GameState marked = state;
    EachPile(marked.cardsonfield, [](PileId, Cards& pile) {
        for (Card& card : pile.cardslist) {
            if (SeatView::IsHidden(card)) card = kMarker;
        }
    });
    bool unseen = true;
    const GameState view = SeatView::Of(std::move(marked), seat);
    EachPile(view.cardsonfield, [&](PileId, const Cards& pile) {
        for (const Card& card : pile.cardslist) {
            if (card.cardindex == kMarker.cardindex) unseen = false;
        }
    });
    return unseen;
}

std::optional<ImaginedCards::Filled> ImaginedCards::Fill(const GameState& received,
                                                         const GameState& last, long long seat,
                                                         std::string* why) {
    Filler filler(received, last, seat);
    if (!filler.Check(why)) return std::nullopt;
    filler.Remember();
    filler.SwapShownCards();
    filler.KeepPlaces();
    filler.FillTheRest();
    return filler.Result();
}

}  // namespace torva
