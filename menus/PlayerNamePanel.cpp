// The players' names panel.
#include "menus/PlayerNamePanel.h"

#include <algorithm>

#include "core/CoreController.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/ScrollList.h"
#include "engine/TextInput.h"
#include "menus/MenuConfigSystem.h"
#include "menus/MenuLook.h"
#include "ui/LocalizationText.h"
#include "ui/PopupMessage.h"
#include "ui/ScreenTexts.h"

namespace torva {

namespace {

using namespace menulook;

constexpr float kListTop = 132;
constexpr float kListHeight = 980;
// Room left under the last row: four rows give a content height of 4 * 112 + 100 = 548.
constexpr float kContentSpare = 100;
constexpr Color kRowColor{1, 1, 1, 0.4f};

}  // namespace

PlayerNamePanel::PlayerNamePanel(CoreController& core, Node& parent, const LocalizationText& texts,
                                 const ScreenTexts& labels, PopupMessage& popup,
                                 std::function<void()> sound)
    : coreController(core),
      texts_(texts),
      labels_(labels),
      popup_(popup),
      sound_(std::move(sound)) {
    panel_ = &parent.Add<Panel>("PanelPlayerName", kCloth);
    panel_->Stretch();
    Node& column = MakeColumn(*panel_, "column");
    title_ = &MakeLabel(column, "title", kHeadingSize, kCream);
    title_->bold = true;
    PlaceTop(*title_, 28, {680, 88});
    list_ = &column.Add<ScrollList>("list");
    PlaceTop(*list_, kListTop, {680, kListHeight});
    back_ = &MakeButton(column, "ButBack", sound_);
    // The list ends at 132 + 980 = 1112, so the button starts at 1136.
    PlaceTop(*back_, kListTop + kListHeight + 24, {580, kButtonHeight});
    back_->onClick.Add([this] { Hide(); });
    RefreshTexts();
    panel_->SetActive(false);
}

// A negative stored count gives 0 and a too large one is capped; with a count of 4 but 3 stored
// names the result is at most 3, so MakeRow can index playernames without a check of its own.
int PlayerNamePanel::RowCount() const {
    const ConfigSystem& config = coreController.configSystem;
    const int wanted = std::clamp(config.limitplayers, 0, CoreController::limitplayers);
    return std::min(wanted, static_cast<int>(config.playernames.size()));
}

void PlayerNamePanel::ShowListPlayersName() {
    panel_->SetSiblingIndex(-1);  // over the configuration panel
    panel_->SetActive(true);
    // The old buttons are destroyed before their pointers are dropped, and curobject_ is reset
    // because it named a row of the old list.
    for (const Row& row : rows_) row.button->Destroy();
    rows_.clear();
    curobject_ = -1;
    for (int i = 0; i < RowCount(); ++i) rows_.push_back(MakeRow(i, sound_));
    list_->content().sizeDelta.y = kRowHeight * static_cast<float>(rows_.size()) + kContentSpare;
    list_->ScrollTo(0);
}

void PlayerNamePanel::Hide() {
    panel_->SetActive(false);
}

PlayerNamePanel::Row PlayerNamePanel::MakeRow(int index, const std::function<void()>& sound) {
    Row row;
    row.button = &list_->content().Add<Button>("prefPlayerNamenputField" + std::to_string(index));
    Button& button = *row.button;
    button.SetAnchors({0, 1}, {1, 1});
    button.pivot = {0.5f, 1};
    button.sizeDelta = {0, kRowHeight};
    button.anchoredPosition = {0, -kRowHeight * static_cast<float>(index)};
    button.color = kRowColor;
    // Odd rows get the 0.4 opacity and even rows are transparent, which gives alternate stripes;
    // the transparent ones are still buttons.
    button.color.a = index % 2 == 1 ? kRowColor.a : 0;
    button.onDown.Add(sound);
    button.onClick.Add([this, index] { ActionOnEndEditNamesCurObject(index); });

    row.SubText = &MakeLabel(button, "SubText", kNoteSize, kCream);
    row.SubText->SetAnchors({0, 0.5f}, {0, 0.5f});
    row.SubText->pivot = {0, 0.5f};
    row.SubText->anchoredPosition = {16, 0};
    row.SubText->sizeDelta = {180, 48};
    row.SubText->halign = HAlign::Left;
    row.SubText->text = index == 0 ? texts_.index92() : texts_.index93();

    row.InputField = &button.Add<TextInput>("InputField");
    TextInput& input = *row.InputField;
    input.SetAnchors({1, 0.5f}, {1, 0.5f});
    input.pivot = {1, 0.5f};
    input.anchoredPosition = {-16, 0};
    input.sizeDelta = {460, 84};
    input.color = kCardStock;
    // A long name runs under the frame's edge instead of over the next controls.
    input.clipChildren = true;
    if (auto* text = dynamic_cast<Label*>(input.Find("text"))) text->fontSize = kCaptionSize;
    const auto& names = coreController.configSystem.playernames;
    input.SetTextWithoutNotify(names[static_cast<size_t>(index)]);
    // The edited row is set first, because the check that follows asks RowToMark, which prefers
    // that row when choosing whose name to change.
    input.onEndEdit.Add([this, index](const std::string& str) {
        ActionOnEndEditNamesCurObject(index);
        ActionOnEndEditNames(str);
    });
    return row;
}

bool PlayerNamePanel::ValidRow(int row) const {
    return row >= 0 && row < static_cast<int>(rows_.size());
}

std::string PlayerNamePanel::RowText(int row) const {
    return rows_[static_cast<size_t>(row)].InputField->text();
}

void PlayerNamePanel::SetRowText(int row, const std::string& text) {
    rows_[static_cast<size_t>(row)].InputField->SetTextWithoutNotify(text);
}

void PlayerNamePanel::ActionOnEndEditNamesCurObject(int row) {
    curobject_ = ValidRow(row) ? row : -1;
}

// The row is tested first because RowText indexes without a check. The comparison is exact, so
// names differing in case or spaces count as different.
bool PlayerNamePanel::CheckName(int row) const {
    if (!ValidRow(row)) return false;
    const std::string text = RowText(row);
    for (int other = 0; other < static_cast<int>(rows_.size()); ++other) {
        if (other != row && RowText(other) == text) return true;
    }
    return false;
}

// With the same name in rows 0 and 2 and row 2 being edited, a call for row 0 returns 2, so the
// name that was there before stays as it was. With row 1 edited and named differently, the same
// call returns 0.
int PlayerNamePanel::RowToMark(int row) const {
    if (ValidRow(curobject_) && (curobject_ == row || RowText(curobject_) == RowText(row))) {
        return curobject_;
    }
    return row;
}

// Works from the fields of all rows, not from the argument. With "A", ".A" and "A" in rows 0 to 2
// and row 2 edited, the turn of row 0 makes row 2 ".A", the turn of row 1 makes it "..A", and all
// three differ.
void PlayerNamePanel::ActionOnEndEditNames(const std::string&) {
    bool duplicate = false;
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
        // Defaults go in before the twin check, so a default equal to another row's name is caught
        // too.
        if (RowText(i).empty()) SetRowText(i, MenuConfigSystem::DefaultPlayerName(i));
        while (CheckName(i)) {
            const int marked = RowToMark(i);
            SetRowText(marked, "." + RowText(marked));
            duplicate = true;
        }
    }
    // Taken after the checks: marking a twin may change a row that was already looked at.
    auto& names = coreController.configSystem.playernames;
    if (names.size() < rows_.size()) names.resize(rows_.size());  // the record was reloaded
    // Only the rows on the list are written; stored names beyond them keep their values.
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
        names[static_cast<size_t>(i)] = RowText(i);
    }
    // One notice for the whole pass, however many dots were added.
    if (duplicate) popup_.SetTextFast(texts_.index17(), NoticeColour::White);
    coreController.saveController.ConfigSave();
}

void PlayerNamePanel::RefreshTexts() {
    title_->text = labels_.Get("player_names");
    back_->label().text = labels_.Get("back");
    // There are no rows before the first showing, so the constructor's call writes just the
    // captions.
    for (size_t i = 0; i < rows_.size(); ++i) {
        rows_[i].SubText->text = i == 0 ? texts_.index92() : texts_.index93();
    }
}

}  // namespace torva
