// The playability check of a game state.
#include "core/StateValidator.h"

#include <bitset>
#include <optional>

#include "core/GameState.h"

namespace torva {

namespace {

constexpr int kFewestSeats = 2;
constexpr int kSuits = 4;
constexpr int kFacesPerSuit = 13;  // face values 2 ... 14
constexpr int kAllCards = kSuits * kFacesPerSuit;

bool Refuse(std::string* why, const std::string& what) {
    if (why != nullptr) *why = what;
    return false;
}

std::string Text(long long number) {
    return std::to_string(number);
}

// The lowest face value of a deck of `cards` cards, built from the ace down in every suit; none
// for a size the deal never builds (not a multiple of 4 within 4 ... 52).
std::optional<int> LowestFace(int cards) {
    if (cards < kSuits || cards > kAllCards || cards % kSuits != 0) return std::nullopt;
    return (kAllCards - cards) / kSuits + 2;
}

// Whether `cardindex` (13 x suit + face value - 2) names a card of the deck whose lowest face is
// `lowest`.
bool InDeck(int cardindex, int lowest) {
    if (cardindex < 0 || cardindex >= kAllCards) return false;
    return cardindex % kFacesPerSuit + 2 >= lowest;
}

// Notes where the cards lie while the places are walked; the first fault ends the walk.
class CardCount {
public:
    explicit CardCount(int lowest) : lowest_(lowest) {}

    bool Take(const Cards& pile, const char* place, std::string* why) {
        for (const Card& card : pile.cardslist) {
            const int index = card.cardindex;
            if (!InDeck(index, lowest_)) {
                return Refuse(
                    why, "card " + Text(index) + " in the " + place + " is no card of the deck");
            }
            if (seen_.test(static_cast<size_t>(index))) {
                return Refuse(why,
                              "card " + Text(index) + " lies twice (again in the " + place + ")");
            }
            seen_.set(static_cast<size_t>(index));
        }
        return true;
    }
    bool TakeAll(const std::vector<Cards>& piles, const char* place, std::string* why) {
        for (const Cards& pile : piles) {
            if (!Take(pile, place, why)) return false;
        }
        return true;
    }
    bool Holds(int cardindex) const {
        return cardindex >= 0 && cardindex < kAllCards &&
               seen_.test(static_cast<size_t>(cardindex));
    }
    size_t Count() const { return seen_.count(); }

private:
    int lowest_;
    std::bitset<kAllCards> seen_;
};

bool SeatsConsistent(const GameState& state, std::string* why) {
    const size_t seats = state.players.playerslist.size();
    if (seats < kFewestSeats || seats > static_cast<size_t>(kSeatLimit)) {
        return Refuse(why, Text(static_cast<long long>(seats)) + " seats");
    }
    const CardsOnField& field = state.cardsonfield;
    const struct {
        size_t count;
        const char* what;
    } lists[] = {{field.cardshandlist.size(), "hands"},
                 {field.cardstricklist.size(), "trick piles"},
                 {state.gameTurn.turnPlayers.size(), "turn entries"}};
    for (const auto& list : lists) {
        if (list.count != seats) {
            return Refuse(why, Text(static_cast<long long>(list.count)) + " " + list.what +
                                   " for " + Text(static_cast<long long>(seats)) + " seats");
        }
    }
    return true;
}

// A seat of the turn: -1 (none yet) or a seat of the game.
bool SeatOrNone(int seat, size_t seats, const char* what, std::string* why) {
    if (seat >= -1 && seat < static_cast<long long>(seats)) return true;
    return Refuse(why, std::string(what) + " " + Text(seat) + " is no seat");
}

bool IndexesInRange(const GameState& state, std::string* why) {
    const GameTurn& turn = state.gameTurn;
    const size_t seats = state.players.playerslist.size();
    if (!SeatOrNone(turn.playerturnindex, seats, "playerturnindex", why) ||
        !SeatOrNone(turn.playertrickindex, seats, "playertrickindex", why)) {
        return false;
    }
    const CardsOnField& field = state.cardsonfield;
    const auto lines = static_cast<long long>(field.fieldlist.size());
    if (field.throwline < 0 || field.throwline >= lines) {
        return Refuse(why, "throwline " + Text(field.throwline) + " of " + Text(lines) + " lines");
    }
    // The cover line may be the one the next cover will open: a new trick has line 0 only and
    // coverline 1.
    if (field.coverline < 0 || field.coverline > lines) {
        return Refuse(why, "coverline " + Text(field.coverline) + " of " + Text(lines) + " lines");
    }
    const GameTurnEvent stage = turn.gameturnevent;
    if (stage < GameTurnEvent::turnplayers || stage > GameTurnEvent::firstturn) {
        return Refuse(why, "unknown stage " + Text(ToInt(stage)));
    }
    return true;
}

}  // namespace

bool StateValidator::CardsConserved(const CardsOnField& field, int maxcardsindeck,
                                    std::string* why) {
    const std::optional<int> lowest = LowestFace(maxcardsindeck);
    if (!lowest) return Refuse(why, "a deck of " + Text(maxcardsindeck) + " cards");
    CardCount count(*lowest);
    if (!count.Take(field.deck, "deck", why) ||
        !count.Take(field.beatoff, "beaten-off pile", why) ||
        !count.TakeAll(field.fieldlist, "field lines", why) ||
        !count.TakeAll(field.cardshandlist, "hands", why) ||
        !count.TakeAll(field.cardstricklist, "trick piles", why)) {
        return false;
    }
    if (count.Count() != static_cast<size_t>(maxcardsindeck)) {
        return Refuse(why, Text(static_cast<long long>(count.Count())) + " cards in play of " +
                               Text(maxcardsindeck));
    }
    for (const Card& trump : field.trumplist.cardslist) {
        if (!count.Holds(trump.cardindex)) {
            return Refuse(why, "trump card " + Text(trump.cardindex) + " is not in play");
        }
    }
    return true;
}

bool StateValidator::IsPlayable(const GameState& state, std::string* why) {
    return SeatsConsistent(state, why) && IndexesInRange(state, why) &&
           CardsConserved(state.cardsonfield, state.gameSettings.maxcardsindeck, why);
}

}  // namespace torva
