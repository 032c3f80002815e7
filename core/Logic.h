// The robot player: which cards a player may play now, the robot's moves, and the tests of the
// combinations.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "core/ComboPlayerCards.h"
#include "core/GameState.h"

namespace torva {

// Chooses and lays a robot's cards and recognises combinations, holding no cards of its own:
// hands, lines and trump are reached through the core controller. The turn type decides whether
// ThrowCards or CoverCards supplies the candidates, and RunLogicTurn plays from them. ActiveLogic
// has to be called before RunLogicTurn does anything.
class CoreController;

class Logic {
public:
    // RunLogicTurn ignores this value, so all three kinds lead to the same move.
    enum class ActionType : int { TurnAI = 0, TurnHelp = 1, TurnTutorial = 2 };
    using Response = std::function<void(const std::vector<Card>&)>;

    explicit Logic(CoreController& core) : coreController(core) {}

    void StopLogic() { stopaction = true; }
    void ActiveLogic() { stopaction = false; }
    bool isStoped() const { return stopaction; }

    std::vector<Card> GetThrowCardsByTurnType(const Player& player);
    std::vector<Card> ThrowCards(const Player& player);
    std::vector<Card> CoverCards(const Player& player);
    // Returns false when the lead cannot be covered; `covcards` is then no list of candidates.
    bool NewCheckListRepCards(const Player& player, std::vector<Card>& covcards);
    bool CheckInsertCard(const std::vector<Card>& listincolumntable,
                         const std::vector<Card>& listonrepcards, const Card& thiscard);
    void DropCards(const Player& player);
    void RunLogicTurn(const Player& player, ActionType _actionType, const Response& response);

    // Combinations.
    std::optional<ComboPlayerCards> PlayerWithCombo();
    const Cards* isTorva(const Cards& cards);
    std::optional<Cards> isMoskva(const Cards& cards, int rankcard, int needcards);
    const Cards* isFourforehead(const Cards& cards);
    const Cards* isMolodka(const Cards& cards);

    // Held by reference, so the controller must outlive this object.
    CoreController& coreController;
    // Starts stopped. It holds back RunLogicTurn alone: candidates and combination tests still
    // answer.
    bool stopaction = true;

private:
    GameState& State();
    int TrumpSuit();
    // Whether `card` may stand against `target` in a cover.
    bool Beats(const Card& card, const Card& target, int trumpSuit) const;
    std::vector<Card> HandCopy(const Player& player);
    void LeadLongestSuit(const Player& player, std::vector<Card>& chosen);
    void CoverOneByOne(const Player& player, std::vector<Card>& chosen);
    std::optional<ComboPlayerCards> Found(Player& player, GameHistoryEnyEvent comboname,
                                          std::vector<Card> cards);
};

}  // namespace torva
