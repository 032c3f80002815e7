// The results table of a finished game.
#include "menus/ResultGame.h"

#include <string>

#include "core/CoreController.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "table/GUIPlacePlayers.h"
#include "table/PlayerIconGUI.h"
#include "ui/AnimeScaleGUI.h"

namespace torva {

namespace {

// Room under a card for its announced combination, so the next card does not cover it.
constexpr float kMessageRoom = 40;

}  // namespace

// Builds one card for each non-null player in the list and keeps references to their nodes in
// playersguilist_. MakeResult drives everything: it destroys the previous cards, sizes the grid,
// then fills, records, animates and positions each card by its index, and finally fits the content
// to the column. The grid must hold the new row count before a card is placed, since the positions
// are computed from it. Pictures come from the seats in places_, which also supplies the core
// controller.
ResultGame::ResultGame(Node& node, Node& cards, GUIPlacePlayers& places)
    : Component(node), content(cards), coreController(places.coreController), places_(places) {}

// Cards whose node is gone or already marked destroyed are skipped, so the result can be shorter
// than playersguilist_ and a position in it need not match the card's row.
std::vector<PlayerGUI*> ResultGame::playersguilist() const {
    std::vector<PlayerGUI*> cards;
    for (const NodeRef& card : playersguilist_) {
        Node* node = card.get();
        if (node != nullptr && !node->destroyed()) cards.push_back(node->GetComponent<PlayerGUI>());
    }
    return cards;
}

// Place numbers have no gaps: results of win, draw, loss give 1, 1, 2, because a draw leaves the
// number as it is and the next other result adds one. Null entries are dropped beforehand and use
// up no number.
void ResultGame::MakeResult(const std::vector<Player*>& playerslist) {
    for (const NodeRef& card : playersguilist_) {
        if (Node* node = card.get()) node->Destroy();
    }
    playersguilist_.clear();
    // Null players are filtered out first because the grid needs the final count before the first
    // card is placed.
    std::vector<const Player*> shown;
    for (const Player* player : playerslist) {
        if (player != nullptr) shown.push_back(player);
    }
    grid.SetData(1, static_cast<int>(shown.size()), Layout::LastRow::OwnItems);
    int number = 0;
    for (const Player* player : shown) {
        // A draw shares the place of the row before it; the first row is always place 1.
        if (player->datagamescore.resultat != ScoreResultat::draw) {
            ++number;
        } else if (number == 0) {
            number = 1;
        }
        PlayerGUI& card = MakeCard(*player, number);
        // Taken before the card is appended, so the first card has index 0.
        const int index = static_cast<int>(playersguilist_.size());
        playersguilist_.push_back(card.node().Ref());
        ScaleIn(card.node(), index);
        PlaceCard(card, index);
    }
    FitContent();
}

// The adjustments after FreshGuiData have to stay there, so that they have the last word over what
// the refresh sets.
PlayerGUI& ResultGame::MakeCard(const Player& player, int number) {
    PlayerGUI& card = prefPlayerGUI(content, places_.services());
    Node& node = card.node();
    // Centre anchors make the offsets computed in PlaceCard count from the middle of the content.
    node.anchorMin = node.anchorMax = {0.5f, 0.5f};
    node.sizeDelta.y += kMessageRoom;
    card.place.text = std::to_string(number);
    card.playerindex = player.dataplayer.playerindex;
    // The tap handler keeps the seat number and looks the player up at the moment of the tap; with
    // nobody at that seat no event is raised.
    const int seat = card.playerindex;
    card.playerIconGUI.SetAction([this, seat] {
        if (Player* tapped = coreController.gameState.players.At(seat))
            PlayerLogoClick.Invoke(tapped);
    });
    card.FreshGuiData();
    GivePicture(card, player);
    card.playerIconGUI.ClearTurn();
    card.ShowPlace(true);
    card.subscore.SetActive(false);
    card.score.anchoredPosition.x = 0;  // alone on its line now
    card.shadow.SetActive(false);
    if (IsLocal(player)) card.placebg.color = kLocalPlace;
    return card;
}

// Needs card.playerindex to be set already, as the seat is found through it. Without a seat the
// picture name stays empty.
void ResultGame::GivePicture(PlayerGUI& card, const Player& player) {
    const PlayerGUI* seat = places_.GetPlayerGui(card.playerindex);
    std::string picture = seat != nullptr ? seat->playerIconGUI.UserImage.sprite : std::string();
    if (player.dataplayer.playertype == PlayerType::CPU) {
        // A blinking mascot may be caught with its eyes shut; the card shows it still.
        card.playerIconGUI.AnimateIcon(false);
        if (seat != nullptr && seat->playerIconGUI.blinking()) picture = places_.pimmoLogo;
    }
    card.playerIconGUI.SetIconTexture(picture, false);
}

// Each card starts 0.2 s after the one above while a scaling lasts 0.3 s, so neighbours overlap:
// index 3 waits 0.6 s and is full size at 0.9 s.
void ResultGame::ScaleIn(Node& card, int index) {
    auto& scale = card.AddComponent<AnimeScaleGUI>();
    scale.From = {0, 0, 1};
    scale.To = {1, 1, 1};
    scale.ScaleTimer = kScaleSeconds;
    scale.WaitBeforeScale = kCardDelay * static_cast<float>(index);
    // Automatic as well: the panel is usually shown only after the table is built.
    scale.AutoAnime = true;
    scale.RunAnime();
}

// Centres the block of cards on the anchor. Three rows of height 100 get y = 100, 0 and -100, and
// a card alone in its row gets x = 0.
void ResultGame::PlaceCard(PlayerGUI& card, int index) {
    Node& node = card.node();
    const Vec2 size = node.Size();
    const auto column = static_cast<float>(grid.getcolumnbyindexitem(index));
    const auto row = static_cast<float>(grid.getrowbyindexitem(index));
    const auto inRow = static_cast<float>(grid.countcolumnsinrow(index));
    const auto rows = static_cast<float>(grid.countrows());
    node.anchoredPosition = {size.x * column - size.x * (inRow - 1) * 0.5f,
                             -size.y * row + size.y * (rows - 1) * 0.5f};
}

// A net index of "0" counts as local whatever the local player's own index is.
bool ResultGame::IsLocal(const Player& player) const {
    const std::string& netindex = player.netdatalogin.netindex;
    const std::string& local = coreController.localplayer.netdatalogin.netindex;
    // An empty net index names nobody, so it never matches.
    return netindex == "0" || (!local.empty() && netindex == local);
}

// The first card stands for all, since they share one template and the same added height. Five
// cards of 200 in a room of 800 need 1000, giving a scale of 0.8. The scale does not go above 1,
// and it returns to 1 when a later, shorter table fits.
void ResultGame::FitContent() {
    float need = 0;
    if (!playersguilist_.empty()) {
        if (const Node* first = playersguilist_.front().get())
            need = first->Size().y * static_cast<float>(grid.countrows());
    }
    const float room = content.Size().y;
    const float k = need > room && room > 0 ? room / need : 1;
    content.scale = {k, k, 1};
}

}  // namespace torva
