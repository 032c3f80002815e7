// An online game row.
#include "menus/GameGUITable.h"

#include "core/GameState.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "menus/IconTypeGameController.h"
#include "table/PlayerIconGUI.h"
#include "ui/Awaiting.h"

namespace torva {

namespace {

constexpr float kIconScale = 0.7f;

Label& MakeText(Node& row, const char* name, Vec2 at, Vec2 size, float font, bool bold) {
    Label& text = row.Add<Label>(name, "", font);
    text.anchoredPosition = at;
    text.sizeDelta = size;
    text.bold = bold;
    text.color = Color::White();
    text.halign = HAlign::Left;
    text.wrap = false;
    return text;
}

Node& MakeSpinner(Node& row) {
    // A three-quarter ring that turns, so the turning is seen.
    Image& spinner = row.Add<Image>("AwaitinIndicator", PlayerIconGUI::kRingPicture);
    spinner.anchoredPosition = {300, 0};
    spinner.sizeDelta = {48, 48};
    spinner.fillAmount = 0.75f;
    spinner.AddComponent<Awaiting>();
    return spinner;
}

}  // namespace

GameGUITable::GameGUITable(Node& node, const Parts& parts)
    : Component(node),
      AwaitinIndicator(parts.AwaitinIndicator),
      playerIconGUI(parts.icon),
      bgimage(parts.bgimage),
      iconTypeGameController(parts.badge),
      timer(parts.timer),
      ConteinerIcon(parts.ConteinerIcon),
      nameplayers(parts.nameplayers) {}

void GameGUITable::SetBGImageAlpha(float alpha) {
    bgimage.color.a = alpha;
}

void GameGUITable::Clear() {
    for (const NodeRef& icon : playerIconslist) {
        if (Node* node = icon.get()) node->Destroy();
    }
    playerIconslist.clear();
    indexeslist.clear();
    AwaitinIndicator.SetActive(true);
}

void GameGUITable::SetPlayers(const Players& players, const GameSettings& gameSettings) {
    timer.SetActive(false);
    AwaitinIndicator.SetActive(false);
    std::string names;
    int taken = 0;
    for (const Player& seat : players.playerslist) {
        if (seat.netdatalogin.netindex == kFreeSeat) continue;
        if (taken++ > 0) names += ", ";
        names += seat.dataplayer.playername;
    }
    nameplayers.text = names;
    iconTypeGameController.UpdateIcons(gameSettings);
    iconTypeGameController.playercount.text =
        std::to_string(taken) + "/" + std::to_string(players.Count());
}

GameGUITable& prefGameGUITable(Node& parent, LocalizationText& texts, Random& random) {
    Node& row = parent.Add<Node>("gameguitable");
    row.sizeDelta = GameGUITable::kSize;
    Image& background = row.Add<Image>("bgimage");
    background.Stretch();
    background.color = {1, 1, 1, 0};

    PlayerIconGUI& icon = prefPlayerIcon(row, random);
    icon.node().anchoredPosition = {-290, 0};
    icon.node().scale = {kIconScale, kIconScale, 1};
    IconTypeGameController& badge = prefIconTypeGame(row, texts);
    badge.node().anchoredPosition = {-170, 0};
    Label& names = MakeText(row, "nameplayers", {80, 24}, {400, 36}, 24, true);
    Node& pictures = row.Add<Node>("ConteinerIcon");
    pictures.anchoredPosition = {80, -26};
    pictures.sizeDelta = {400, 50};
    Label& timer = MakeText(row, "timer", {300, 0}, {70, 40}, 24, false);
    timer.halign = HAlign::Center;
    Node& spinner = MakeSpinner(row);

    const GameGUITable::Parts parts{spinner, icon, background, badge, timer, pictures, names};
    return row.AddComponent<GameGUITable>(parts);
}

}  // namespace torva
