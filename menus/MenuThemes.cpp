// The look panel.
#include "menus/MenuThemes.h"

#include <string>

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "menus/MenuLook.h"
#include "ui/ScreenTexts.h"
#include "ui/ThemeController.h"

namespace torva {

using namespace menulook;

namespace {

constexpr float kSwatch = 104;
// Text keys of the theme buttons. The position in this array is the number handed to ChooseTheme,
// so its order has to match the theme numbers of ThemeController.
constexpr const char* kThemeNames[] = {"theme_baize", "theme_night", "theme_walnut"};

}  // namespace

MenuThemes::MenuThemes(Node& parent, ThemeController& theme, const ScreenTexts& labels,
                       std::vector<Color> boardColours, std::function<void(int)> chooseBoard,
                       std::function<int()> chosenBoard, std::function<void()> sound)
    : theme_(theme),
      labels_(labels),
      chooseBoard_(std::move(chooseBoard)),
      chosenBoard_(std::move(chosenBoard)) {
    panel_ = &parent.Add<Panel>("PanelThemes", kCloth);
    panel_->Stretch();
    Node& column = MakeColumn(*panel_, "column");
    title_ = &MakeLabel(column, "title", kHeadingSize, kCream);
    title_->bold = true;
    PlaceTop(*title_, 80, {680, 90});
    boardCaption_ = &MakeLabel(column, "boardCaption", kCaptionSize, kCream);
    PlaceTop(*boardCaption_, 230, {680, 60});
    const int count = static_cast<int>(boardColours.size());
    for (int i = 0; i < count; ++i) {
        Button& swatch = MakeButton(column, "board" + std::to_string(i), sound);
        const float step = kSwatch + 20;
        // Offsets from the column's middle keep the row centred for any count: with a step of 124,
        // three colours land at -124, 0 and 124, and four at -186, -62, 62 and 186.
        PlaceTop(swatch, 310, {kSwatch, kSwatch},
                 (static_cast<float>(i) - static_cast<float>(count - 1) / 2) * step);
        swatch.color = boardColours[static_cast<size_t>(i)];
        // A plate with a rim, so a colour close to the background still stands out.
        swatch.sprite = ThemeController::Picture("input", 0);
        // The choice is passed on first, because MarkChoices asks chosenBoard_ for the index
        // again. The handler holds this object's address, so the object must stay in place as long
        // as the swatch can be clicked.
        swatch.onClick.Add([this, i] {
            if (chooseBoard_) chooseBoard_(i);
            MarkChoices();
        });
        swatches_.push_back(&swatch);
    }
    themeCaption_ = &MakeLabel(column, "themeCaption", kCaptionSize, kCream);
    PlaceTop(*themeCaption_, 500, {680, 60});
    // The smaller of the two counts, so neither a theme without a name key nor a key without theme
    // data gets a button, and kThemeNames[i] stays in range for each button.
    const int themes = std::min(static_cast<int>(theme_.themeDatas.size()),
                                static_cast<int>(std::size(kThemeNames)));
    for (int i = 0; i < themes; ++i) {
        Button& button = MakeButton(column, "theme" + std::to_string(i), sound);
        PlaceTop(button, 580 + static_cast<float>(i) * (kButtonHeight + 24), {520, kButtonHeight});
        button.onClick.Add([this, i] { ChooseTheme(i); });
        themes_.push_back(&button);
    }
    back_ = &MakeButton(column, "ButBack", sound);
    PlaceTop(*back_, 1140, {580, kButtonHeight});
    back_->onClick.Add([this] { Hide(); });
    // Comes after the buttons are made, since it writes through back_ and every entry of themes_.
    RefreshTexts();
    panel_->SetActive(false);
}

// Writes plain theme names, which drops any tick; Show therefore calls MarkChoices afterwards.
void MenuThemes::RefreshTexts() {
    title_->text = labels_.Get("look");
    boardCaption_->text = labels_.Get("table_colour");
    themeCaption_->text = labels_.Get("screens_theme");
    back_->label().text = labels_.Get("back");
    for (size_t i = 0; i < themes_.size(); ++i)
        themes_[i]->label().text = labels_.Get(kThemeNames[i]);
}

void MenuThemes::Show() {
    RefreshTexts();
    MarkChoices();
    panel_->SetActive(true);
}

void MenuThemes::Hide() {
    panel_->SetActive(false);
}

void MenuThemes::ChooseTheme(int theme) {
    theme_.ChangeThemeBG(theme);
    theme_.ChangeThemeWhiteButton(theme);
    theme_.ChangeThemeActButton(theme);
    MarkChoices();
}

void MenuThemes::MarkChoices() {
    // Without a chosenBoard_ callback swatch 0 gets the tick; an index that matches no swatch
    // leaves them all blank.
    const int board = chosenBoard_ ? chosenBoard_() : 0;
    for (size_t i = 0; i < swatches_.size(); ++i) {
        // The chosen colour carries a tick.
        swatches_[i]->label().text = static_cast<int>(i) == board ? "\xE2\x9C\x93" : "";
        swatches_[i]->label().color = kCream;
    }
    for (size_t i = 0; i < themes_.size(); ++i) {
        // The whole label is rebuilt from its key, so a tick neither piles up on repeated calls
        // nor stays on a theme that was left.
        const bool chosen = static_cast<int>(i) == theme_.themeindex;
        themes_[i]->label().text =
            std::string(chosen ? "\xE2\x9C\x93 " : "") + labels_.Get(kThemeNames[i]);
    }
}

}  // namespace torva
