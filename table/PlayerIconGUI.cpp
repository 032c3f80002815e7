// A player's picture, turn ring and marks.
#include "table/PlayerIconGUI.h"

#include <algorithm>
#include <cmath>

#include "core/GameState.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "ui/AnimateIcon.h"
#include "ui/AnimeFaderGUI.h"
#include "ui/AnimeFillGUI.h"

namespace torva {

namespace {

// Assembles the icon from a button, a ring, a picture and a set of hidden badges, and then
// switches and animates those parts on request. prefPlayerIcon creates the nodes and their
// animations and passes them to the component as references. During a move ShowTurn resets the
// ring and clock, after which SetFillingTurn and ShowSecondsLeft update them at each timer report
// until HideTurn. The picture follows a separate path, where `blinking_` records whether the
// mascot's animation currently owns it.
constexpr int kPimmoFrames = 6;
constexpr float kFadeSeconds = 0.3f;
constexpr float kRingSeconds = 1;  // the timer reports once a second
constexpr Color kRing = PlayerIconGUI::kClockColour;
// The clock badge is a pill under the ring, wide enough for "300".
constexpr Vec2 kClockSize{54, 30};
constexpr float kSecondsSize = 22;
// Each warning report flashes the badge: out at once, back over most of the second.
constexpr float kFlashSeconds = 0.6f;
constexpr Color kInk{1, 1, 1, 1};
constexpr Color kDarkInk{0.20f, 0.14f, 0.02f, 1};

// The look of one badge: its node name, its offset from the icon's centre, the plate's colour, and
// the sign with its colour.
struct BadgeLook {
    const char* name;
    Vec2 at;
    Color colour;
    const char* symbol;
    Color ink;
};

// Lead and pass or answered on the left, verified and tournament on the right, the winner's star
// on top; pass and answered share a corner, as a player who has passed has not answered.
constexpr float kSide = 48;
constexpr BadgeLook kTrick{"trick", {-kSide, kSide}, {1.00f, 0.55f, 0.10f, 1}, "\u25B6", kInk};
constexpr BadgeLook kPass{"pass", {-kSide, -kSide}, {0.85f, 0.18f, 0.18f, 1}, "\u2715", kInk};
constexpr BadgeLook kIsTurn{"isturn", {-kSide, -kSide}, {0.20f, 0.65f, 0.30f, 1}, "\u2713", kInk};
constexpr BadgeLook kVer{"ver", {kSide, kSide}, {0.20f, 0.48f, 0.95f, 1}, "V", kInk};
constexpr BadgeLook kTurnir{"turnir", {kSide, -kSide}, {0.58f, 0.30f, 0.85f, 1}, "\u265B", kInk};
constexpr BadgeLook kWin{"iconwin", {0, 62}, {1.00f, 0.80f, 0.10f, 1}, "\u2605", kDarkInk};

Node& MakeBadge(Node& icon, const BadgeLook& look, float size = PlayerIconGUI::kBadgeSize) {
    Image& badge = icon.Add<Image>(look.name, PlayerIconGUI::kBadgePicture);
    badge.sizeDelta = {size, size};
    badge.anchoredPosition = look.at;
    badge.color = look.colour;
    // The sign scales with the badge: 0.62 of 32 gives a font of about 19.8, and of 26 about 16.1.
    Label& symbol = badge.Add<Label>("symbol", look.symbol, size * 0.62f);
    symbol.Stretch();
    symbol.color = look.ink;
    symbol.wrap = false;
    // Badges start hidden, so an icon nobody has filled yet claims nothing about its player.
    badge.SetActive(false);
    return badge;
}

}  // namespace

PlayerIconGUI::PlayerIconGUI(Node& node, const Parts& parts)
    : Component(node),
      UserImage(parts.UserImage),
      turn(parts.turn),
      timesprite(parts.timesprite),
      seconds(parts.seconds),
      pass(parts.pass),
      trick(parts.trick),
      isturn(parts.isturn),
      ver(parts.ver),
      turnir(parts.turnir),
      iconwin(parts.iconwin),
      button_(parts.button),
      clockSign_(parts.clockSign),
      clockflash_(parts.clockflash),
      animation_(parts.blinking),
      turnfill_(parts.turnfill),
      picturefade_(parts.picturefade) {}

std::vector<std::string> PlayerIconGUI::PimmoFrames() {
    std::vector<std::string> frames;
    // Gives "pimmo/0" to "pimmo/5"; pictures under these names must be registered for the blinking
    // to show.
    for (int frame = 0; frame < kPimmoFrames; ++frame)
        frames.push_back("pimmo/" + std::to_string(frame));
    return frames;
}

void PlayerIconGUI::SetIcons(const Player& player) {
    // Each mark is written whether it applies or not, so an icon reused for another player keeps
    // none of the old ones.
    ver.SetActive(player.netparameters.verify > 0);
    turnir.SetActive(player.netparameters.turnir > 0);
    iconwin.SetActive(player.datagamescore.resultat == ScoreResultat::win);
}

void PlayerIconGUI::ShowPicture(const std::string& picture, bool fade) {
    // The mascot's frames would paint over any other picture.
    AnimateIcon(false);
    // Must come after the stop above, which itself puts a mascot frame on the picture and would
    // replace the new one.
    UserImage.sprite = picture.empty() ? kDefaultPicture : picture;
    UserImage.SetActive(true);
    // The default picture appears at once even when a fade was asked for.
    if (fade && !picture.empty()) picturefade_.FadeIn();
}

void PlayerIconGUI::SetIconSprite(const std::string& picture) {
    ShowPicture(picture, true);
}

void PlayerIconGUI::SetIconTexture(const std::string& image, bool smooth) {
    texture2D = image;
    ShowPicture(image, smooth);
}

void PlayerIconGUI::AnimateIcon(bool act) {
    if (act) {
        // The flag holds the wish to blink and outlasts hiding the icon, which is how OnEnable
        // knows to start again.
        blinking_ = true;
        animation_.StartBlinking();
        return;
    }
    // Stopping shows the current frame, so only a blinking picture may be stopped.
    if (!blinking_) return;
    blinking_ = false;
    animation_.StopBlinking();
}

void PlayerIconGUI::OnEnable() {
    // Hiding the icon ended the blink's task; showing it again resumes the blinking.
    if (blinking_) animation_.StartBlinking();
}

void PlayerIconGUI::SetFillingTurn(float fill) {
    // A NaN, such as 0 divided by 0 for a move without a time limit, would pass through the clamp
    // below and spoil the ring.
    if (!std::isfinite(fill)) return;
    const float target = std::clamp(fill, 0.0f, 1.0f);
    const float change = std::abs(target - turn.fillAmount);
    // A hidden ring takes the value directly, without animation. Leaving here when nothing changes
    // also keeps the division below from dividing by zero.
    if (!turn.activeInHierarchy() || change <= 0) {
        turn.fillAmount = target;
        return;
    }
    // The whole change takes about one report interval, whatever its size.
    turnfill_.ToFill = target;
    // The duration is that of a full sweep from 0 to 1. From 0.8 to 0.7 the change is 0.1, so a
    // full sweep is given 10 seconds and this tenth of it takes about 1.
    turnfill_.durationFillIn = kRingSeconds / change;
    if (target < turn.fillAmount) {
        turnfill_.FillOut();
    } else {
        turnfill_.FillIn();
    }
}

// One call sets the whole clock badge, so no state is left from the last report. With 12 the badge
// is green with dark digits, with 10 or 0 it is red with white digits and flashes, and with -1 the
// digits give way to the clock sign.
void PlayerIconGUI::ShowSecondsLeft(int secondsLeft) {
    const bool counting = secondsLeft >= 0;
    seconds.SetActive(counting);
    clockSign_.SetActive(!counting);
    if (counting) seconds.text = std::to_string(secondsLeft);
    const bool warning = counting && secondsLeft <= kWarnSeconds;
    timesprite.color = warning ? kWarnColour : kClockColour;
    seconds.color = warning ? Color{1, 1, 1, 1} : kDarkInk;
    if (warning) {
        clockflash_.FadeIn();
    } else {
        // An earlier warning flash may have left the badge partly faded.
        timesprite.alpha = 1;
    }
}

void PlayerIconGUI::ShowTurn() {
    turn.fillAmount = 1;
    // The target is reset with the amount, so the ring does not keep the lower target of the
    // previous move.
    turnfill_.ToFill = 1;
    turn.SetActive(true);
    timesprite.SetActive(true);
    // A new move starts without a count until its timer reports.
    ShowSecondsLeft(-1);
}

void PlayerIconGUI::HideTurn() {
    turn.SetActive(false);
    timesprite.SetActive(false);
}

void PlayerIconGUI::ClearTurn() {
    HideTurn();
    pass.SetActive(false);
    trick.SetActive(false);
    isturn.SetActive(false);
}

void PlayerIconGUI::Clear() {
    // Only the ring, its clock and the marks go; the picture, its blinking and the press action
    // stay.
    ClearTurn();
    ver.SetActive(false);
    turnir.SetActive(false);
    iconwin.SetActive(false);
}

void PlayerIconGUI::SetAction(std::function<void()> call) {
    // Assigning the new subscription replaces the old listener, so one press never runs two
    // actions. An empty function leaves the icon without any.
    action_ = call ? button_.onClick.Subscribe(std::move(call)) : Subscription();
}

PlayerIconGUI& prefPlayerIcon(Node& parent, Random& random) {
    auto& icon = parent.Add<Button>("icon");
    icon.sizeDelta = {PlayerIconGUI::kSize, PlayerIconGUI::kSize};
    // Fully transparent: the button only gives the icon its press area, as large as the ring.
    icon.color = {1, 1, 1, 0};

    auto& ring = icon.Add<Image>("turn", PlayerIconGUI::kRingPicture);
    ring.sizeDelta = {PlayerIconGUI::kSize, PlayerIconGUI::kSize};
    ring.color = kRing;
    ring.SetActive(false);
    auto& turnfill = ring.AddComponent<AnimeFillGUI>();

    auto& picture = icon.Add<Image>("UserImage", PlayerIconGUI::kDefaultPicture);
    picture.sizeDelta = {PlayerIconGUI::kPictureSize, PlayerIconGUI::kPictureSize};
    auto& picturefade = picture.AddComponent<AnimeFaderGUI>();
    picturefade.durationFadeIn = kFadeSeconds;

    // MakeBadge returns a Node but creates an Image, which makes this cast valid. It gives a 26 by
    // 26 square; the next line widens it to the pill while the sign keeps its font size.
    auto& clock = static_cast<Image&>(
        MakeBadge(icon, {"timesprite", {0, -60}, kRing, "\u25F7", kDarkInk}, 26));
    clock.sizeDelta = kClockSize;
    auto& clockSign = static_cast<Label&>(*clock.Find("symbol"));  // made by MakeBadge
    // The digits and the clock sign fill the same badge, and ShowSecondsLeft keeps just one of
    // them visible.
    auto& seconds = clock.Add<Label>("seconds", std::string(), kSecondsSize);
    seconds.Stretch();
    seconds.bold = true;
    seconds.wrap = false;
    seconds.color = kDarkInk;
    seconds.SetActive(false);
    auto& clockflash = clock.AddComponent<AnimeFaderGUI>();
    clockflash.durationFadeIn = kFlashSeconds;

    auto& blinking = icon.AddComponent<torva::AnimateIcon>(random);
    blinking.animpimmo = PlayerIconGUI::PimmoFrames();
    blinking.spriteIcon = &picture;

    // Values follow the member order of Parts, and braces evaluate them from left to right, so the
    // badges are also created in this order. All six are Node references: a swapped pair would
    // compile and light the wrong mark.
    const PlayerIconGUI::Parts parts{icon,
                                     picture,
                                     ring,
                                     clock,
                                     clockSign,
                                     seconds,
                                     clockflash,
                                     MakeBadge(icon, kPass),
                                     MakeBadge(icon, kTrick),
                                     MakeBadge(icon, kIsTurn),
                                     MakeBadge(icon, kVer),
                                     MakeBadge(icon, kTurnir),
                                     MakeBadge(icon, kWin),
                                     blinking,
                                     turnfill,
                                     picturefade};
    return icon.AddComponent<PlayerIconGUI>(parts);
}

}  // namespace torva
