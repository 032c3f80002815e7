// The deck, the deal and the trump; the lines of a trick; the card orders.
#include "core/CardsController.h"

#include <algorithm>
#include <array>
#include <string>

#include "core/CoreController.h"
#include "engine/Log.h"
#include "engine/Random.h"

namespace torva {

namespace {

// A card's rank is its face value plus its price, so an ace is 14 + 11 = 25 and a ten 10 + 10 =
// 20. Both must follow any change to setprice.
constexpr int kAceRank = 25;
constexpr int kTenRank = 20;
// Every shuffle draw comes from [0, 18), whatever the deck size.
constexpr int kShuffleDraw = 18;

int Size(const std::vector<Card>& list) {
    return static_cast<int>(list.size());
}

}  // namespace

CardsOnField& CardsController::Field() {
    return coreController.gameState.cardsonfield;
}

PlayerTurnType CardsController::TurnTypeOf(const Player& player) {
    // A player without an entry in the turn list gets -1, so the callers below need no null check
    // of their own.
    const TurnPlayers* entry =
        coreController.gameState.gameTurn.Turn(player.dataplayer.playerindex);
    return entry == nullptr ? PlayerTurnType{-1} : entry->turntype;
}

// --- deck, deal and trump ---------------------------------------------------------------------

int CardsController::setprice(int rank) {
    // The argument is the face value, 2 to 14, not the rank stored in a card. The prices of one
    // suit add up to 30, those of a full deck to 120.
    switch (rank) {
        case 10:
            return 10;
        case 11:
            return 2;
        case 12:
            return 3;
        case 13:
            return 4;
        case 14:
            return 11;
        default:
            return 0;
    }
}

void CardsController::PrepareDeck() {
    CardsOnField& field = Field();
    field.ClearAll();
    // Outside 4 ... 52 cards the face values would leave 2 ... 14.
    const int cards = std::clamp(coreController.gameState.gameSettings.maxcardsindeck, 4, 52);
    // 36 cards give (52 - 36) / 4 + 2 = 6, so each suit runs from six to ace. The division rounds
    // down, so a size that is no multiple of 4 grows: 38 gives 5 as the lowest value and a deck of
    // 40.
    const int lowest = (52 - cards) / 4 + 2;
    field.deck.cardslist.reserve(static_cast<size_t>(4 * (15 - lowest)));
    for (int suit = 0; suit < 4; ++suit) {
        for (int value = lowest; value <= 14; ++value) {
            const int price = setprice(value);
            // The index depends only on suit and value, never on the deck size: the six of suit 1
            // is 13 + 4 = 17 in any deck that has it.
            field.deck.cardslist.push_back(
                Card{13 * suit + (value - 2), value + price, suit, price});
        }
    }
    // A draw reaches no further than the first 18 cards left, so in one pass the last of 36 cards
    // cannot come out among the first 18. Further passes loosen that order.
    for (int pass = 0; pass < 3; ++pass) ShuffleDeck();
}

void CardsController::ShuffleDeck() {
    std::vector<Card>& deck = Field().deck.cardslist;
    std::vector<Card> shuffled;
    shuffled.reserve(deck.size());
    // The pass runs over the cards the deck holds, so no card is lost or read beyond the end.
    for (int remaining = Size(deck); remaining >= 1; --remaining) {
        // The remainder matters once fewer than 18 cards are left: a draw of 17 with 5 cards left
        // takes position 2.
        const int position = coreController.random().Range(0, kShuffleDraw) % remaining;
        shuffled.push_back(deck[static_cast<size_t>(position)]);
        deck.erase(deck.begin() + position);
    }
    deck = std::move(shuffled);
}

// Hands and trick piles get the same length, one per seat, so a seat number indexes both. A
// negative player count gives no seats, and kSeatLimit caps a large one.
void CardsController::PrepareCardsPlayers() {
    CardsOnField& field = Field();
    field.ClearCardsPlayers();
    const long long seats =
        std::clamp<long long>(coreController.gameState.gameSettings.MaxPlayers(), 0, kSeatLimit);
    field.cardshandlist.resize(static_cast<size_t>(seats));
    field.cardstricklist.resize(static_cast<size_t>(seats));
}

// Searches the field's lists by the index alone; the zeros only fill the probe. The result is a
// copy of the full card found, with its real rank and suit, or empty if no list holds it.
std::optional<Card> CardsController::GetCard(int index) {
    Cards* list = Field().GetAnyListWhereCard(Card{index, 0, 0, 0});
    if (list == nullptr) return std::nullopt;
    return list->cardslist[static_cast<size_t>(list->Find(Card{index, 0, 0, 0}))];
}

// True while the deck can still give one card to each player who is not out.
bool CardsController::CheckEqualCardsInDeck() {
    return Size(Field().deck.cardslist) >=
           coreController.playersController.CheckCountPlayersNoOutGame();
}

// Deals in rounds, starting at the seat whose turn it is. With 36 cards, three players, hands of
// 10 and 2 cards per round, five rounds deal 30 cards; the sixth finds the hands full and leaves 6
// in the deck.
void CardsController::GiveCardsToAll() {
    CardsOnField& field = Field();
    const GameSettings& settings = coreController.gameState.gameSettings;
    Players& players = coreController.gameState.players;
    if (field.deck.cardslist.empty()) return;
    while (true) {
        // Checked before each round. A rest too small to give everyone a card goes to beatoff, and
        // the deck ends up empty.
        if (!CheckEqualCardsInDeck()) {
            coreController.log().Write(
                "в колоде карт меньше чем необходимо для равной раздаче -карты в бито");
            auto& deck = field.deck.cardslist;
            field.beatoff.cardslist.insert(field.beatoff.cardslist.end(), deck.begin(), deck.end());
            deck.clear();
            return;
        }
        const long long hands = static_cast<long long>(field.cardshandlist.size());
        long long next = coreController.gameState.gameTurn.playerturnindex;
        int dealt = 0;
        for (long long step = 0; step < hands; ++step) {
            // A seat out of range becomes 0, which both wraps the round and repairs a bad starting
            // index. From seat 2 of three the order is 2, 0, 1.
            const long long seat = (next >= 0 && next < hands) ? next : 0;
            next = seat + 1;
            const Player* player = players.At(seat);
            if (player == nullptr || player->IsOutGame()) continue;
            Cards& hand = field.cardshandlist[static_cast<size_t>(seat)];
            for (int given = 0;
                 Size(hand.cardslist) < settings.maxcardsinhand &&
                 given < settings.maxcardsdistribution && !field.deck.cardslist.empty();
                 ++given, ++dealt) {
                // Copied first, because a reference into the deck would not survive the card's
                // removal from the front.
                const Card top = field.deck.cardslist.front();
                hand.TakeCardFrom(field, top);
            }
        }
        // A round that dealt nothing means no seat can take more; without this test the loop would
        // never end.
        if (dealt == 0 || field.deck.cardslist.empty()) return;
    }
}

void CardsController::SetTrump() {
    CardsOnField& field = Field();
    field.trumplist.cardslist.clear();
    const int count = coreController.gameState.gameSettings.trumpcount;
    // Trump cards stay in the deck and are only copied to the list, so the deck's size limits how
    // many can be turned up.
    for (int i = 0; i < count && field.trumplist.cardslist.size() < field.deck.cardslist.size();
         ++i) {
        AddTrump();
    }
    if (count >= 1 && field.deck.cardslist.empty()) {
        // Every card was dealt: the trump is the last card dealt, at the end of the last hand.
        for (auto hand = field.cardshandlist.rbegin(); hand != field.cardshandlist.rend(); ++hand) {
            if (!hand->cardslist.empty()) {
                field.trumplist.cardslist.push_back(hand->cardslist.back());
                break;
            }
        }
    }
}

void CardsController::AddTrump() {
    CardsOnField& field = Field();
    std::vector<Card>& deck = field.deck.cardslist;
    if (deck.empty()) return;  // no card to turn up; a placeholder would name a false trump
    std::vector<Card>& trumps = field.trumplist.cardslist;
    trumps.emplace_back();
    const size_t entry = trumps.size() - 1;
    // Each card tried moves to the back of the deck, so the trump ends up last and is dealt last.
    // For a first trump, a deck starting ace, ten, nine stops at the nine. The count allows one
    // lap at most, so a deck of nothing but aces and tens also ends, with the last card tried.
    for (size_t tries = deck.size(); tries > 0; --tries) {
        trumps[entry] = deck.front();
        std::rotate(deck.begin(), deck.begin() + 1, deck.end());
        if (trumps[0].rank != kAceRank && trumps[0].rank != kTenRank) break;
        coreController.log().Write("выпал туз или 10, следующая карта");
    }
}

void CardsController::CheckTrump() {
    CardsOnField& field = Field();
    if (coreController.gameState.gameSettings.trumpcount < 2) return;
    std::vector<Card>& trumps = field.trumplist.cardslist;
    // With the deck used up only the last trump stays. Otherwise the list is rebuilt once the deck
    // has fallen behind it: three trumps are kept with 2 cards in the deck and redone with 1. Size
    // is signed, so an empty list compares as -1 instead of wrapping round.
    if (field.deck.cardslist.empty() && trumps.size() > 1) {
        trumps.erase(trumps.begin(), trumps.end() - 1);
    } else if (Size(field.deck.cardslist) < Size(trumps) - 1) {
        SetTrump();
    }
}

// Asks whether this very card was turned up as a trump, not whether it is of the trump suit.
bool CardsController::EqualWithTrump(const Card& item) {
    return Field().trumplist.Find(item) >= 0;
}

// With several trumps the first one decides. Without any, the placeholder's suit -1 matches none
// of the suits 0 to 3, so sorting goes on without a trump.
Card CardsController::GetTrump() {
    const auto& trumps = Field().trumplist.cardslist;
    if (trumps.empty()) return Card{-1, -1, -1, 0};
    return trumps.front();
}

// --- trick play -------------------------------------------------------------------------------

std::vector<Card> CardsController::GetThrowline() {
    CardsOnField& field = Field();
    const Cards* line = field.Line(field.throwline);
    return line == nullptr ? std::vector<Card>{} : line->cardslist;
}

std::optional<std::vector<Card>> CardsController::GetCoverline() {
    CardsOnField& field = Field();
    // Empty means there is no cover line at all, while a list without cards means nothing has been
    // laid on it yet. CountOf turns both into 0.
    if (field.fieldlist.size() < 2) return std::nullopt;
    const Cards* line = field.Line(field.coverline);
    if (line == nullptr) return std::nullopt;
    return line->cardslist;
}

int CardsController::CountOf(const std::optional<std::vector<Card>>& line) const {
    return line ? Size(*line) : 0;
}

void CardsController::SetThrowCardsByTurnType(const Player& player,
                                              const std::vector<Card>& combocardslist) {
    const PlayerTurnType type = TurnTypeOf(player);
    if (type == PlayerTurnType::Throw) {
        ThrowCardByIndexLine(combocardslist, Field().throwline);
    } else if (type == PlayerTurnType::Cover) {
        ThrowCardByIndexLine(combocardslist, Field().coverline);
    }
}

void CardsController::ThrowCardByIndexLine(const std::vector<Card>& combocardslist, int indexline) {
    CardsOnField& field = Field();
    // Besides skipping a missing line, this guards the direct indexing in the sort at the end.
    if (field.Line(indexline) == nullptr) return;
    for (const Card& card : combocardslist) {
        // Looked up again each time: a move never changes the field list, but stay safe.
        Cards* line = field.Line(indexline);
        if (line != nullptr) line->TakeCardFrom(field, card);
    }
    SortCardsRank(field.fieldlist[static_cast<size_t>(indexline)].cardslist, GetTrump());
}

// Plays for the player without choosing by rank: cards are taken from the front of the hand. A
// thrower lays one card, and only if the throw line is still empty.
void CardsController::DropAnyCards(const Player& player) {
    CardsOnField& field = Field();
    const Cards* hand = field.Hand(player.dataplayer.playerindex);
    // A copy, since throwing takes cards out of the hand itself.
    const std::vector<Card> cards = hand == nullptr ? std::vector<Card>{} : hand->cardslist;
    const PlayerTurnType type = TurnTypeOf(player);
    if (type == PlayerTurnType::Throw) {
        if (!GetThrowline().empty() || cards.empty()) return;
        ThrowCardByIndexLine({cards.front()}, field.throwline);
    } else if (type == PlayerTurnType::Cover) {
        GameTurn& turn = coreController.gameState.gameTurn;
        if (TurnPlayers* entry = turn.Turn(turn.playerturnindex)) {
            entry->turnevent = PlayerTurnEvent::Pass;
        }
        // The cover must match the throw in number: 3 thrown and 1 covered leaves 2 to lay, or
        // fewer if the hand is shorter. A line already covered gives 0.
        const int missing = Size(GetThrowline()) - CountOf(GetCoverline());
        const int lay = std::clamp(missing, 0, Size(cards));
        ThrowCardByIndexLine(std::vector<Card>(cards.begin(), cards.begin() + lay),
                             field.coverline);
    }
}

// Takes back everything on the line that belongs to the player's turn type. The hand is regrouped
// even when nothing came back.
void CardsController::ReturnCards(const Player& player) {
    CardsOnField& field = Field();
    Cards* hand = field.Hand(player.dataplayer.playerindex);
    if (hand == nullptr) return;
    const PlayerTurnType type = TurnTypeOf(player);
    Cards* line = nullptr;
    if (type == PlayerTurnType::Throw) {
        line = field.Line(field.throwline);
    } else if (type == PlayerTurnType::Cover && field.fieldlist.size() >= 2) {
        line = field.Line(field.coverline);
    }
    if (line != nullptr) {
        // Copying and clearing belong together; without the clear the same cards would be in the
        // hand and on the field.
        hand->cardslist.insert(hand->cardslist.end(), line->cardslist.begin(),
                               line->cardslist.end());
        line->cardslist.clear();
    }
    GroupSuitSort(hand->cardslist, GetTrump());
}

// Looks at the hand of playertrickindex, not of the player on turn, and keeps its order. An empty
// result can mean no throw yet, no such hand or no card of the suit led.
std::vector<Card> CardsController::CheckInSuit() {
    CardsOnField& field = Field();
    const std::vector<Card> lead = GetThrowline();
    const Cards* hand = field.Hand(coreController.gameState.gameTurn.playertrickindex);
    std::vector<Card> result;
    if (lead.empty() || hand == nullptr) return result;
    for (const Card& card : hand->cardslist) {
        if (card.suit == lead.front().suit) result.push_back(card);
    }
    return result;
}

// Only proposes cards and moves none. It sorts a copy of the hand and keeps as many from its front
// as the cover line still lacks; the clamp means the resize can only shorten.
std::vector<Card> CardsController::DropPureCards(const Player& player) {
    const Cards* hand = Field().Hand(player.dataplayer.playerindex);
    std::vector<Card> cards = hand == nullptr ? std::vector<Card>{} : hand->cardslist;
    SortCardsRank(cards, GetTrump());
    const int wanted = std::clamp(Size(GetThrowline()) - CountOf(GetCoverline()), 0, Size(cards));
    cards.resize(static_cast<size_t>(wanted));
    return cards;
}

void CardsController::SetCardsToPlayerTrickFromFieldList() {
    CardsOnField& field = Field();
    const Player* holder = coreController.playersController.GetCurrentlyPlayerTrick();
    if (holder == nullptr) return;
    Cards* pile = field.Trick(holder->dataplayer.playerindex);
    if (pile == nullptr) return;
    // Each line goes onto the pile from its last card to its first: lines A B and C D are added as
    // B A D C. If the trick has no holder or pile, the field was left as it is.
    for (Cards& line : field.fieldlist) {
        pile->cardslist.insert(pile->cardslist.end(), line.cardslist.rbegin(),
                               line.cardslist.rend());
        line.cardslist.clear();
    }
    field.PrepareFieldlist();
}

// With the deck empty, one player still in the game without cards is enough for true. A seat that
// has no hand list counts as having none.
bool CardsController::CheckEndCardsOnField() {
    CardsOnField& field = Field();
    if (!field.deck.cardslist.empty()) return false;
    Players& players = coreController.gameState.players;
    for (int seat = 0; seat < players.Count(); ++seat) {
        if (players.playerslist[static_cast<size_t>(seat)].IsOutGame()) continue;
        const Cards* hand = field.Hand(seat);
        if (hand == nullptr || hand->cardslist.empty()) return true;
    }
    return false;
}

void CardsController::SortCardsRank(std::vector<Card>& groupcardsarray,
                                    const std::optional<Card>& trump) {
    // Suit -1 stands for no trump. The sort is stable, so cards the order treats as equal keep
    // their places.
    const SortCards order{trump ? trump->suit : -1};
    std::stable_sort(groupcardsarray.begin(), groupcardsarray.end(), order);
}

void CardsController::GroupSuitSort(std::vector<Card>& groupcardsarray,
                                    const std::optional<Card>& trump) {
    const int trumpSuit = trump ? trump->suit : -1;
    std::array<SuitGroup, 4> groups{};
    for (const Card& card : groupcardsarray) {
        if (card.suit < 0 || card.suit >= 4) continue;  // no such suit: no group for it
        SuitGroup& group = groups[static_cast<size_t>(card.suit)];
        group.suit = card.suit;
        // The 1000 per trump card outweighs any other suit, since all thirteen ranks of one suit
        // add up to 134. A lone trump six gives 1006, so its group takes the extreme place in the
        // order.
        group.sumrank += static_cast<long long>(card.rank) + (card.suit == trumpSuit ? 1000 : 0);
    }
    // Sorting the cards before the rebuild gives each group its inner order, because the loop
    // below picks them out in sequence.
    SortCardsRank(groupcardsarray, trump);
    std::stable_sort(groups.begin(), groups.end(), SortGroupCardsSuit{});
    std::vector<Card> rebuilt;
    rebuilt.reserve(groupcardsarray.size());
    for (const SuitGroup& group : groups) {
        // The suit is set only when a card of it is met, so a negative one marks an empty group.
        if (group.suit < 0) continue;
        for (const Card& card : groupcardsarray) {
            if (card.suit == group.suit) rebuilt.push_back(card);
        }
    }
    // Cards of no real suit stay at the end rather than vanish from the hand.
    for (const Card& card : groupcardsarray) {
        if (card.suit < 0 || card.suit >= 4) rebuilt.push_back(card);
    }
    groupcardsarray = std::move(rebuilt);
}

// --- combinations -----------------------------------------------------------------------------

std::optional<ComboPlayerCards> CardsController::CompareCardsPlayers(
    const std::vector<ComboPlayerCards>& players) {
    if (players.empty()) return std::nullopt;
    const Card trump = GetTrump();
    size_t best = 0;
    int ties = 0;  // counted over the whole call, not per challenger
    for (size_t challenger = 1; challenger < players.size(); ++challenger) {
        // Sorted copies are compared, so the entry returned keeps the card order the caller gave
        // it.
        std::vector<Card> held = players[best].combocardslist;
        std::vector<Card> other = players[challenger].combocardslist;
        SortCardsRank(held, trump);
        SortCardsRank(other, trump);
        // Compares rank by rank up to the shorter length. A higher card at any position wins for
        // the challenger: 6 and 25 against 9 and 20 wins at the second.
        for (size_t k = 0; k < other.size() && k < held.size(); ++k) {
            if (other[k].rank > held[k].rank) {
                best = challenger;
                break;
            }
            if (other[k].rank == held[k].rank) {
                ++ties;
                // The draw is 0 or 1, an even chance. Two players with the same two ranks reach 2
                // ties at the second card, and only then is the draw made.
                if (ties == Size(other) && coreController.random().Range(0, 2) == 0)
                    best = challenger;
            }
        }
    }
    return players[best];
}

}  // namespace torva
