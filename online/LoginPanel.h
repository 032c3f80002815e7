// The login panel over the online panel: the e-mail and (masked) password fields, the buttons
// that log in, register and reset the password, the information text that the server's answers
// fill, and its close button. Every change of a field is stored in the configuration at once (the
// password goes to the credential store with it); an address that fails the e-mail check or an
// empty password never reaches the server.
#pragma once

#include <functional>
#include <string>

namespace torva {

class Button;
class CoreController;
class Label;
class LocalizationText;
class NetController;
class Node;
class Panel;
class PopupMessage;
class ScreenTexts;
class TextInput;

class LoginPanel {
public:
    struct Parts {
        CoreController& core;
        NetController& net;
        PopupMessage& popup;
        const LocalizationText& texts;
        const ScreenTexts& labels;
        std::function<void()> sound;
        // Covers the online panel while the login's answer is awaited.
        std::function<void()> showBlock;
    };

    // Builds the hidden panel inside `parent`, stretched over it.
    LoginPanel(Node& parent, Parts parts);
    LoginPanel(const LoginPanel&) = delete;
    LoginPanel& operator=(const LoginPanel&) = delete;

    // Shows the stored address and password, with no information text.
    void ActionShowPanelLogin();
    void ActionHidePanelLogin();
    // Each sets its field without notifying, stores the text and saves the configuration.
    void ActionInputLogin(const std::string& _str);
    void ActionInputPassword(const std::string& _str);
    // Each checks the entered address and password first.
    void ButtonTryEnter();
    void ButtonTryRegistration();
    void ButtonDropPassword();
    // Shows `_str` anew in the information text.
    void SetInfoLogin(const std::string& _str);
    // The stored address and password back in the fields.
    void ShowStored();
    // While an answer is awaited the three buttons rest and a spinner turns.
    void SetBusy(bool busy);
    void RefreshTexts();
    bool shown() const;

    Panel& PanelLogin() const { return *root_; }
    TextInput& LoginInput() const { return *loginInput_; }
    TextInput& PasswordInput() const { return *passwordInput_; }
    Label& Logininfo() const { return *info_; }
    Button& ButEnter() const { return *enter_; }
    Button& ButRegistration() const { return *registration_; }
    Button& ButDropPassword() const { return *dropPassword_; }
    Button& ButClose() const { return *close_; }

private:
    void BuildFields(Node& window);
    void BuildButtons(Node& window);
    // Whether the fields hold an address and a password; if not, says so over the screen.
    bool EnteredValid();

    Parts parts_;
    Panel* root_;
    Label* title_ = nullptr;
    Label* emailCaption_ = nullptr;
    Label* passwordCaption_ = nullptr;
    Label* resetHint_ = nullptr;
    TextInput* loginInput_ = nullptr;
    TextInput* passwordInput_ = nullptr;
    Label* info_ = nullptr;
    Node* spinner_ = nullptr;
    Node* actions_ = nullptr;
    Button* enter_ = nullptr;
    Button* registration_ = nullptr;
    Button* dropPassword_ = nullptr;
    Button* close_ = nullptr;
};

}  // namespace torva
