// The players' places around the table.
#include "table/GUIPlacePlayers.h"

#include "core/CoreController.h"
#include "table/PlayerIconGUI.h"
#include "ui/AnimeFaderGUI.h"
#include "ui/LocalizationText.h"

namespace torva {

// Keeps one node reference per player, in the order of the game state's list, so a place's index
// is also its player's index. MakePlayers fills the list, SetPlacePlayers then positions what is
// in it, and the refresh, turn and picture methods reach a place through GetPlayerGui, which gives
// null where no live node stands. Making must therefore come before placing: on an empty list the
// other calls change nothing on screen.
GUIPlacePlayers::GUIPlacePlayers(CoreController& core, Node& panel, LocalizationText& texts,
                                 Random& random)
    : PanelPlayersIcons(panel),
      coreController(core),
      texts_(texts),
      services_{core, texts, shine_, random} {}

// Builds the places without positioning them and leaves `indexfirst` as it was for the former
// list, so SetPlacePlayers has to follow.
void GUIPlacePlayers::MakePlayers() {
    for (const NodeRef& place : playerslist_) {
        if (Node* node = place.get()) node->Destroy();
    }
    playerslist_.clear();
    Players& players = coreController.gameState.players;
    for (int index = 0; index < players.Count(); ++index) {
        PlayerGUI& place = prefPlayer(PanelPlayersIcons, services_);
        Node& node = place.node();
        // The half-width and half-height offsets in SetPlacePlayers are right only with this
        // centre anchor.
        node.anchorMin = node.anchorMax = {0.5f, 0.5f};
        place.playerindex = index;
        auto& fade = node.AddComponent<AnimeFaderGUI>();
        // Place 0 starts at once; place 3 waits 0.3 s and, with a 0.3 s fade, is fully visible
        // after 0.6 s.
        fade.waitdelayfadein = kFadeStep * static_cast<float>(index);
        fade.durationFadeIn = kFadeSeconds;
        fade.FadeIn();
        // Looked up at the press: the list may have changed since the place was made.
        place.playerIconGUI.SetAction([this, index] {
            if (Player* pressed = coreController.gameState.players.At(index))
                GUIControllerOutPlayerLogoClick.Invoke(pressed);
        });
        playerslist_.push_back(node.Ref());
    }
}

int GUIPlacePlayers::FirstIndex() const {
    const GameState& state = coreController.gameState;
    if (state.gameSettings.indexgametype != GameType::Net) return 0;
    // The seat comes from the server's join reply; one outside the list shows entry 0 first.
    const int seat = coreController.localplayer.dataplayer.playerindex;
    // With four places, seats -1 and 4 both give 0, and so does any seat before the places are
    // made.
    return seat >= 0 && seat < CountPlaces() ? seat : 0;
}

void GUIPlacePlayers::SetPlacePlayers() {
    SetPlacePlayers(FirstIndex());
}

void GUIPlacePlayers::SetPlacePlayers(int first) {
    const int count = CountPlaces();
    // Set before the return for an empty list, so `indexfirst` never keeps an entry from an
    // earlier, longer list.
    indexfirst = first >= 0 && first < count ? first : 0;
    if (count == 0) return;
    const Vec2 area = PanelPlayersIcons.Size();
    // Zero for a lone place, but the division by it is reached only from the second place on.
    const auto others = static_cast<float>(count - 1);
    for (int d = 0; d < count; ++d) {
        // The index wraps round: with four places and entry 2 first, the order is 2, 3, 0, 1.
        PlayerGUI* place = GetPlayerGui((indexfirst + d) % count);
        if (place == nullptr) continue;
        Node& node = place->node();
        const float h = node.Size().y;
        place->LabelInside(d == 0);
        if (d == 0) {
            node.anchoredPosition = {0, h / 2 - area.y / 2};
            continue;
        }
        // The centres of equal slots across the top edge, in seat order after the first.
        const auto slot = static_cast<float>(2 * (d - 1) + 1);
        // With three others on an area 1200 wide, the slots 1, 3 and 5 of 6 give x = -400, 0 and
        // 400.
        node.anchoredPosition = {area.x * slot / (2 * others) - area.x / 2, area.y / 2 - h / 2};
    }
}

void GUIPlacePlayers::UpdatePlayers() {
    for (int index = 0; index < CountPlaces(); ++index) {
        if (PlayerGUI* place = GetPlayerGui(index)) place->FreshGuiData();
    }
}

void GUIPlacePlayers::ShowTurnPlayer() {
    ShowTurnPlayer(coreController.gameState.gameTurn.playerturnindex);
}

// Switching every ring off first means the former mover need not be remembered.
void GUIPlacePlayers::ShowTurnPlayer(int seat) {
    for (int index = 0; index < CountPlaces(); ++index) {
        if (PlayerGUI* place = GetPlayerGui(index)) place->TurnDisabled();
    }
    if (PlayerGUI* current = GetPlayerGui(seat)) current->TurnEnabled();
}

// A node marked destroyed counts as absent even while its reference still resolves.
PlayerGUI* GUIPlacePlayers::GetPlayerGui(int index) {
    if (index < 0 || index >= CountPlaces()) return nullptr;
    Node* node = playerslist_[static_cast<size_t>(index)].get();
    if (node == nullptr || node->destroyed()) return nullptr;
    return node->GetComponent<PlayerGUI>();
}

std::optional<Vec2> GUIPlacePlayers::PlaceAnchor(int index) const {
    if (index < 0 || index >= CountPlaces()) return std::nullopt;
    const Node* node = playerslist_[static_cast<size_t>(index)].get();
    if (node == nullptr || node->destroyed()) return std::nullopt;
    return node->anchoredPosition;
}

// Compares addresses, not contents: the player must be the element in the game state's own list,
// and a copy of it finds no place.
PlayerGUI* GUIPlacePlayers::PlaceOf(const Player& player) {
    const std::vector<Player>& list = coreController.gameState.players.playerslist;
    for (size_t seat = 0; seat < list.size(); ++seat) {
        if (&list[seat] == &player) return GetPlayerGui(static_cast<int>(seat));
    }
    return nullptr;
}

void GUIPlacePlayers::SetPlayerLogo(Player& player, const std::string& picture) {
    if (PlayerGUI* place = PlaceOf(player)) place->playerIconGUI.SetIconSprite(picture);
}

void GUIPlacePlayers::SetLogoPimmo(Player& player) {
    PlayerGUI* place = PlaceOf(player);
    if (place == nullptr) return;
    place->playerIconGUI.SetIconSprite(pimmoLogo);
    place->playerIconGUI.AnimateIcon(true);
}

std::string GUIPlacePlayers::StringLevelBot(int level) const {
    switch (level) {
        case 0:
            return texts_.index31();
        case 1:
            return texts_.index32();
        case 2:
            return texts_.index33();
        case 3:
            return texts_.index34();
        default:
            return {};
    }
}

}  // namespace torva
