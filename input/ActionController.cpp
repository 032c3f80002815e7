// The card under the finger: chosen on the press, moved while sliding, played on the release.
#include "input/ActionController.h"

#include "core/CoreController.h"
#include "engine/Scene.h"
#include "flow/GameController.h"
#include "input/ActionGUIButton.h"
#include "table/GUIField.h"
#include "table/GuiCard.h"
#include "ui/AudioController.h"

namespace torva {

// Carries a touch from the press to the played card. A press gathers the views of the cards that
// may be chosen in listguicard, slides pick among just those, and the release turns the chosen
// view into a card and lays it on the field. After that the move either ends through the game
// controller or the player's cards are marked again for the next choice. The view pointers are
// dropped when a touch ends, while the seat in `player` stays until the next press.
ActionController::ActionController(CoreController& core, TapController& tap, GameController& game,
                                   GUIField& field, AudioController& audio, Scene& scene)
    : coreController(core),
      tapController(tap),
      gameController(game),
      guifield(field),
      audio_(audio),
      scene_(scene) {
    tapController.scalefactor = 1;
    taps_ = tapController.onCompletedEvent.Subscribe(
        [this](const TapController::ResultatTurn* resultat) { OnCompletedEvent(resultat); });
}

void ActionController::OnCompletedEvent(const TapController::ResultatTurn* resultat) {
    if (resultat != nullptr && resultat->type == TapController::Type::Card) onCard(*resultat);
}

void ActionController::onCard(const TapController::ResultatTurn& resultat) {
    // Runs before the phase is handled, because a press empties listguicard and the views tinted
    // by the last touch could then no longer be found.
    guifield.ClearArrangeCardsColor(listguicard);
    switch (resultat.phase) {
        case TapController::Phase::Began:
            Began(resultat);
            break;
        case TapController::Phase::Moved:
            Moved(resultat);
            break;
        case TapController::Phase::Ended:
            Ended();
            break;
        default:
            break;
    }
}

// Only the candidates gathered at the press are handed to the search, so other cards on the table
// are not considered.
GuiCard* ActionController::PickUnder(Vec2 tappos) {
    const Vec2 canvas = scene_.ScreenToCanvas(tappos);
    return guifield.GetGuiCard(Vec3{canvas.x, canvas.y, 0}, listguicard);
}

void ActionController::Began(const TapController::ResultatTurn& resultat) {
    selectedcard = nullptr;
    oldselectedcard = nullptr;
    listguicard.clear();
    const Player* mover = coreController.playersController.GetCurrentlyTurnPlayer();
    // With no current player the seat is -1, and the later steps of this touch then leave the
    // hands alone.
    player = mover != nullptr ? mover->dataplayer.playerindex : -1;
    if (mover == nullptr) return;
    const TurnPlayers* entry = CurrentEntry();
    const bool passing = entry != nullptr && entry->turnevent == PlayerTurnEvent::Pass;
    const Cards* hand = coreController.gameState.cardsonfield.Hand(player);
    // During a pass any card of the hand may be chosen; otherwise only those the logic offers for
    // this kind of move.
    const std::vector<Card> candidates =
        passing ? (hand != nullptr ? hand->cardslist : std::vector<Card>{})
                : coreController.logic.GetThrowCardsByTurnType(*mover);
    for (const Card& card : candidates) {
        if (GuiCard* view = guifield.GetGuiCard(card)) listguicard.push_back(view);
    }
    GuiCard* picked = PickUnder(resultat.tappos);
    if (picked == nullptr) return;
    picked->face.color = GuiCard::kFaceChosen;
    Select(*picked);
}

void ActionController::Moved(const TapController::ResultatTurn& resultat) {
    GuiCard* picked = PickUnder(resultat.tappos);
    if (picked == nullptr) {
        // Sliding off the playable cards cancels the choice.
        oldselectedcard = nullptr;
        selectedcard = nullptr;
        return;
    }
    // Tinted again even when the card is unchanged, since onCard has just cleared the colours.
    picked->face.color = GuiCard::kFaceChosen;
    // Keeps a finger resting on one card from repeating the sound and the rearranging with each
    // drag report.
    if (picked == oldselectedcard) return;
    Select(*picked);
}

void ActionController::Select(GuiCard& card) {
    audio_.PlayCardSelect();
    oldselectedcard = &card;
    selectedcard = &card;
    if (player >= 0) guifield.ArrangePlayerCards(player, card.cardindex);
}

// The release point is not looked at: the last press or slide decided the card, so what is played
// is the card that was raised.
void ActionController::Ended() {
    if (player >= 0) guifield.ArrangePlayerCards(player, -1);
    listguicard.clear();
    // Copied out so that the touch is fully forgotten before the play, which may end the move.
    GuiCard* chosen = selectedcard;
    selectedcard = nullptr;
    oldselectedcard = nullptr;
    if (chosen == nullptr) return;
    const std::optional<Card> card = coreController.cardsController.GetCard(chosen->cardindex);
    if (card) ActionSetCards({*card});
}

// The cards are laid first, because the redraw, the buttons and the test for the move's end all
// read the field as it is afterwards.
void ActionController::ActionSetCards(const std::vector<Card>& cardslist) {
    Player* mover = coreController.playersController.GetCurrentlyTurnPlayer();
    if (mover == nullptr) return;
    coreController.cardsController.SetThrowCardsByTurnType(*mover, cardslist);
    guifield.UpdateCenterAndArange();
    if (buttons_ != nullptr) buttons_->OpenButtonPlayer();
    if (MoveComplete(*mover)) {
        gameController.ActionSetTurn(true);
        return;
    }
    guifield.MarkerPlayerCards(mover->dataplayer.playerindex);
}

// A cover is complete once its line holds as many cards as the throw line: with three thrown, the
// second cover card leaves the move open and the third ends it. Other moves are complete when the
// logic offers no further card.
bool ActionController::MoveComplete(const Player& mover) {
    const TurnPlayers* entry = CurrentEntry();
    if (entry == nullptr) return false;
    if (entry->turntype == PlayerTurnType::Cover) {
        const CardsOnField& field = coreController.gameState.cardsonfield;
        const Cards* cover = ElementAt(field.fieldlist, field.coverline);
        const Cards* thrown = ElementAt(field.fieldlist, field.throwline);
        return cover != nullptr && thrown != nullptr &&
               cover->cardslist.size() >= thrown->cardslist.size();
    }
    return coreController.logic.GetThrowCardsByTurnType(mover).empty();
}

void ActionController::CancelTouch() {
    // Read before PrepareAction, which clears isTap; `player` survives that call and still names
    // the hand to lay flat.
    const bool touching = tapController.isTap;
    PrepareAction();
    if (touching && player >= 0) guifield.ArrangePlayerCards(player, -1);
}

const TurnPlayers* ActionController::CurrentEntry() {
    GameTurn& turn = coreController.gameState.gameTurn;
    return turn.Turn(turn.playerturnindex);
}

void ActionController::PrepareAction() {
    guifield.ClearArrangeCardsColor(listguicard);
    listguicard.clear();
    selectedcard = nullptr;
    oldselectedcard = nullptr;
    tapController.isTap = false;
}

}  // namespace torva
