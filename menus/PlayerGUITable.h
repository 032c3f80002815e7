// One row of a best-players board: place, picture, name, the experience and wins in the chosen
// game variant, the variant's name, the likes and the rating bar.
#pragma once

#include "engine/Node.h"

namespace torva {

class CoreController;
class Image;
class Label;
class LocalizationText;
class PlayerIconGUI;
class Random;
class ratingstarcontroller;
struct Player;

class PlayerGUITable : public Component {
public:
    static constexpr Vec2 kSize{680, 110};
    // The centres of the experience and wins columns and their width, for captions above a list.
    static constexpr float kScoreX = 90;
    static constexpr float kBestwordX = 195;
    static constexpr float kColumnWidth = 100;

    // The parts made by prefPlayerGUITable.
    struct Parts {
        Label& netgameindex;
        PlayerIconGUI& icon;
        Label& nameplayer;
        Label& score;
        Label& bestword;
        Label& place;
        Label& otherinfo;
        Label& likes;
        Image& bgimage;
        ratingstarcontroller& rating;
    };

    PlayerGUITable(Node& node, CoreController& core, LocalizationText& texts, const Parts& parts);

    Label& netgameindex;
    PlayerIconGUI& playerIconGUI;
    Label& nameplayer;
    Label& score;
    Label& bestword;
    Label& place;
    Label& otherinfo;
    Label& likes;
    Image& bgimage;
    ratingstarcontroller& rating;
    CoreController& coreController;

    // Keeps the background's colour, sets its opacity.
    void SetBGImageAlpha(float alpha);
    // The place number; 0 shows nothing.
    void SetPlace(int place);
    void Clear();
    void ClearScore();
    // The player's name, marks, likes and standing in the variant chosen in the configuration.
    void UpdateScore(const Player& player);

private:
    LocalizationText& texts_;
};

// The row template: builds a row under `parent` and returns it.
PlayerGUITable& prefPlayerGUITable(Node& parent, CoreController& core, LocalizationText& texts,
                                   Random& random);

}  // namespace torva
