// The one modal question of the application: a title, a column of answer buttons numbered from 0,
// an optional cancel button, and optionally a tap on the backdrop that counts as cancel. It starts
// hidden; a new question replaces the old one's buttons and callbacks.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Node.h"

namespace torva {

class Button;
class Image;
class Label;
class ScrollList;

class AskPanel {
public:
    // The room a one-line title and the margins take besides the buttons.
    static constexpr float kChrome = 112.5f;
    static constexpr int kVisibleButtons = 4;
    // What a tap on the backdrop does while the question is shown.
    enum class BackdropTap { Ignored, Cancels };

    // Builds the panel over the whole of `parent`; `playButton` is the world's button sound.
    AskPanel(Node& parent, std::function<void()> playButton);
    AskPanel(const AskPanel&) = delete;
    AskPanel& operator=(const AskPanel&) = delete;

    // `response` gets the index of the chosen answer; `button_cancel` empty means no cancel button.
    void SetAskPanel(std::function<void(int)> response, std::function<void()> cancel,
                     const std::string& title, const std::string& button_cancel,
                     const std::vector<std::string>& button_answer, BackdropTap backdrop);
    void Show();
    // With the waiting-room table of players (when there is one).
    void ShowWithPlayers();
    void Hide();
    bool shown() const;

    // The waiting-room table, laid between the title and the buttons while it is shown; `clear`
    // empties it and shows its waiting sign. None until that screen exists.
    void SetPlayersTable(Node* table, std::function<void()> clear = {});
    Node* playersTable() const { return gameGUITable_.get(); }

    Node& root() const { return *root_; }
    Label& title() const { return *title_; }
    Button& butobj() const { return *butobj_; }
    Node& content() const;
    Image& imageBG() const { return *imageBG_; }
    Button& buttonBG() const { return *buttonBG_; }
    // The buttons of the current question: answers in order, then the cancel button.
    const std::vector<Button*>& buttons() const { return buttons_; }

private:
    Button& MakeButton(const std::string& caption, bool bold);
    void UsePanelPicture();
    // Gives the title the height its lines need and moves the answers below it; the extra
    // height over one line.
    float FitTitle();
    // The question's own layout (title and buttons), with `extra` room under the title.
    void ApplyLayout(float extra, float width);

    std::function<void()> playButton_;
    Node* root_;
    Button* buttonBG_;
    Image* imageBG_;
    Label* title_;
    ScrollList* column_;
    Button* butobj_;
    std::vector<Button*> buttons_;
    NodeRef gameGUITable_;
    std::function<void()> clearTable_;
    // Where the buttons start and how tall the panel is for the current question alone.
    float columnTop_ = 0;
    float panelHeight_ = kChrome;
    // What a tap on the backdrop does for the current question; nothing when it may not cancel.
    std::function<void()> backdropCancel_;
};

}  // namespace torva
