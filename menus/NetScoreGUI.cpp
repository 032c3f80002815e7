// The statistics card of one player.
#include "menus/NetScoreGUI.h"

#include "core/CoreController.h"
#include "engine/Label.h"
#include "menus/TextFieldResult.h"
#include "ui/LocalizationText.h"
#include "ui/LongName.h"

namespace torva {

namespace {

std::string NotNegative(int value) {
    return std::to_string(value < 0 ? 0 : value);
}

// The signed distances of a node's upper edge from its parent's upper edge and of its lower edge
// from its parent's lower edge, as a stretched layout keeps them.
float TopOffset(const Node& node) {
    return node.anchoredPosition.y + node.sizeDelta.y * (1 - node.pivot.y);
}
float BottomOffset(const Node& node) {
    return node.anchoredPosition.y - node.sizeDelta.y * node.pivot.y;
}

}  // namespace

NetScoreGUI::NetScoreGUI(Node& node, CoreController& core, LocalizationText& texts, Node& lines,
                         Node& card)
    : Component(node),
      coreController(core),
      prefTextFieldResult(torva::prefTextFieldResult),
      Container(lines),
      submenumulty(card),
      texts_(texts) {}

std::vector<TextFieldResult*> NetScoreGUI::textfieldresultlist() const {
    std::vector<TextFieldResult*> shown;
    for (const NodeRef& line : lines_) {
        Node* node = line.get();
        if (node != nullptr && !node->destroyed())
            shown.push_back(node->GetComponent<TextFieldResult>());
    }
    return shown;
}

void NetScoreGUI::SetScore(const Player& _player) {
    ClearLines();
    player = _player;
    showbg = false;
    AddLine(texts_.index97_0(), player->dataplayer.playername);
    if (ToInt(player->datagamescore.resultat) >= 0) AddGameLines(player->datagamescore);
    AddStandingLines(player->datatopscore.datalist);
    FitCard();
}

void NetScoreGUI::ClearLines() {
    for (const NodeRef& line : lines_) {
        if (Node* node = line.get()) node->Destroy();
    }
    lines_.clear();
}

void NetScoreGUI::AddLine(const std::string& label, const std::string& value) {
    TextFieldResult& line = prefTextFieldResult(Container);
    Node& row = line.node();
    const float height = row.sizeDelta.y;
    row.SetAnchors({0.5f, 1}, {0.5f, 1});
    row.pivot = {0.5f, 1};
    row.anchoredPosition = {0, -height * static_cast<float>(lines_.size())};
    line.label.text = label + ":";
    // A long name is cut to its frame rather than running over the card's edge.
    line.value.text = LongName::CutToWidth(node().scene(), value, line.value.fontSize,
                                           line.value.bold, line.value.Size().x);
    if (showbg) line.Showbg();
    showbg = !showbg;
    lines_.push_back(row.Ref());
}

void NetScoreGUI::AddGameLines(const DataGameScore& score) {
    AddLine(texts_.index97_1(), texts_.ResultLabel(score.resultat));
    AddLine(texts_.index97_2(), NotNegative(score.score));
    AddLine(texts_.index97_3(), NotNegative(score.subscore));
    AddLine(texts_.index97_6(), NotNegative(score.combocount));
}

void NetScoreGUI::AddStandingLines(const std::vector<Data>& standing) {
    const int variant = ToInt(coreController.configSystem.indexgamename);
    const Data* last = nullptr;
    for (const Data& entry : standing) {
        if (entry.field == variant) last = &entry;
    }
    AddLine(texts_.index97_4(), last != nullptr ? NotNegative(last->exp) : "0");
    AddLine(texts_.index97_5(), last != nullptr ? std::to_string(last->win) : "0");
}

void NetScoreGUI::FitCard() {
    // Taken from a line made now, so a different template gives its own height.
    float height = 0;
    if (!lines_.empty()) {
        if (const Node* first = lines_.front().get()) height = first->sizeDelta.y;
    }
    const float lines = height * static_cast<float>(lines_.size());
    submenumulty.sizeDelta.y = lines - TopOffset(Container) + BottomOffset(Container);
}

}  // namespace torva
