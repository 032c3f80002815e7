// One row of the online games list (and the players' table of the waiting panel): the maker's
// picture, the game type badge, the names of the seated players, their pictures, a waiting
// indicator and the timer.
#pragma once

#include <string>
#include <vector>

#include "engine/Node.h"

namespace torva {

class IconTypeGameController;
class Image;
class Label;
class LocalizationText;
class PlayerIconGUI;
class Random;
struct GameSettings;
struct Players;

class GameGUITable : public Component {
public:
    static constexpr Vec2 kSize{680, 120};
    // The net index of a seat nobody has taken.
    static constexpr const char* kFreeSeat = "none";

    // The parts made by prefGameGUITable.
    struct Parts {
        Node& AwaitinIndicator;
        PlayerIconGUI& icon;
        Image& bgimage;
        IconTypeGameController& badge;
        Label& timer;
        Node& ConteinerIcon;
        Label& nameplayers;
    };

    GameGUITable(Node& node, const Parts& parts);

    std::string netgameindex;  // the game's id, set by the lobby
    Node& AwaitinIndicator;
    PlayerIconGUI& playerIconGUI;
    Image& bgimage;
    IconTypeGameController& iconTypeGameController;
    Label& timer;
    Node& ConteinerIcon;
    Label& nameplayers;
    // The pictures of the seated players (under ConteinerIcon) and their net indexes.
    std::vector<NodeRef> playerIconslist;
    std::vector<std::string> indexeslist;

    // Keeps the background's colour, sets its opacity.
    void SetBGImageAlpha(float alpha);
    // Removes the players' names and pictures and shows the waiting indicator.
    void Clear();
    // The names of the taken seats, the badge and "taken/all" seats. Takes any record with the
    // fields `players` and `gameSettings` (an online game of the lobby).
    template <class OnlineGame>
    void SetPlayers(const OnlineGame& netGame) {
        SetPlayers(netGame.players, netGame.gameSettings);
    }
    void SetPlayers(const Players& players, const GameSettings& gameSettings);
    // All the seated players' names; the label shows them cut to its width.
    const std::string& names() const { return names_; }

private:
    std::string names_;
};

// The row template: builds a row under `parent` and returns it.
GameGUITable& prefGameGUITable(Node& parent, LocalizationText& texts, Random& random);

}  // namespace torva
