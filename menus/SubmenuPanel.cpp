// The in-game menu and the end-of-game panel.
#include "menus/SubmenuPanel.h"

#include "engine/Button.h"
#include "engine/CheckBox.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "menus/MenuLook.h"
#include "ui/ScreenTexts.h"

namespace torva {

namespace {

using namespace menulook;

// Builds two independent panels under one parent, a dimmed full-size menu with a card and a strip
// with two buttons, and keeps pointers to their widgets. The constructor runs both build methods,
// then RefreshTexts, then hides both panels. RefreshTexts writes through the stored pointers, so
// both builds must come before it. No click action is attached here beyond the sound passed to
// each button.
constexpr Vec2 kCard{620, 760};
constexpr Vec2 kSwitch{520, 72};
constexpr Vec2 kButton{520, kButtonHeight};
constexpr Vec2 kEndButton{300, kButtonHeight};
constexpr float kEndRowBottom = 330;  // over the emptied hands, above the place

}  // namespace

// The labels are held by reference and read again at each RefreshTexts, so they must outlive this
// object.
SubmenuPanel::SubmenuPanel(Node& parent, const ScreenTexts& labels, std::function<void()> sound)
    : labels_(labels) {
    BuildMenu(parent, sound);
    BuildEndMenu(parent, sound);
    RefreshTexts();
    panel_->SetActive(false);
    endMenu_->SetActive(false);
}

// Tops inside the card are measured from the card's own upper edge. The switches are 72 high and
// 84 apart, which leaves 12 between them; moving one row means checking the tops of the rows below
// it.
void SubmenuPanel::BuildMenu(Node& parent, const std::function<void()>& sound) {
    // The table stays visible, dimmed, behind the menu's card.
    panel_ = &parent.Add<Panel>("PanelSubmenu", Color{0, 0, 0, 0.55f});
    panel_->Stretch();
    Node& column = MakeColumn(*panel_, "column");
    Image& card = column.Add<Image>("card");
    card.color = kClothDark;
    // Half of the height left over goes above the card, which centres it: a column 1000 high would
    // put this 760 high card at 120.
    PlaceTop(card, (kColumn.y - kCard.y) / 2, kCard);
    title_ = &MakeLabel(card, "title", kHeadingSize, kCream);
    title_->bold = true;
    PlaceTop(*title_, 24, {560, 88});
    // Gives the three switches one look; the caller supplies only the node name and the top. It
    // captures the card by reference and is used only within this method.
    auto box = [&](const char* name, float top) {
        CheckBox& made = card.Add<CheckBox>(name);
        PlaceTop(made, top, kSwitch);
        made.label().fontSize = kCaptionSize;
        made.label().color = kCream;
        return &made;
    };
    sfx_ = box("togglesfx", 136);
    music_ = box("togglemusic", 220);
    vibro_ = box("togglevibro", 304);
    config_ = &MakeButton(card, "ButConfig", sound);
    PlaceTop(*config_, 408, kButton);
    leave_ = &MakeButton(card, "ButLeave", sound);
    PlaceTop(*leave_, 528, kButton);
    resume_ = &MakeButton(card, "ButResume", sound);
    resume_->color = kGold;
    PlaceTop(*resume_, 640, kButton);
}

void SubmenuPanel::BuildEndMenu(Node& parent, const std::function<void()>& sound) {
    // A strip at the bottom: the table above it stays visible and usable.
    endMenu_ = &parent.Add<Node>("PanelEndMenu");
    // Anchor and pivot both sit at the bottom middle, so the strip's lower edge stays
    // kEndRowBottom above the parent's lower edge whatever the parent's height.
    endMenu_->SetAnchors({0.5f, 0}, {0.5f, 0});
    endMenu_->pivot = {0.5f, 0};
    endMenu_->anchoredPosition = {0, kEndRowBottom};
    // Two buttons of 300 and a gap of 24 make 624. The button centres lie at -162 and 162, so
    // their inner edges are 12 from the middle.
    endMenu_->sizeDelta = {kEndButton.x * 2 + 24, kEndButton.y};
    playAgain_ = &MakeButton(*endMenu_, "ButPlayAgain", sound);
    playAgain_->sizeDelta = kEndButton;
    playAgain_->anchoredPosition = {-(kEndButton.x / 2 + 12), 0};
    playAgain_->color = kGold;
    exitToMenu_ = &MakeButton(*endMenu_, "ButExitToMenu", sound);
    exitToMenu_->sizeDelta = kEndButton;
    exitToMenu_->anchoredPosition = {kEndButton.x / 2 + 12, 0};
}

// The labels hold copies of the strings, so this has to run again after a language change.
void SubmenuPanel::RefreshTexts() {
    title_->text = labels_.Get("game_menu");
    sfx_->label().text = labels_.Get("switch_sfx");
    music_->label().text = labels_.Get("switch_music");
    vibro_->label().text = labels_.Get("switch_vibro");
    config_->label().text = labels_.Get("settings");
    leave_->label().text = labels_.Get("leave_game");
    resume_->label().text = labels_.Get("resume");
    playAgain_->label().text = labels_.Get("play_again");
    exitToMenu_->label().text = labels_.Get("to_menu");
}

}  // namespace torva
