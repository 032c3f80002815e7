// The move buttons offered for the current move and their actions.
#include "input/ActionGUIButton.h"

#include "core/CoreController.h"
#include "engine/Button.h"
#include "flow/GameController.h"
#include "input/ActionController.h"
#include "table/GUIField.h"

namespace torva {

namespace {

// Shows the buttons that fit the current move and carries out their presses. The move actions hide
// the six move buttons first. Then they either change the move's state and open the buttons again
// from it, or hand the move on to the game controller. Opening sets only the buttons of its own
// kind of move, so the hiding beforehand is what removes the others. The current entry, player and
// field are read from the core at each call, so no copy here can go stale.
bool LineHoldsCards(const CardsOnField& field, int line) {
    const Cards* cards = ElementAt(field.fieldlist, line);
    return cards != nullptr && !cards->cardslist.empty();
}

}  // namespace

ActionGUIButton::ActionGUIButton(CoreController& core, GameController& game,
                                 ActionController& action, GUIField& field, const Buttons& buttons,
                                 std::function<void(int)> refreshPlace,
                                 std::function<void()> showResults)
    : coreController(core),
      button_pass(buttons.pass),
      button_turn(buttons.turn),
      button_insuit(buttons.insuit),
      button_purecards(buttons.purecards),
      button_return(buttons.ret),
      button_result(buttons.result),
      button_cover(buttons.cover),
      game_(game),
      action_(action),
      field_(field),
      refreshPlace_(std::move(refreshPlace)) {
    // The handlers capture `this`, so this object has to live as long as the buttons can be
    // pressed.
    button_pass.onClick.Add([this] { ActionPass(); });
    button_cover.onClick.Add([this] { ActionCover(); });
    button_insuit.onClick.Add([this] { ActionInSuit(); });
    button_purecards.onClick.Add([this] { ActionPureCardsDrop(); });
    button_return.onClick.Add([this] { ActionReturnCard(); });
    button_turn.onClick.Add([this] { ActionTurn(); });
    button_result.onClick.Add([show = std::move(showResults)] {
        if (show) show();
    });
}

TurnPlayers* ActionGUIButton::CurrentEntry() {
    GameTurn& turn = coreController.gameState.gameTurn;
    return turn.Turn(turn.playerturnindex);
}

// The turn index serves both as the position of the current entry and as the seat handed to the
// field and the place redraw.
int ActionGUIButton::CurrentSeat() const {
    return coreController.gameState.gameTurn.playerturnindex;
}

// Without a current entry, or for a move that is neither a cover nor a throw, the buttons stay as
// they are.
void ActionGUIButton::OpenButtonPlayer() {
    const TurnPlayers* entry = CurrentEntry();
    if (entry == nullptr) return;
    if (entry->turntype == PlayerTurnType::Cover) {
        OpenCoverButtons(*entry);
    } else if (entry->turntype == PlayerTurnType::Throw) {
        OpenThrowButtons();
    }
}

void ActionGUIButton::OpenCoverButtons(const TurnPlayers& entry) {
    const CardsOnField& field = coreController.gameState.cardsonfield;
    // Pass and purecards exclude each other: the first is offered until the player passes, the
    // second from then on.
    const bool passing = entry.turnevent == PlayerTurnEvent::Pass;
    button_pass.SetActive(!passing);
    button_purecards.SetActive(passing);
    button_return.SetActive(LineHoldsCards(field, field.coverline));
    if (passing) {
        const Player* mover = coreController.playersController.GetCurrentlyTurnPlayer();
        // The way back from a pass, offered only while the logic still finds cards to cover with.
        // Outside a pass the button is not touched and keeps the state it had.
        button_cover.SetActive(mover != nullptr &&
                               !coreController.logic.GetThrowCardsByTurnType(*mover).empty());
    }
}

// Ending the move and taking cards back both need at least one card on the throw line; the insuit
// button depends only on CheckInSuit finding cards.
void ActionGUIButton::OpenThrowButtons() {
    const CardsOnField& field = coreController.gameState.cardsonfield;
    const bool laid = LineHoldsCards(field, field.throwline);
    button_turn.SetActive(laid);
    button_insuit.SetActive(!coreController.cardsController.CheckInSuit().empty());
    button_return.SetActive(laid);
}

void ActionGUIButton::HideInGame() {
    for (Button* button : {&button_pass, &button_turn, &button_insuit, &button_purecards,
                           &button_return, &button_cover}) {
        button->SetActive(false);
    }
}

void ActionGUIButton::HideAll() {
    HideInGame();
    button_result.SetActive(false);
}

void ActionGUIButton::SetTurnEvent(PlayerTurnEvent turnevent) {
    HideInGame();
    TurnPlayers* entry = CurrentEntry();
    if (entry == nullptr) return;
    // Written before the redraws and OpenButtonPlayer, which chooses the buttons by this value.
    entry->turnevent = turnevent;
    if (refreshPlace_) refreshPlace_(CurrentSeat());
    field_.MarkerPlayerCards(CurrentSeat());
    OpenButtonPlayer();
}

void ActionGUIButton::ActionPass() {
    SetTurnEvent(PlayerTurnEvent::Pass);
}

void ActionGUIButton::ActionCover() {
    SetTurnEvent(PlayerTurnEvent::Turn);
}

void ActionGUIButton::ActionReturnCard() {
    HideInGame();
    const Player* mover = coreController.playersController.GetCurrentlyTurnPlayer();
    if (mover == nullptr) return;
    // The cards go back before the hand is arranged, with -1 for no raised card. The buttons come
    // last, since an emptied line hides the return button again.
    coreController.cardsController.ReturnCards(*mover);
    field_.ArrangePlayerCards(CurrentSeat(), -1);
    field_.MarkerPlayerCards(CurrentSeat());
    OpenButtonPlayer();
}

// Lays nothing: the cards are already on the line, and the press only ends the move.
void ActionGUIButton::ActionTurn() {
    HideInGame();
    if (CurrentEntry() == nullptr) return;
    field_.UpdateCenterAndArange();
    game_.ActionSetTurn(false);
}

// The buttons are not opened again here, because the move is over once the cards are laid. Without
// a current player nothing is laid and the move does not end.
void ActionGUIButton::LayAndEnd(const std::vector<Card>& cards) {
    const Player* mover = coreController.playersController.GetCurrentlyTurnPlayer();
    if (mover == nullptr) return;
    coreController.cardsController.SetThrowCardsByTurnType(*mover, cards);
    field_.UpdateCenterAndArange();
    game_.ActionSetTurn(false);
}

void ActionGUIButton::ActionInSuit() {
    HideInGame();
    // Asked for again at the press, not kept from when the button was shown, so the cards match
    // the present field.
    LayAndEnd(coreController.cardsController.CheckInSuit());
}

void ActionGUIButton::ActionPureCardsDrop() {
    HideInGame();
    const Player* mover = coreController.playersController.GetCurrentlyTurnPlayer();
    if (mover == nullptr) return;
    LayAndEnd(coreController.cardsController.DropPureCards(*mover));
}

// No card is chosen or laid here; once the buttons are hidden and the field's shadows reset, the
// game controller does the rest.
void ActionGUIButton::ActionDropAnyCard() {
    HideInGame();
    field_.NormShadowCard();
    game_.ActionDropAnyCard();
}

}  // namespace torva
