// The results table of a finished game: one card per player in result order, each a player place
// with its place number (players with a draw share the place of the row before them), the picture
// from the table, the name, score and announced combination; the local player's number is marked
// yellow. The cards stand in one centred column and scale in one after another from the top.
#pragma once

#include <functional>
#include <vector>

#include "engine/Event.h"
#include "engine/Node.h"
#include "table/PlayerGUI.h"
#include "ui/Layout.h"

namespace torva {

class CoreController;
class GUIPlacePlayers;
struct Player;

class ResultGame : public Component {
public:
    static constexpr Color kLocalPlace{1, 0.92156863f, 0.015686275f, 1};
    static constexpr float kCardDelay = 0.2f;
    static constexpr float kScaleSeconds = 0.3f;

    // `content` is the parent of the cards; the places at the table give the cards' pictures.
    ResultGame(Node& node, Node& content, GUIPlacePlayers& places);

    // Builds the table anew; `playerslist` is in result order.
    void MakeResult(const std::vector<Player*>& playerslist);
    // The cards made by the last MakeResult, in order.
    std::vector<PlayerGUI*> playersguilist() const;

    Node& content;
    CoreController& coreController;
    // The card template.
    std::function<PlayerGUI&(Node&, const PlaceServices&)> prefPlayerGUI = prefPlayer;
    Layout::Grid grid;
    // Raised with the player whose picture on a card was tapped (to open the player's statistics).
    Event<Player*> PlayerLogoClick;

private:
    PlayerGUI& MakeCard(const Player& player, int number);
    void GivePicture(PlayerGUI& card, const Player& player);
    void PlaceCard(PlayerGUI& card, int index);
    void ScaleIn(Node& card, int index);
    bool IsLocal(const Player& player) const;
    // Shrinks the content when the column is taller than it (many players).
    void FitContent();

    GUIPlacePlayers& places_;
    std::vector<NodeRef> playersguilist_;
};

}  // namespace torva
