// One player's place.
#include "table/PlayerGUI.h"

#include <algorithm>

#include "core/CoreController.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "table/PlayerIconGUI.h"
#include "ui/AnimeScaleGUI.h"
#include "ui/LocalizationText.h"
#include "ui/LongName.h"
#include "ui/Shine.h"

namespace torva {

namespace {

// Builds a place as a tree of plates and labels, then fills it from the player whose list index it
// holds. prefPlayer makes the nodes and hands references to them to the component. From then on
// FreshGuiData reads the game state and pushes scores, name, marks, announced combination and
// presence into those nodes. The turn glow, the place badge and the label's position are outside
// that refresh and change only through their own methods.
constexpr Color kPlate{0, 0, 0, 0.30f};
constexpr Color kGlow{1.0f, 0.86f, 0.25f, 0.75f};
// The combination label's height: under the place, or over its score row.
constexpr float kLabelUnderY = -127;
constexpr float kLabelInsideY = -88;
constexpr Color kScoreInk{1, 1, 1, 1};
constexpr Color kSubscoreInk{0.75f, 0.88f, 1.0f, 1};
constexpr Color kMessagePlate{0.10f, 0.10f, 0.12f, 0.80f};
constexpr Color kMessageInk{1.0f, 0.92156863f, 0.015686275f, 1};
constexpr Vec3 kPulseFrom{1.45f, 1.45f, 1};

Image& MakePlate(Node& parent, const char* name, Vec2 at, Vec2 size, Color colour,
                 const char* picture = "") {
    Image& plate = parent.Add<Image>(name, picture);
    plate.anchoredPosition = at;
    plate.sizeDelta = size;
    plate.color = colour;
    return plate;
}

Label& MakeText(Node& parent, const char* name, Vec2 at, Vec2 size, float font, bool bold,
                Color ink) {
    Label& text = parent.Add<Label>(name, "", font);
    text.anchoredPosition = at;
    text.sizeDelta = size;
    text.bold = bold;
    text.color = ink;
    text.wrap = false;
    return text;
}

// The label jumps to 1.45 times its size and comes back to 1 each time RunAnime is called.
AnimeScaleGUI& MakePulse(Label& label) {
    auto& pulse = label.AddComponent<AnimeScaleGUI>();
    pulse.From = kPulseFrom;
    pulse.To = {1, 1, 1};
    pulse.ScaleTimer = 0.35f;
    return pulse;
}

}  // namespace

// The core, texts and shine are kept by reference, so they must outlive the place. The random
// generator is not kept here, as prefPlayer passes it on to the icon.
PlayerGUI::PlayerGUI(Node& node, const PlaceServices& services, const Parts& parts)
    : Component(node),
      playerIconGUI(parts.icon),
      score(parts.score),
      subscore(parts.subscore),
      place(parts.place),
      placebg(parts.placebg),
      name(parts.name),
      namebg(parts.namebg),
      longName(parts.longName),
      fastmessage(parts.fastmessage),
      fastmessagebg(parts.fastmessagebg),
      netmesspoint(parts.netmesspoint),
      shadow(parts.shadow),
      blink(parts.blink),
      coreController(services.core),
      texts_(services.texts),
      shine_(services.shine),
      scorepulse_(parts.scorepulse),
      subscorepulse_(parts.subscorepulse) {}

// Looked up at every call and not stored, so a changed `playerindex` or player list takes effect
// at the next refresh.
Player* PlayerGUI::player() const {
    return coreController.gameState.players.At(playerindex);
}

void PlayerGUI::FreshGuiData() {
    Player* shown = player();
    // With no such player nothing is cleared: the place goes on showing what it showed before.
    if (shown == nullptr) return;
    SetScoreText(score, scorepulse_, shown->datagamescore.score);
    SetScoreText(subscore, subscorepulse_, shown->datagamescore.subscore);
    longName.SetName(shown->dataplayer.playername);
    playerIconGUI.SetIcons(*shown);
    ShowCircleMarks();
    ShowMessage(*shown);
    ShowPresence(*shown);
}

void PlayerGUI::SetScoreText(Label& label, AnimeScaleGUI& pulse, int value) {
    std::string text = std::to_string(std::max(0, value));
    // An unchanged score must not pulse again at every refresh. Going from 0 to 20 writes and
    // animates, a second 20 stops here, and -5 is shown as 0.
    if (text == label.text) return;
    label.text = std::move(text);
    // The test reads the label because `text` has been moved from. A score that falls back to 0 is
    // written without pulse or shine.
    if (label.text == "0") return;
    pulse.RunAnime();
    shine_.ActiveShine(label);
}

// Holds the lead; has passed; has answered in this circle (neither of the other two).
void PlayerGUI::ShowCircleMarks() {
    GameTurn& turn = coreController.gameState.gameTurn;
    // A finished game has no circle to mark.
    const bool over = turn.gameFinishStatus.finishgame >= 1;
    const bool lead = !over && playerindex == turn.playertrickindex;
    // The entry may be null, when the game is over or the turn has no record for this index; then
    // neither pass nor answered is shown.
    const TurnPlayers* entry = over ? nullptr : turn.Turn(playerindex);
    const bool passed = entry != nullptr && entry->turnevent == PlayerTurnEvent::Pass;
    // Pass and answered share one corner of the icon, so they must exclude each other. With the
    // lead at index 2, place 2 shows the lead, a place whose event is Pass shows the pass mark,
    // and another recorded place that is not on turn shows answered.
    const bool answered = entry != nullptr && !entry->isturn && !lead && !passed;
    playerIconGUI.trick.SetActive(lead);
    playerIconGUI.pass.SetActive(passed);
    playerIconGUI.isturn.SetActive(answered);
}

void PlayerGUI::ShowMessage(const Player& shownPlayer) {
    fastmessage.text = texts_.GetEventCombo(shownPlayer.datagamescore.messageevent);
    // The label is a child of this plate, so hiding the plate for an empty text hides both.
    fastmessagebg.SetActive(!fastmessage.text.empty());
}

void PlayerGUI::ShowPresence(const Player& shownPlayer) {
    const bool left = shownPlayer.HasLeftGame();
    // Both values are written in either case, so a player who is back in the game gets the normal
    // look again. Only the picture's alpha changes and its tint stays.
    namebg.color = left ? kLeftNameBackground : kNameBackground;
    playerIconGUI.UserImage.color.a = left ? kLeftPictureAlpha : 1;
}

void PlayerGUI::TurnEnabled() {
    playerIconGUI.ShowTurn();
    blink.SetActive(true);
}

void PlayerGUI::TurnDisabled() {
    playerIconGUI.HideTurn();
    blink.SetActive(false);
}

void PlayerGUI::ShowPlace(bool show) {
    placebg.SetActive(show);
}

void PlayerGUI::LabelInside(bool inside) {
    // The place is 210 high and centred, so its bottom edge is at -105. At -127 the 32-high plate
    // spans -143 to -111, clear below the edge; at -88 it spans -104 to -72, inside the place and
    // over the scores.
    fastmessagebg.anchoredPosition = {0, inside ? kLabelInsideY : kLabelUnderY};
}

PlayerGUI& prefPlayer(Node& parent, const PlaceServices& services) {
    Node& root = parent.Add<Node>("player");
    root.sizeDelta = PlayerGUI::kSize;

    // The glow is 16 larger than the place in both directions, so it reaches 8 beyond each edge.
    Image& blink = MakePlate(root, "blink", {}, PlayerGUI::kSize + Vec2{16, 16}, kGlow);
    blink.SetActive(false);
    Image& shadow = MakePlate(root, "shadow", {}, PlayerGUI::kSize, kPlate);

    PlayerIconGUI& icon = prefPlayerIcon(root, services.random);
    icon.node().anchoredPosition = {0, 30};

    Image& namebg = MakePlate(root, "namebg", {0, -56}, {150, 30}, PlayerGUI::kNameBackground);
    Label& name = MakeText(namebg, "name", {}, {144, 30}, 20, true, Color::Black());
    LongName& longName = name.AddComponent<LongName>();

    Label& score = MakeText(root, "score", {-38, -88}, {72, 32}, 28, true, kScoreInk);
    // A first refresh with a score of 0 finds this text already there and changes nothing.
    score.text = "0";
    Label& subscore = MakeText(root, "subscore", {38, -88}, {72, 32}, 22, false, kSubscoreInk);
    subscore.text = "0";

    Image& placebg = MakePlate(root, "placebg", {-62, 84}, {44, 44}, Color::White(),
                               PlayerIconGUI::kBadgePicture);
    Label& placeText = MakeText(placebg, "place", {}, {44, 44}, 26, true, Color::Black());
    placebg.SetActive(false);

    Image& messagebg =
        MakePlate(root, "fastmessagebg", {0, kLabelUnderY}, {170, 32}, kMessagePlate);
    Label& message = MakeText(messagebg, "fastmessage", {}, {166, 32}, 20, true, kMessageInk);
    messagebg.SetActive(false);

    Node& bubbles = root.Add<Node>("netmesspoint");
    // A point without size in the middle of the top edge, 105 above the centre.
    bubbles.anchoredPosition = {0, PlayerGUI::kSize.y / 2};
    bubbles.sizeDelta = {};

    // The values follow the member order of Parts. Neighbours of one type, such as `score` and
    // `subscore` or the two pulses, could be swapped without a compile error.
    const PlayerGUI::Parts parts{icon,    score,  subscore, placeText,        placebg,
                                 name,    namebg, longName, message,          messagebg,
                                 bubbles, shadow, blink,    MakePulse(score), MakePulse(subscore)};
    return root.AddComponent<PlayerGUI>(services, parts);
}

}  // namespace torva
