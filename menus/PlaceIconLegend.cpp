// The legend of a player's place marks.
#include "menus/PlaceIconLegend.h"

#include <string_view>

#include "engine/Label.h"
#include "engine/Node.h"
#include "menus/MenuLook.h"
#include "table/PlayerIconGUI.h"
#include "ui/ScreenTexts.h"
#include "ui/UIOnClick.h"

namespace torva {

namespace {

using namespace menulook;

constexpr float kTextSize = 28;
constexpr float kTextLeft = 160;

Node& MakeRoot(Node& parent) {
    Node& root = parent.Add<Node>("legend");
    root.SetAnchors({0, 1}, {1, 1});
    root.pivot = {0.5f, 1};
    // Seven rows of 132 give a height of 924, which Height() reads back from sizeDelta.
    root.sizeDelta = {0, PlaceIconLegend::kRowHeight * PlaceIconLegend::kRows.size()};
    root.SetActive(false);
    return root;
}

Node& MakeRow(Node& root, size_t index) {
    Node& row = root.Add<Node>("row" + std::to_string(index));
    row.SetAnchors({0, 1}, {1, 1});
    row.pivot = {0.5f, 1};
    row.sizeDelta = {0, PlaceIconLegend::kRowHeight};
    // Rows hang downwards from the root's top edge: row 0 at 0, row 2 at -264.
    row.anchoredPosition = {0, -PlaceIconLegend::kRowHeight * static_cast<float>(index)};
    return row;
}

// The icon as the table shows it, with the one mark of its row.
PlayerIconGUI& MakeIcon(Node& row, Random& random, std::string_view mark) {
    PlayerIconGUI& icon = prefPlayerIcon(row, random);
    Node& node = icon.node();
    node.SetAnchors({0, 0.5f}, {0, 0.5f});
    node.anchoredPosition = {PlayerIconGUI::kSize / 2 + 12, 0};
    node.raycastTarget = false;  // the page scrolls under a finger on the icon
    // The turn mark is put on through ShowTurn; the other marks are nodes found by name and
    // switched on. A name that finds no node leaves the icon without a mark.
    if (mark == "turn") {
        icon.ShowTurn();
    } else if (Node* badge = node.Find(std::string(mark))) {
        badge->SetActive(true);
    }
    return icon;
}

Label& MakeText(Node& row) {
    Label& text = MakeLabel(row, "text", kTextSize, kInk);
    text.Stretch();
    // Stretched over the row, the label is made 160 narrower and moved right by half of that, so
    // its left edge starts at 160 while its right edge stays on the row's.
    text.sizeDelta = {-kTextLeft, 0};
    text.anchoredPosition = {kTextLeft / 2, 0};
    text.halign = HAlign::Left;
    return text;
}

}  // namespace

PlaceIconLegend::PlaceIconLegend(Node& parent, Random& random, const ScreenTexts& labels,
                                 const std::function<void()>& sound)
    : root_(MakeRoot(parent)), labels_(labels) {
    // Fills both arrays for every row, which icon() and text() rely on when they dereference an
    // entry. The rows' wording is written by RefreshTexts, which is not called here.
    for (size_t i = 0; i < kRows.size(); ++i) {
        Node& row = MakeRow(root_, i);
        icons_[i] = &MakeIcon(row, random, kRows[i].mark);
        icons_[i]->node().AddComponent<UIOnClick>(sound);
        texts_[i] = &MakeText(row);
    }
}

void PlaceIconLegend::RefreshTexts() {
    for (size_t i = 0; i < kRows.size(); ++i) texts_[i]->text = labels_.Get(kRows[i].key);
}

float PlaceIconLegend::Height() const {
    return root_.sizeDelta.y;
}

}  // namespace torva
