// The look panel: the table's colour (one swatch per board colour) and the screens' theme (one
// button per theme), each choice marked, applied and stored at once; the back button closes it.
#pragma once

#include <functional>
#include <vector>

#include "engine/Geometry.h"

namespace torva {

class Button;
class Label;
class Language;
class Node;
class Panel;
class ScreenTexts;
class ThemeController;

class MenuThemes {
public:
    // `boardColours` are the table's colours, `chooseBoard(index)` applies one (the head-up
    // display stores and fades it); `chosenBoard()` is the stored one.
    MenuThemes(Node& parent, ThemeController& theme, const ScreenTexts& labels,
               std::vector<Color> boardColours, std::function<void(int)> chooseBoard,
               std::function<int()> chosenBoard, std::function<void()> sound);

    void Show();
    void Hide();
    void RefreshTexts();
    // Chooses a screens' theme: its background, buttons and action buttons.
    void ChooseTheme(int theme);

    Panel& PanelThemes() const { return *panel_; }
    const std::vector<Button*>& boardSwatches() const { return swatches_; }
    const std::vector<Button*>& themeButtons() const { return themes_; }

private:
    void MarkChoices();

    ThemeController& theme_;
    const ScreenTexts& labels_;
    std::function<void(int)> chooseBoard_;
    std::function<int()> chosenBoard_;
    Panel* panel_;
    Label* title_;
    Label* boardCaption_;
    Label* themeCaption_;
    Button* back_;
    std::vector<Button*> swatches_;
    std::vector<Button*> themes_;
};

}  // namespace torva
