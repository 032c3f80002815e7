// The in-game menu (PanelSubmenu): copies of the sound, music and vibration switches, a button to
// the configuration, one to leave the game and one back to the table; and the end-of-game panel
// it carries (PanelEndMenu) with the play-again and exit-to-menu buttons. It builds and labels
// them; the configuration controller gives them their values and actions.
#pragma once

#include <functional>

namespace torva {

class Button;
class CheckBox;
class Label;
class Node;
class Panel;
class ScreenTexts;

class SubmenuPanel {
public:
    // Builds both panels hidden inside `parent`; the buttons play `sound`.
    SubmenuPanel(Node& parent, const ScreenTexts& labels, std::function<void()> sound);
    SubmenuPanel(const SubmenuPanel&) = delete;
    SubmenuPanel& operator=(const SubmenuPanel&) = delete;

    void RefreshTexts();

    Panel& PanelSubmenu() const { return *panel_; }
    Label& title() const { return *title_; }
    CheckBox& togglesfx() const { return *sfx_; }
    CheckBox& togglemusic() const { return *music_; }
    CheckBox& togglevibro() const { return *vibro_; }
    Button& ButConfig() const { return *config_; }
    Button& ButLeave() const { return *leave_; }
    Button& ButResume() const { return *resume_; }

    Node& PanelEndMenu() const { return *endMenu_; }
    Button& ButPlayAgain() const { return *playAgain_; }
    Button& ButExitToMenu() const { return *exitToMenu_; }

private:
    void BuildMenu(Node& parent, const std::function<void()>& sound);
    void BuildEndMenu(Node& parent, const std::function<void()>& sound);

    const ScreenTexts& labels_;
    Panel* panel_ = nullptr;
    Label* title_ = nullptr;
    CheckBox* sfx_ = nullptr;
    CheckBox* music_ = nullptr;
    CheckBox* vibro_ = nullptr;
    Button* config_ = nullptr;
    Button* leave_ = nullptr;
    Button* resume_ = nullptr;
    Node* endMenu_ = nullptr;
    Button* playAgain_ = nullptr;
    Button* exitToMenu_ = nullptr;
};

}  // namespace torva
