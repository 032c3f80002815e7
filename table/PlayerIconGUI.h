// A player's picture with its marks: the round picture, the turn ring around it that drains as
// the move's time runs out, and small coloured badges for the player's state (holds the lead, has
// passed, has answered, verified account, tournament player, winner). Under the ring a clock badge
// shows the seconds left of a timed move and flashes red over the last ten. The picture may be a
// named picture or the mascot's blinking frames; the whole icon is a button.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Node.h"
#include "engine/Subscription.h"

namespace torva {

class AnimateIcon;
class AnimeFaderGUI;
class AnimeFillGUI;
class Button;
class Image;
class Label;
class Random;
struct Player;

class PlayerIconGUI : public Component {
public:
    // The pictures the icon uses (drawn at start with the card art).
    static constexpr const char* kDefaultPicture = "userempty";
    static constexpr const char* kRingPicture = "placering";
    static constexpr const char* kBadgePicture = "badge";
    static constexpr float kSize = 124;         // the ring
    static constexpr float kPictureSize = 110;  // the picture inside it
    static constexpr float kBadgeSize = 32;
    // From this many seconds left the clock badge warns (the timer's warning sound comes too).
    static constexpr int kWarnSeconds = 10;
    static constexpr Color kClockColour{0.30f, 0.90f, 0.40f, 1};
    static constexpr Color kWarnColour{0.92f, 0.20f, 0.16f, 1};

    // The parts made by prefPlayerIcon.
    struct Parts {
        Button& button;  // the icon's own node
        Image& UserImage;
        Image& turn;
        Image& timesprite;
        Label& clockSign;
        Label& seconds;
        AnimeFaderGUI& clockflash;
        Node& pass;
        Node& trick;
        Node& isturn;
        Node& ver;
        Node& turnir;
        Node& iconwin;
        torva::AnimateIcon& blinking;
        AnimeFillGUI& turnfill;
        AnimeFaderGUI& picturefade;
    };

    PlayerIconGUI(Node& node, const Parts& parts);

    Image& UserImage;
    Image& turn;        // the turn ring, filled to show the time left
    Image& timesprite;  // the clock badge shown with the ring
    Label& seconds;     // the seconds left in it; hidden for a move without a limit
    Node& pass;
    Node& trick;
    Node& isturn;  // has answered in this circle
    Node& ver;
    Node& turnir;
    Node& iconwin;
    // The picture made from a downloaded image; for now a named picture.
    std::string texture2D;

    // The frames of the mascot, first to last.
    static std::vector<std::string> PimmoFrames();

    // The marks that come with the player's record: verified, tournament, winner.
    void SetIcons(const Player& player);
    // A named picture faded in; empty gives the default picture at once.
    void SetIconSprite(const std::string& picture);
    // The same for a picture made from an image; `smooth` fades it in.
    void SetIconTexture(const std::string& image, bool smooth);
    // Starts (true) or stops (false) the mascot's blinking on the picture.
    void AnimateIcon(bool act);
    bool blinking() const { return blinking_; }
    // Drains (or refills) the turn ring towards `fill` (0 ... 1) over about a second.
    void SetFillingTurn(float fill);
    // The seconds left of the move in the clock badge; from kWarnSeconds down the badge turns
    // red and flashes at each report. A negative value shows the plain clock sign.
    void ShowSecondsLeft(int secondsLeft);
    // The ring full and shown; hidden.
    void ShowTurn();
    void HideTurn();
    // Hides the ring and the marks of the current circle (lead, pass, answered).
    void ClearTurn();
    // Hides the ring and every mark.
    void Clear();
    // What a press on the icon does; replaces the previous action.
    void SetAction(std::function<void()> call);

    void OnEnable() override;

private:
    void ShowPicture(const std::string& picture, bool fade);

    Button& button_;
    Label& clockSign_;
    AnimeFaderGUI& clockflash_;
    torva::AnimateIcon& animation_;
    AnimeFillGUI& turnfill_;
    AnimeFaderGUI& picturefade_;
    bool blinking_ = false;
    Subscription action_;  // the press listener; empty when none
};

// The icon template: builds the icon under `parent` and returns its PlayerIconGUI.
PlayerIconGUI& prefPlayerIcon(Node& parent, Random& random);

}  // namespace torva
