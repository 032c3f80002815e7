// The deck, the deal and the trump; the lines of a trick, covers, passes and collecting the trick;
// the card orders. Works on the game state that the owner holds at the moment of each call.
#pragma once

#include <optional>
#include <vector>

#include "core/ComboPlayerCards.h"
#include "core/GameState.h"

namespace torva {

class CoreController;

// The card order of one trump suit: all non-trumps before all trumps, each part by rank, then suit.
struct SortCards {
    int trump = -1;

    long long Key(const Card& card) const {
        return (card.suit == trump ? 10000LL : 0LL) + 100LL * card.rank + 100 + card.suit;
    }
    bool operator()(const Card& a, const Card& b) const { return Key(a) < Key(b); }
};

// One suit of a hand and the sum of its ranks (trumps weigh 1000 more).
struct SuitGroup {
    int suit = -1;
    long long sumrank = 0;
};

// Orders suit groups by ascending sum.
struct SortGroupCardsSuit {
    bool operator()(const SuitGroup& a, const SuitGroup& b) const { return a.sumrank < b.sumrank; }
};

class CardsController {
public:
    explicit CardsController(CoreController& core) : coreController(core) {}

    // Deck, deal and trump.
    void PrepareDeck();
    static int setprice(int rank);
    void ShuffleDeck();
    void PrepareCardsPlayers();
    std::optional<Card> GetCard(int index);
    bool CheckEqualCardsInDeck();
    void GiveCardsToAll();
    void SetTrump();
    void AddTrump();
    void CheckTrump();
    bool EqualWithTrump(const Card& item);
    Card GetTrump();

    // Trick play.
    std::vector<Card> GetThrowline();
    std::optional<std::vector<Card>> GetCoverline();
    void SetThrowCardsByTurnType(const Player& player, const std::vector<Card>& combocardslist);
    void ThrowCardByIndexLine(const std::vector<Card>& combocardslist, int indexline);
    void DropAnyCards(const Player& player);
    void ReturnCards(const Player& player);
    std::vector<Card> CheckInSuit();
    std::vector<Card> DropPureCards(const Player& player);
    void SetCardsToPlayerTrickFromFieldList();
    bool CheckEndCardsOnField();
    static void SortCardsRank(std::vector<Card>& groupcardsarray, const std::optional<Card>& trump);
    static void GroupSuitSort(std::vector<Card>& groupcardsarray, const std::optional<Card>& trump);

    // Combinations: the one of several of the same kind that counts.
    std::optional<ComboPlayerCards> CompareCardsPlayers(
        const std::vector<ComboPlayerCards>& players);

    // The turn type of the player's seat, -1 when the seat has no turn entry.
    PlayerTurnType TurnTypeOf(const Player& player);

    CoreController& coreController;

private:
    CardsOnField& Field();
    int CountOf(const std::optional<std::vector<Card>>& line) const;
};

}  // namespace torva
