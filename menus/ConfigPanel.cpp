// The configuration panel's controls.
#include "menus/ConfigPanel.h"

#include "engine/Button.h"
#include "engine/CheckBox.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "menus/MenuLook.h"
#include "table/CardNames.h"
#include "ui/ScreenTexts.h"
#include "ui/SelectedScroll.h"
#include "ui/ToggleSingle.h"
#include "ui/TogglesController.h"
#include "ui/UIOnClick.h"

namespace torva {

namespace {

using namespace menulook;

constexpr float kFirstSwitch = 124;
constexpr float kSwitchStep = 60;
constexpr Vec2 kSwitchSize{640, 56};
// The game speed's row under the switches: its caption, then its two choices, a little taller
// than a switch so the choices' texts keep their padding on a small phone.
constexpr int kSpeedRow = 7;
constexpr float kSpeedHeight = 64;
constexpr float kSpeedCaptionWidth = 224;
constexpr float kSpeedGap = 4;
constexpr float kSpeedTextSize = kNoteSize - 4;
constexpr float kSpeedCaptionSize = kNoteSize - 4;
constexpr const char* kSpeedKeys[] = {"speed_relaxed", "speed_fast"};
constexpr float kPickerHeight = 160;
// The card pictures are drawn large; the pickers show them scaled down.
constexpr float kCardScale = 0.38f;
constexpr Vec2 kCardSize{240, 360};
// The faces shown for each set: the queen of hearts, whose letter differs between the sets.
constexpr int kFacePreview = 23;

}  // namespace

ConfigPanel::ConfigPanel(Node& parent, const ScreenTexts& labels, std::function<void()> sound)
    : labels_(labels) {
    panel_ = &parent.Add<Panel>("PanelConfig", kCloth);
    panel_->Stretch();
    Node& column = MakeColumn(*panel_, "column");
    title_ = &MakeLabel(column, "title", kHeadingSize, kCream);
    title_->bold = true;
    PlaceTop(*title_, 28, {440, 88}, 80);  // clear of the back button on its left
    sfx_ = &MakeSwitch(column, "togglesfx", 0);
    music_ = &MakeSwitch(column, "togglemusic", 1);
    vibro_ = &MakeSwitch(column, "togglevibro", 2);
    robotInTop_ = &MakeSwitch(column, "ToggleRobotInTop", 3);
    myTurnFX_ = &MakeSwitch(column, "ToggleMyTurnFX", 4);
    markCards_ = &MakeSwitch(column, "ToggleMarkCards", 5);
    hideHands_ = &MakeSwitch(column, "ToggleHideHands", 6);
    BuildSpeedRow(column, sound);
    shirts_ = &MakePicker(column, "selectedScrollShirt", 612, shirtCaption_);
    faces_ = &MakePicker(column, "selectedScrollFace", 826, faceCaption_);
    FillPickers(sound);
    BuildButtons(column, sound);
    RefreshTexts();
    panel_->SetActive(false);
}

CheckBox& ConfigPanel::MakeSwitch(Node& column, const char* name, int row) {
    CheckBox& box = column.Add<CheckBox>(name);
    PlaceTop(box, kFirstSwitch + kSwitchStep * static_cast<float>(row), kSwitchSize);
    box.label().fontSize = kCaptionSize;
    box.label().color = kCream;
    return box;
}

void ConfigPanel::BuildSpeedRow(Node& column, const std::function<void()>& sound) {
    const float top = kFirstSwitch + kSwitchStep * kSpeedRow;
    const float width = kSwitchSize.x;
    speedCaption_ = &MakeLabel(column, "speedCaption", kSpeedCaptionSize, kCream);
    speedCaption_->halign = HAlign::Left;
    PlaceTop(*speedCaption_, top, {kSpeedCaptionWidth, kSpeedHeight},
             (kSpeedCaptionWidth - width) / 2);
    Node& group = column.Add<Node>("ToggleGameSpeed");
    const float groupWidth = width - kSpeedCaptionWidth - kSpeedGap;
    PlaceTop(group, top, {groupWidth, kSpeedHeight}, (width - groupWidth) / 2);
    const float buttonWidth = (groupWidth - kSpeedGap) / 2;
    std::vector<ToggleSingle*> toggles;
    for (int i = 0; i < 2; ++i) {
        Button& button = MakeButton(group, kSpeedKeys[i], sound, kSpeedTextSize);
        button.SetAnchors({0, 0.5f}, {0, 0.5f});
        button.sizeDelta = {buttonWidth, kSpeedHeight};
        button.anchoredPosition = {
            buttonWidth / 2 + static_cast<float>(i) * (buttonWidth + kSpeedGap), 0};
        auto& toggle = button.AddComponent<ToggleSingle>();
        toggle.checkmark->color = kGold;
        toggles.push_back(&toggle);
        speedButtons_.push_back(&button);
    }
    gameSpeed_ = &group.AddComponent<TogglesController>(std::move(toggles));
}

SelectedScroll& ConfigPanel::MakePicker(Node& column, const char* name, float top,
                                        Label*& caption) {
    caption = &MakeLabel(column, std::string(name) + "_caption", kNoteSize, kCream);
    caption->halign = HAlign::Left;
    PlaceTop(*caption, top, {640, 40});
    Image& frame = column.Add<Image>(name);
    frame.color = kClothDark;
    PlaceTop(frame, top + 44, {640, kPickerHeight});
    SelectedScroll& picker = frame.AddComponent<SelectedScroll>();
    picker.Checker->color = kGold;
    return picker;
}

void ConfigPanel::FillPickers(const std::function<void()>& sound) {
    auto item = [&](SelectedScroll& picker, const std::string& name, const std::string& picture) {
        Button& card = picker.Buttlayer->Add<Button>(name);
        card.sprite = picture;
        card.color = Color::White();
        card.sizeDelta = kCardSize;
        card.scale = {kCardScale, kCardScale, 1};
        card.AddComponent<UIOnClick>(sound);
    };
    for (int back = 0; back < CardNames::kBacks; ++back) {
        item(*shirts_, "shirt" + std::to_string(back), CardNames::BackName(back));
    }
    item(*faces_, "face0", CardNames::FaceName(CardSet::Russian, kFacePreview));
    item(*faces_, "face1", CardNames::FaceName(CardSet::English, kFacePreview));
}

void ConfigPanel::BuildButtons(Node& column, const std::function<void()>& sound) {
    back_ = &MakeButton(column, "ButBack", sound);
    back_->SetAnchors({0.5f, 1}, {0.5f, 1});
    // Wide enough for "Назад" with room to spare on a small phone's rounded font sizes.
    PlaceTop(*back_, 32, {180, 80}, -(320 - 90));
    // "Language: English" is the longer caption of the row, so its button is the wider one.
    // Two buttons share the row: a size a little under the notes' keeps both texts on one line
    // with room to their edges on a small phone too.
    constexpr float kRowTextSize = kNoteSize - 4;
    language_ = &MakeButton(column, "ButLanguage", sound, kRowTextSize);
    PlaceTop(*language_, 1048, {340, 96}, -150);
    names_ = &MakeButton(column, "ButNames", sound, kRowTextSize);
    PlaceTop(*names_, 1048, {290, 96}, 175);
    erase_ = &MakeButton(column, "ButDropDict", sound, kCaptionSize);
    PlaceTop(*erase_, 1160, {640, 96});
}

void ConfigPanel::RefreshTexts() {
    title_->text = labels_.Get("settings");
    sfx_->label().text = labels_.Get("switch_sfx");
    music_->label().text = labels_.Get("switch_music");
    vibro_->label().text = labels_.Get("switch_vibro");
    robotInTop_->label().text = labels_.Get("switch_robots_top");
    myTurnFX_->label().text = labels_.Get("switch_turn_fx");
    markCards_->label().text = labels_.Get("switch_mark_cards");
    hideHands_->label().text = labels_.Get("switch_hide_hands");
    speedCaption_->text = labels_.Get("game_speed");
    for (size_t i = 0; i < speedButtons_.size(); ++i) {
        speedButtons_[i]->label().text = labels_.Get(kSpeedKeys[i]);
    }
    shirtCaption_->text = labels_.Get("card_back");
    faceCaption_->text = labels_.Get("card_face");
    language_->label().text = labels_.Get("language_now");
    names_->label().text = labels_.Get("player_names");
    erase_->label().text = labels_.Get("erase_saves");
    back_->label().text = labels_.Get("back");
}

}  // namespace torva
