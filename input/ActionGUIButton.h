// The move buttons: which of them apply to the current move, and what each one does.
#pragma once

#include <functional>

#include "core/Enums.h"

namespace torva {

class ActionController;
class Button;
class CoreController;
class GameController;
class GUIField;
struct TurnPlayers;

class ActionGUIButton {
public:
    struct Buttons {
        Button& pass;
        Button& turn;
        Button& insuit;
        Button& purecards;
        Button& ret;
        Button& result;
        Button& cover;
    };

    // Connects every button's press to its action; `refreshPlace(seat)` redraws one player's
    // place, `showResults` opens the results panel.
    ActionGUIButton(CoreController& core, GameController& game, ActionController& action,
                    GUIField& field, const Buttons& buttons, std::function<void(int)> refreshPlace,
                    std::function<void()> showResults);
    ActionGUIButton(const ActionGUIButton&) = delete;
    ActionGUIButton& operator=(const ActionGUIButton&) = delete;

    void OpenButtonPlayer();
    // The six move buttons; HideAll also the results button.
    void HideInGame();
    void HideAll();

    void ActionPass();
    void ActionCover();
    void ActionInSuit();
    void ActionPureCardsDrop();
    void ActionReturnCard();
    void ActionTurn();
    void ActionDropAnyCard();

    CoreController& coreController;
    Button& button_pass;
    Button& button_turn;
    Button& button_insuit;
    Button& button_purecards;
    Button& button_return;
    Button& button_result;
    Button& button_cover;

private:
    TurnPlayers* CurrentEntry();
    int CurrentSeat() const;
    // Sets the current move's kind back or to a pass and shows the change.
    void SetTurnEvent(PlayerTurnEvent turnevent);
    // Lays the given cards for the current player and ends the move at once.
    void LayAndEnd(const std::vector<struct Card>& cards);
    void OpenCoverButtons(const TurnPlayers& entry);
    void OpenThrowButtons();

    GameController& game_;
    ActionController& action_;
    GUIField& field_;
    std::function<void(int)> refreshPlace_;
};

}  // namespace torva
