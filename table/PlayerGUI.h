// One player's place at the table (and one card of the results table): the picture with its
// marks, the name, the score and the second score, the place number, the announced combination
// under the place and the point where chat bubbles attach. A place is a node built by prefPlayer;
// PlayerGUI is the component on that node that fills it from the game state.
#pragma once

#include <string>

#include "engine/Geometry.h"
#include "engine/Node.h"

namespace torva {

class AnimeScaleGUI;
class CoreController;
class Image;
class Label;
class LocalizationText;
class LongName;
class PlayerIconGUI;
class Random;
class Shine;
struct Player;

// What a place needs from its world.
struct PlaceServices {
    CoreController& core;
    LocalizationText& texts;
    Shine& shine;
    Random& random;
};

class PlayerGUI : public Component {
public:
    static constexpr Vec2 kSize{160, 210};
    static constexpr Color kNameBackground{1, 1, 1, 1};
    static constexpr Color kLeftNameBackground{0.5f, 0.5f, 0.5f, 1};
    static constexpr float kLeftPictureAlpha = 0.3f;

    // The parts made by prefPlayer.
    struct Parts {
        PlayerIconGUI& icon;
        Label& score;
        Label& subscore;
        Label& place;
        Image& placebg;
        Label& name;
        Image& namebg;
        LongName& longName;
        Label& fastmessage;
        Image& fastmessagebg;
        Node& netmesspoint;
        Image& shadow;
        Image& blink;
        AnimeScaleGUI& scorepulse;
        AnimeScaleGUI& subscorepulse;
    };

    PlayerGUI(Node& node, const PlaceServices& services, const Parts& parts);

    PlayerIconGUI& playerIconGUI;
    Label& score;
    Label& subscore;
    Label& place;    // the place number of the results table
    Image& placebg;  // its badge; hidden at the table
    Label& name;
    Image& namebg;
    LongName& longName;
    Label& fastmessage;    // the combination just announced
    Image& fastmessagebg;  // its plate, shown with it
    Node& netmesspoint;    // where chat bubbles attach
    Image& shadow;         // the place's plate
    Image& blink;          // the glow around the place whose turn it is
    int playerindex = -1;  // the list entry shown
    CoreController& coreController;

    // The player of list entry `playerindex` in the current game; none when there is no such entry.
    Player* player() const;

    // Scores, name, marks, the announced combination and the greying of a player who has left.
    void FreshGuiData();
    // The ring full and shown, the place glowing; and the reverse.
    void TurnEnabled();
    void TurnDisabled();
    // The place number's badge (results cards).
    void ShowPlace(bool show);
    // The combination label under the place, or over its score row for a place on the bottom
    // edge, where nothing under it would be on screen.
    void LabelInside(bool inside);

private:
    void SetScoreText(Label& label, AnimeScaleGUI& pulse, int value);
    void ShowCircleMarks();
    void ShowMessage(const Player& player);
    void ShowPresence(const Player& player);

    LocalizationText& texts_;
    Shine& shine_;
    AnimeScaleGUI& scorepulse_;
    AnimeScaleGUI& subscorepulse_;
};

// The place template: builds a place of PlayerGUI::kSize under `parent`, centred on it, and
// returns its PlayerGUI.
PlayerGUI& prefPlayer(Node& parent, const PlaceServices& services);

}  // namespace torva
