// Who sees which hand in a game passed from hand to hand.
#include "table/HotSeatView.h"

#include <utility>

#include "core/CoreController.h"
#include "table/GUIField.h"
#include "table/GUIPlacePlayers.h"
#include "table/PassDevicePanel.h"

namespace torva {

HotSeatView::HotSeatView(CoreController& core, GUIField& field, GUIPlacePlayers& places,
                         PassDevicePanel& panel, std::function<void(bool held)> holdClock)
    : core_(core),
      field_(field),
      places_(places),
      panel_(panel),
      holdClock_(std::move(holdClock)) {}

bool HotSeatView::Active() const {
    const GameState& state = core_.gameState;
    if (state.gameSettings.indexgametype != GameType::Friend || !core_.configSystem.hidehands)
        return false;
    int people = 0;
    for (const Player& player : state.players.playerslist) {
        if (player.dataplayer.playertype == PlayerType::Human) ++people;
    }
    return people >= 2;
}

void HotSeatView::TableSetUp() {
    holder_ = waiting_ = -1;
    panel_.Hide();
    HoldClock(false);
    // The places are set up next with entry 0 at the bottom; every hand is dealt face down.
    field_.SetHandOver(Active() ? std::optional(GUIField::HandOver{0, -1}) : std::nullopt);
}

void HotSeatView::TurnOpened(int seat) {
    if (!Active()) {
        Restore();
        return;
    }
    const Player* player = core_.gameState.players.At(seat);
    if (player == nullptr || player->dataplayer.playertype != PlayerType::Human) {
        TurnPassed();  // a robot's move shows nobody's hand
        return;
    }
    if (seat == holder_ && !panel_.Shown()) {
        Reveal(seat);  // the device is still in this person's hands
        return;
    }
    holder_ = -1;
    waiting_ = seat;
    // Behind the opaque panel the mover's place comes to the bottom with the hand face down.
    places_.SetPlacePlayers(seat);
    field_.SetHandOver(GUIField::HandOver{seat, -1});
    field_.NormShadowCard();
    field_.RedrawGUIField();
    panel_.Show(player->dataplayer.playername);
    HoldClock(true);
}

void HotSeatView::TurnPassed() {
    const std::optional<GUIField::HandOver> view = field_.handOver();
    if (!view || view->shownSeat < 0) return;
    field_.SetHandOver(GUIField::HandOver{view->nearSeat, -1});
    field_.NormShadowCard();
    field_.ArrangePlayerCards(view->shownSeat, -1);
}

void HotSeatView::Taken() {
    panel_.Hide();
    HoldClock(false);
    const int seat = waiting_;
    waiting_ = -1;
    // A panel outlived by its turn (the game left or ended under it) shows no hand.
    if (seat < 0 || seat != core_.gameState.gameTurn.playerturnindex) return;
    // The setting switched off under the panel: the hands show as that table shows them.
    if (!Active()) {
        Restore();
        return;
    }
    Reveal(seat);
}

void HotSeatView::Close() {
    waiting_ = -1;
    panel_.Hide();
    HoldClock(false);
}

void HotSeatView::Reveal(int seat) {
    holder_ = seat;
    field_.SetHandOver(GUIField::HandOver{seat, seat});
    field_.ArrangePlayerCards(seat, -1);
    field_.MarkerPlayerCards(seat);
}

void HotSeatView::Restore() {
    Close();
    holder_ = -1;
    if (!field_.handOver()) return;
    field_.SetHandOver(std::nullopt);
    places_.SetPlacePlayers();
    field_.RedrawGUIField();
}

void HotSeatView::HoldClock(bool held) {
    if (held == held_) return;
    held_ = held;
    if (holdClock_) holdClock_(held);
}

}  // namespace torva
