// The screen behaviour of online play: opens the online panel and signs in, leaves it, keeps the
// local player's row and the account controls, runs the login panel, and turns every status and
// reply code of the online client into a change of the screens, whether the panel is shown or
// not. The list of open games is built by others inside listArea() and emptied through the hook
// set with SetListHooks.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/Node.h"
#include "engine/Subscription.h"
#include "online/AvatarFetch.h"

namespace torva {

class AskPanel;
class Button;
class CoreController;
class GuiController;
class Language;
class LocalizationText;
class LoginPanel;
class MenuController;
class MenuStatistics;
class NetController;
class OnlinePanel;
class Panel;
class PlayerGUITable;
class PopupMessage;
class ScreenTexts;

class MenuOnline {
public:
    struct Parts {
        CoreController& core;
        NetController& net;
        // The panels are built in its menu layer, under its setup panel when that is shown.
        MenuController& menu;
        GuiController& gui;
        MenuStatistics& statistics;
        AskPanel& askPanel;
        PopupMessage& popup;
        LocalizationText& texts;
        const ScreenTexts& labels;
        Language& language;
        std::function<void()> sound;
        // The local player's avatar; empty: the default picture stays.
        AvatarFetch avatars;
    };

    explicit MenuOnline(Parts parts);
    ~MenuOnline();
    MenuOnline(const MenuOnline&) = delete;
    MenuOnline& operator=(const MenuOnline&) = delete;

    // Opens the panel covered until the sign-in answers, and signs in.
    void ActionShowPanelOnline();
    // Stops the polls, hides the panel and signs out.
    void ActionExitPanelOnline();
    // Hides the panel and its login panel, nothing more (the main menu is shown over it).
    void HidePanelOnline();

    void ActionShowPanelLogin();
    void ActionHidePanelLogin();
    void ActionInputLogin(const std::string& _str);
    void ActionInputPassword(const std::string& _str);
    void ButtonTryEnter();
    void ButtonTryRegistration();
    void ButtonDropPassword();
    void SetInfoLogin(const std::string& _str);
    // Shows the account area: the login button for false, logout and the account page for true.
    void SetShowButtonInLogin(bool _act);
    // What only an activated account may keep goes: only-friends games, the avatar.
    void DropConfigUnActivatePlayer();
    // The local player's row from the local player's record, its picture opening the statistics.
    void UpdateLocalPlayer();
    // The picture the local player's row shows, for the table of an online game.
    std::string GetLocalPlayerLogo() const;
    // Empties the game list through the list hook.
    void ClearGameList();
    void SetListHooks(std::function<void()> clear) { clearList_ = std::move(clear); }
    // Reacts to one code of the online client; unknown codes do nothing.
    void NetActionMessage(const std::string& code);

    Node& listArea() const;
    Button& ButMakeGame() const;
    PlayerGUITable& localPlayerGUI() const;
    Node& blockcontent() const;
    Panel& PanelOnline() const;
    OnlinePanel& panel() const { return *panel_; }
    LoginPanel& loginPanel() const { return *login_; }

private:
    void Wire();
    void RefreshTexts();
    void LeaveToMainMenu(const std::string& notice);
    // The reactions of the codes table.
    void OnRegistrationSent();
    void OnSignedIn();
    void OnLoggedIn();
    void OnAccountPage();
    void OnLoginRefused();
    void OnAlreadyInGame();
    void OnInGame();
    void OnResetSent();
    void OnResetIncomplete();
    void OnJoinRefused();
    void OnVersionRefused();
    void OnGameAbandoned();
    void OnAttemptFailed();
    void OnCompleted();
    void OnServerRefused();
    void OnTooManyAttempts();
    void OnGuest();
    void OnActivated();
    void OnSignInStarted();
    void OnStanding(bool activated);

    Parts parts_;
    std::unique_ptr<OnlinePanel> panel_;
    std::unique_ptr<LoginPanel> login_;
    NodeRef rootRef_;
    std::function<void()> clearList_;
    // The net index whose avatar the row waits for; an older answer finds another one.
    std::shared_ptr<std::string> avatarFor_;
    Subscription messageListener_;
    Subscription lobbyListener_;
    Subscription languageListener_;
};

}  // namespace torva
