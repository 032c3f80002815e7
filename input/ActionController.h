// The move input's choice: turns tap reports into the card under the finger, raises it, and plays
// it when the finger lifts; a move that nothing more can follow ends by itself.
#pragma once

#include <vector>

#include "engine/Subscription.h"
#include "input/TapController.h"

namespace torva {

class ActionGUIButton;
class AudioController;
class CoreController;
class GameController;
class GUIField;
class GuiCard;
class Scene;
struct Card;
struct Player;
struct TurnPlayers;

class ActionController {
public:
    // Listens to the tap controller's reports; `scene` maps their screen pixels to the table.
    ActionController(CoreController& core, TapController& tap, GameController& game,
                     GUIField& field, AudioController& audio, Scene& scene);
    ActionController(const ActionController&) = delete;
    ActionController& operator=(const ActionController&) = delete;

    // The buttons refreshed after a card is laid; set once the buttons exist.
    void SetButtons(ActionGUIButton* buttons) { buttons_ = buttons; }

    void OnCompletedEvent(const TapController::ResultatTurn* resultat);
    void onCard(const TapController::ResultatTurn& resultat);
    // Lays the cards on the current player's line and ends the move when nothing can follow.
    void ActionSetCards(const std::vector<Card>& cardslist);
    // Forgets the touch and its candidates.
    void PrepareAction();
    // Drops a touch that ended off the table: nothing is played and the hand lies as before.
    void CancelTouch();

    CoreController& coreController;
    TapController& tapController;
    GameController& gameController;
    GUIField& guifield;
    GuiCard* selectedcard = nullptr;
    GuiCard* oldselectedcard = nullptr;
    std::vector<GuiCard*> listguicard;
    // The seat of the current player when the touch began (a seat, not a pointer: the players'
    // list is rebuilt by a new game).
    int player = -1;

private:
    void Began(const TapController::ResultatTurn& resultat);
    void Moved(const TapController::ResultatTurn& resultat);
    void Ended();
    void Select(GuiCard& card);
    GuiCard* PickUnder(Vec2 tappos);
    // Whether the current player's move can take no further card.
    bool MoveComplete(const Player& mover);
    const TurnPlayers* CurrentEntry();

    AudioController& audio_;
    Scene& scene_;
    ActionGUIButton* buttons_ = nullptr;
    Subscription taps_;  // the tap controller may outlive this one
};

}  // namespace torva
