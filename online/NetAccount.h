// Signing in and the account: login, the guest sign-in every session ends with, the player's own
// data, registration, the password reset, logout, the sign-out, the account page and the
// information pages in the browser.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/GameState.h"

namespace torva {

class CoreController;
class NetGames;
class NetTransport;
struct NetEvents;

// Opens an address in the person's browser; false when it could not.
using OpenAddress = std::function<bool(const std::string& address)>;

class NetAccount {
public:
    NetAccount(CoreController& core, NetTransport& transport, NetEvents& events, NetGames& games,
               OpenAddress openBrowser, std::string deviceModel);

    void ActionTryEnter();
    void ActionTryLoginFree();
    void ButtonGetData(std::function<void(std::optional<Player>)> response);
    void ActionTryRegistration();
    void ActionDropPassword();
    void ButtonLogout();
    void ButtonOpenCabinetOnline();
    void ButtonLoginClose();
    bool CheckEmail(const std::string& text);

    // The information pages, in the language of the configuration where there are two.
    void ButtonStandartEULA();
    void ButtonPrivacyPolice();
    void ButtonSite();
    void ButtonDetail();

    // The preference-store keys through which another program hands over an address and a
    // password; "0" means empty.
    static constexpr const char* kEnterLogin = "enterlogin";
    static constexpr const char* kEnterPassword = "enterpassword";

private:
    // Takes an address and password handed over in the preference store, once.
    void TakeHandOff();
    void OnLogin(const NetDataLogin& reply);
    void OnGuestLogin(const NetDataLogin& reply);
    void OnPlayerData(const Player& reply);
    void Relay(const std::string& code);
    // Registration and reset ignore their status codes, but for a refusal for too many attempts:
    // the login panel says so instead of staying silent.
    void RelayTooManyAttempts(const std::string& code);
    void Open(const std::string& address, const char* page);

    CoreController& core_;
    NetTransport& transport_;
    NetEvents& events_;
    NetGames& games_;
    OpenAddress openBrowser_;
    std::string deviceModel_;
};

}  // namespace torva
