// The configuration panel's controls (PanelConfig): the switches, the game speed, the card back and
// face pickers,
// the language, names and erase buttons and a back button, laid out in the menu column. It only
// builds and labels them; the configuration controller gives them their values and actions.
#pragma once

#include <functional>
#include <vector>

namespace torva {

class Button;
class CheckBox;
class Label;
class Node;
class Panel;
class ScreenTexts;
class SelectedScroll;
class TogglesController;

class ConfigPanel {
public:
    // Builds the hidden panel stretched over `parent`; the buttons and picker items play `sound`.
    ConfigPanel(Node& parent, const ScreenTexts& labels, std::function<void()> sound);
    ConfigPanel(const ConfigPanel&) = delete;
    ConfigPanel& operator=(const ConfigPanel&) = delete;

    // Writes every caption in the current language.
    void RefreshTexts();

    Panel& PanelConfig() const { return *panel_; }
    Label& title() const { return *title_; }
    CheckBox& togglesfx() const { return *sfx_; }
    CheckBox& togglemusic() const { return *music_; }
    CheckBox& togglevibro() const { return *vibro_; }
    CheckBox& ToggleRobotInTop() const { return *robotInTop_; }
    CheckBox& ToggleMyTurnFX() const { return *myTurnFX_; }
    CheckBox& ToggleMarkCards() const { return *markCards_; }
    CheckBox& ToggleHideHands() const { return *hideHands_; }
    // The game speed: button 0 Relaxed, 1 Fast, the numbers of GameSpeed.
    TogglesController& ToggleGameSpeed() const { return *gameSpeed_; }
    Label& speedCaption() const { return *speedCaption_; }
    Button& speedButton(int index) const { return *speedButtons_.at(index); }
    Label& shirtCaption() const { return *shirtCaption_; }
    Label& faceCaption() const { return *faceCaption_; }
    SelectedScroll& selectedScrollShirt() const { return *shirts_; }
    SelectedScroll& selectedScrollFace() const { return *faces_; }
    Button& ButLanguage() const { return *language_; }
    Button& ButNames() const { return *names_; }
    Button& ButDropDict() const { return *erase_; }
    Button& ButBack() const { return *back_; }

private:
    CheckBox& MakeSwitch(Node& column, const char* name, int row);
    void BuildSpeedRow(Node& column, const std::function<void()>& sound);
    SelectedScroll& MakePicker(Node& column, const char* name, float top, Label*& caption);
    void FillPickers(const std::function<void()>& sound);
    void BuildButtons(Node& column, const std::function<void()>& sound);

    const ScreenTexts& labels_;
    Panel* panel_;
    Label* title_ = nullptr;
    CheckBox* sfx_ = nullptr;
    CheckBox* music_ = nullptr;
    CheckBox* vibro_ = nullptr;
    CheckBox* robotInTop_ = nullptr;
    CheckBox* myTurnFX_ = nullptr;
    CheckBox* markCards_ = nullptr;
    CheckBox* hideHands_ = nullptr;
    Label* speedCaption_ = nullptr;
    std::vector<Button*> speedButtons_;
    TogglesController* gameSpeed_ = nullptr;
    Label* shirtCaption_ = nullptr;
    Label* faceCaption_ = nullptr;
    SelectedScroll* shirts_ = nullptr;
    SelectedScroll* faces_ = nullptr;
    Button* language_ = nullptr;
    Button* names_ = nullptr;
    Button* erase_ = nullptr;
    Button* back_ = nullptr;
};

}  // namespace torva
