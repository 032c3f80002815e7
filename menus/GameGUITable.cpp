// An online game row.
#include "menus/GameGUITable.h"

#include <string>
#include <vector>

#include "core/GameState.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "menus/IconTypeGameController.h"
#include "table/PlayerIconGUI.h"
#include "ui/Awaiting.h"
#include "ui/LongName.h"

namespace torva {

namespace {

constexpr float kIconScale = 0.7f;
constexpr const char* kEllipsis = "\xE2\x80\xA6";  // "…"
// No character is narrower than this share of the font size, so a longer start never fits.
constexpr float kNarrowestCharacter = 0.2f;

// Byte offsets where the first `most` UTF-8 characters start, plus where the next one does.
std::vector<size_t> CharacterStarts(const std::string& text, size_t most) {
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size() && starts.size() <= most; ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
    }
    if (starts.size() <= most) starts.push_back(text.size());
    return starts;
}

// The text cut to the label's width with "…"; the names come from the network and may be of any
// length, so only a bounded start is ever measured, and by halves.
std::string CutToLabel(const Label& label, const std::string& text) {
    const Scene& scene = label.scene();
    const float width = label.Size().x;
    const auto most = static_cast<size_t>(width / (label.fontSize * kNarrowestCharacter)) + 2;
    const std::vector<size_t> starts = CharacterStarts(text, most);
    const bool whole = starts.back() == text.size();
    if (whole && LongName::TextWidth(scene, text, label.fontSize, label.bold) <= width) return text;
    auto fits = [&](size_t n) {
        const std::string cut = text.substr(0, starts[n]) + kEllipsis;
        return LongName::TextWidth(scene, cut, label.fontSize, label.bold) <= width;
    };
    size_t low = 0;  // the longest start known to fit (none fits: the ellipsis alone)
    size_t high = starts.size() - 1;
    while (low < high) {
        const size_t mid = (low + high + 1) / 2;
        if (fits(mid)) {
            low = mid;
        } else {
            high = mid - 1;
        }
    }
    return text.substr(0, starts[low]) + kEllipsis;
}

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
    // An emptied table names nobody, not the players of the last game.
    names_.clear();
    nameplayers.text.clear();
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
    if (names != names_) {
        names_ = std::move(names);
        nameplayers.text = CutToLabel(nameplayers, names_);
    }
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
    Label& names = MakeText(row, "nameplayers", {75, 24}, {350, 36}, 24, true);
    Node& pictures = row.Add<Node>("ConteinerIcon");
    // Between the badge and the timer, clear of both.
    pictures.anchoredPosition = {75, -26};
    pictures.sizeDelta = {350, 50};
    Label& timer = MakeText(row, "timer", {300, 0}, {70, 40}, 24, false);
    timer.halign = HAlign::Center;
    Node& spinner = MakeSpinner(row);

    const GameGUITable::Parts parts{spinner, icon, background, badge, timer, pictures, names};
    return row.AddComponent<GameGUITable>(parts);
}

}  // namespace torva
