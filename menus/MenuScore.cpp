// The results screen.
#include "menus/MenuScore.h"

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "menus/LocalizationText.h"
#include "menus/ResultGame.h"
#include "menus/ScreenTexts.h"

namespace torva {

namespace {

constexpr Color kBackdrop{0, 0, 0, 0.55f};
constexpr Color kWindow{0.10f, 0.15f, 0.22f, 0.96f};

Panel& MakePanel(Node& parent) {
    Panel& panel = parent.Add<Panel>("PanelResult", kBackdrop);
    panel.Stretch();
    Image& window = panel.Add<Image>("window");
    window.sizeDelta = {MenuScore::kWindowWidth, MenuScore::kWindowHeight};
    window.color = kWindow;
    return panel;
}

Label& MakeTitle(Node& window) {
    Label& title = window.Add<Label>("title", "", 40);
    title.anchoredPosition = {0, MenuScore::kWindowHeight / 2 - 55};
    title.sizeDelta = {MenuScore::kWindowWidth - 40, 70};
    title.bold = true;
    title.color = Color::White();
    return title;
}

Node& MakeContent(Node& window) {
    Node& content = window.Add<Node>("content");
    content.anchoredPosition = {0, 5};
    content.sizeDelta = {MenuScore::kWindowWidth - 40, MenuScore::kWindowHeight - 250};
    return content;
}

Button& MakeClose(Node& window) {
    Button& close = window.Add<Button>("close");
    close.anchoredPosition = {0, -MenuScore::kWindowHeight / 2 + 70};
    close.sizeDelta = {320, 84};
    close.color = {1.0f, 0.80f, 0.10f, 1};
    close.label().bold = true;
    close.label().fontSize = 32;
    return close;
}

}  // namespace

MenuScore::MenuScore(CoreController& core, Node& parent, GUIPlacePlayers& places,
                     LocalizationText& texts, const ScreenTexts& labels)
    : coreController(core),
      PanelResult(MakePanel(parent)),
      title(MakeTitle(*PanelResult.Find("window"))),
      content(MakeContent(*PanelResult.Find("window"))),
      close(MakeClose(*PanelResult.Find("window"))),
      resultGame(PanelResult.AddComponent<ResultGame>(content, places)),
      texts_(texts),
      labels_(labels) {
    close.onClick.Add([this] { HidePanelResult(); });
    PanelResult.SetActive(false);
}

void MenuScore::ShowResult(const std::vector<Player*>& playerslist) {
    resultGame.MakeResult(playerslist);
    ShowPanelResult();
}

void MenuScore::ShowPanelResult() {
    // Texts are read when shown, in the language of the moment.
    title.text = texts_.index23();
    close.label().text = labels_.Get("close");
    PanelResult.SetActive(true);
}

void MenuScore::HidePanelResult() {
    PanelResult.SetActive(false);
}

}  // namespace torva
