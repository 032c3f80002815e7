// The online panel's view: a full-screen menu screen with its title, the local player's row, the
// account area (the login button for a guest, logout and the account page for an activated
// account), the make-game button, an empty area that the game list fills, the layer with a spinner
// that covers the content while an answer is awaited, the connection note, the information links
// and the way back to the main menu. It only builds and labels the controls; MenuOnline acts.
#pragma once

#include <functional>

#include "engine/Node.h"

namespace torva {

class Button;
class CoreController;
class Label;
class LocalizationText;
class Panel;
class PlayerGUITable;
class ScreenTexts;

class OnlinePanel {
public:
    // Builds the hidden panel inside `parent`, stretched over it; every button plays `sound`.
    OnlinePanel(Node& parent, CoreController& core, LocalizationText& texts,
                const ScreenTexts& labels, std::function<void()> sound);
    OnlinePanel(const OnlinePanel&) = delete;
    OnlinePanel& operator=(const OnlinePanel&) = delete;

    // Writes every text in the current language.
    void RefreshTexts();
    // Offers only the information links whose pages have an address.
    void SetLinks(bool eula, bool privacy, bool site);

    Panel& PanelOnline() const { return *root_; }
    PlayerGUITable& localPlayerGUI() const { return *localPlayer_; }
    Node& AccountPanel() const { return *account_; }
    Button& ButLogin() const { return *login_; }
    Node& PanelLogout() const { return *logoutArea_; }
    Button& ButLogout() const { return *logout_; }
    Button& ButCabinet() const { return *cabinet_; }
    Button& ButMakeGame() const { return *makeGame_; }
    // Where the list of open games goes: empty, stretched over the list's plate.
    Node& listArea() const { return *listArea_; }
    Node& blockcontent() const { return *block_; }
    // Shown while the server does not answer.
    Label& connectionNote() const { return *connection_; }
    Button& ButEULA() const { return *eula_; }
    Button& ButPrivacy() const { return *privacy_; }
    Button& ButSite() const { return *site_; }
    Button& ButExit() const { return *exit_; }
    // The node the login panel is built in: over everything else of the panel.
    Node& loginLayer() const { return *loginLayer_; }

private:
    void BuildContent(Node& column, CoreController& core, LocalizationText& texts,
                      const std::function<void()>& sound);
    void BuildAccount(Node& column, const std::function<void()>& sound);
    void BuildBlock();
    void BuildFooter(const std::function<void()>& sound);
    void LayOutLinks();

    const ScreenTexts& labels_;
    Panel* root_;
    Label* title_ = nullptr;
    PlayerGUITable* localPlayer_ = nullptr;
    Node* account_ = nullptr;
    Button* login_ = nullptr;
    Node* logoutArea_ = nullptr;
    Button* logout_ = nullptr;
    Button* cabinet_ = nullptr;
    Button* makeGame_ = nullptr;
    Node* listArea_ = nullptr;
    Node* block_ = nullptr;
    Label* waiting_ = nullptr;
    Label* connection_ = nullptr;
    Node* links_ = nullptr;
    Button* eula_ = nullptr;
    Button* privacy_ = nullptr;
    Button* site_ = nullptr;
    Button* exit_ = nullptr;
    Node* loginLayer_ = nullptr;
};

}  // namespace torva
