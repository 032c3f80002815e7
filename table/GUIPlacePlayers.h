// The players' places around the table: one place per player, the first (the local player) at the
// bottom middle and the others in seat order along the top edge; they show each player's picture,
// name, scores and marks and whose turn it is. Places are anchored at the centre of the area that
// holds them, so their positions have the centre as origin.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Geometry.h"
#include "engine/Node.h"
#include "table/PlayerGUI.h"
#include "ui/Shine.h"

namespace torva {

class CoreController;
class LocalizationText;
class Random;
struct Player;

class GUIPlacePlayers {
public:
    // `random` drives the mascot's blinking.
    GUIPlacePlayers(CoreController& core, Node& PanelPlayersIcons, LocalizationText& texts,
                    Random& random);
    GUIPlacePlayers(const GUIPlacePlayers&) = delete;
    GUIPlacePlayers& operator=(const GUIPlacePlayers&) = delete;

    // Replaces the places with one new place per player of the game, fading in one by one.
    void MakePlayers();
    // Puts the places where they belong and sets `indexfirst`.
    void SetPlacePlayers();
    // The same with list entry `first` at the bottom (one outside the list: entry 0), the others
    // along the top in seat order after it.
    void SetPlacePlayers(int first);
    // Refreshes every place from the game state.
    void UpdatePlayers();
    // Shows the turn ring on the current player's place only.
    void ShowTurnPlayer();
    // Shows it on `seat`'s place only; on none for a seat without a place (-1: nobody's turn).
    void ShowTurnPlayer(int seat);

    // The place of list entry `index`; none when there is no such place.
    PlayerGUI* GetPlayerGui(int index);
    // The anchored position (centre origin, canvas units, y up) of the place of player `index`,
    // or none.
    std::optional<Vec2> PlaceAnchor(int index) const;
    int CountPlaces() const { return static_cast<int>(playerslist_.size()); }

    // The player's picture: a named picture (empty for the default one), or the mascot.
    void SetPlayerLogo(Player& player, const std::string& picture);
    void SetLogoPimmo(Player& player);
    // The name of a robot level: 0 auto, 1 easy, 2 normal, 3 hard; any other is empty.
    std::string StringLevelBot(int level) const;

    // Raised with the player whose picture was pressed at the table; one per world.
    Event<Player*> GUIControllerOutPlayerLogoClick;
    // The list entry shown at the bottom.
    int indexfirst = 0;

    // The mascot's still picture.
    std::string pimmoLogo = "pimmo/0";
    // The place template.
    std::function<PlayerGUI&(Node&, const PlaceServices&)> prefPlayer = torva::prefPlayer;

    Node& PanelPlayersIcons;
    CoreController& coreController;
    // What every place (and every results card) is built with; its sparkle is the world's one.
    const PlaceServices& services() const { return services_; }
    Shine& shine() { return shine_; }

private:
    // The list entry shown at the bottom: the local player's seat online, else entry 0.
    int FirstIndex() const;
    PlayerGUI* PlaceOf(const Player& player);
    static constexpr float kFadeStep = 0.1f;
    static constexpr float kFadeSeconds = 0.3f;

    LocalizationText& texts_;
    Shine shine_;
    PlaceServices services_;
    std::vector<NodeRef> playerslist_;
};

}  // namespace torva
