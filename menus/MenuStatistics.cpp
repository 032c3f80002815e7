// The statistics panel.
#include "menus/MenuStatistics.h"

#include "core/CoreController.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "menus/MenuLook.h"
#include "menus/NetScoreGUI.h"
#include "ui/AnimeFadeGroup.h"
#include "ui/ScreenTexts.h"

namespace torva {

namespace {

// Shows one player's card over a dimmed table and keeps it current. Opening it copies the player's
// record, fills the card, then shows the panel and starts the fade. Later refreshes work from that
// copy: UpdateScores first replaces it with the running game's record for the same seat, while
// UpdateStatistics draws it again as it is. Both do nothing until a player has been shown.
constexpr Color kBackdrop{0, 0, 0, 0.6f};
constexpr Color kCard{0.10f, 0.15f, 0.22f, 0.97f};
constexpr float kFadeSeconds = 0.3f;
constexpr float kFadeInterval = 0.05f;

Panel& MakePanel(Node& parent) {
    Panel& panel = parent.Add<Panel>("PanelNetScore", kBackdrop);
    panel.Stretch();
    panel.raycastTarget = true;  // the table below takes no touches while the card is up
    Image& card = panel.Add<Image>("submenumulty");
    // Starts at 250, the title and close rooms alone, which leaves the lines a height of zero
    // until the card grows.
    card.sizeDelta = {MenuStatistics::kCardWidth,
                      MenuStatistics::kTitleRoom + MenuStatistics::kCloseRoom};
    card.color = kCard;
    Node& lines = card.Add<Node>("Container");
    // Stretched with fixed room above and below: the card's height follows the lines.
    lines.SetAnchors({0, 0}, {1, 1});
    lines.sizeDelta = {-40, -(MenuStatistics::kTitleRoom + MenuStatistics::kCloseRoom)};
    // The room below is larger, so the area moves up by (140 - 110) / 2 = 15. Being 250 shorter
    // than the card, it then leaves 125 - 15 = 110 above and 125 + 15 = 140 below.
    lines.anchoredPosition = {0, (MenuStatistics::kCloseRoom - MenuStatistics::kTitleRoom) / 2};
    return panel;
}

Label& MakeTitle(Node& card) {
    Label& title = menulook::MakeLabel(card, "title", 40, menulook::kCream);
    menulook::PlaceTop(title, 25, {MenuStatistics::kCardWidth - 40, 64});
    title.bold = true;
    title.wrap = false;
    return title;
}

AnimeFadeGroup& MakeFade(Node& lines) {
    auto& fade = lines.AddComponent<AnimeFadeGroup>();
    fade.duration = kFadeSeconds;
    fade.waitinginterval = kFadeInterval;
    return fade;
}

}  // namespace

// PanelNetScore is initialised first because the other parts look up its children by name; the
// strings given to Find must match those in MakePanel.
MenuStatistics::MenuStatistics(CoreController& core, Node& parent, LocalizationText& texts,
                               const ScreenTexts& labels)
    : coreController(core),
      PanelNetScore(MakePanel(parent)),
      title(MakeTitle(*PanelNetScore.Find("submenumulty"))),
      close(menulook::MakeCloseButton(*PanelNetScore.Find("submenumulty"), "close")),
      netScoreGUI(PanelNetScore.AddComponent<NetScoreGUI>(
          core, texts, *PanelNetScore.Find("submenumulty/Container"),
          *PanelNetScore.Find("submenumulty"))),
      texts_(texts),
      labels_(labels) {
    // Attached here once; PlayerLogoClickShowStatistics fetches it from the same node without a
    // null check.
    MakeFade(netScoreGUI.Container);
    close.onClick.Add([this] { Hide(); });
    PanelNetScore.SetActive(false);
}

void MenuStatistics::PlayerLogoClickShowStatistics(const Player* player_) {
    if (player_ == nullptr) return;
    // A copy, so the card does not depend on how long the caller's record lives. It is kept after
    // Hide, which is why the refreshes also test visibility.
    player = *player_;
    netScoreGUI.SetScore(*player);
    ShowTexts();
    PanelNetScore.SetActive(true);
    netScoreGUI.Container.GetComponent<AnimeFadeGroup>()->StartFade();
}

void MenuStatistics::UpdateScores() {
    if (!player || !netScoreGUI.node().activeInHierarchy()) return;
    // The seat comes from a record that may be stale or foreign: it is looked up, never trusted.
    const Player* current = coreController.gameState.players.At(player->dataplayer.playerindex);
    // An empty seat keeps the last card on screen.
    if (current == nullptr) return;
    player = *current;
    netScoreGUI.SetScore(*player);
}

void MenuStatistics::UpdateStatistics() {
    // Tests the panel's own flag, whereas UpdateScores also requires its parents to be active.
    if (!player || !PanelNetScore.activeSelf()) return;
    netScoreGUI.SetScore(*player);
}

void MenuStatistics::Hide() {
    PanelNetScore.SetActive(false);
}

void MenuStatistics::ShowTexts() {
    // Read when shown, in the language of the moment.
    title.text = labels_.Get("statistics");
    close.label().text = labels_.Get("close");
}

}  // namespace torva
