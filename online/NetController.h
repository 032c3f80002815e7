// The online client of one world: the account, the online games and the social requests over the
// transport, with the three events through which it reports to the screens and the game flow.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/ScoreController.h"
#include "engine/Scheduler.h"
#include "online/NetAccount.h"
#include "online/NetEvents.h"
#include "online/NetGames.h"
#include "online/NetSocial.h"
#include "online/NetTransport.h"

namespace torva {

class CoreController;
class HttpClient;

// What the client is built on; each must outlive the controller.
struct NetServices {
    CoreController& core;
    NetTransport& transport;
    // Advanced while the sign-out leaves as the application quits.
    HttpClient& http;
    OpenAddress openBrowser;
    // The device's model name, of which a guest's name is made.
    std::string deviceModel;
};

class NetController : public NetEvents {
public:
    explicit NetController(NetServices services);
    // Cancels what is pending, so no reply reaches a controller that is gone.
    ~NetController();
    NetController(const NetController&) = delete;
    NetController& operator=(const NetController&) = delete;

    // Account and sign-in.
    void ActionTryEnter() { account_.ActionTryEnter(); }
    void ActionTryLoginFree() { account_.ActionTryLoginFree(); }
    void ButtonGetData(std::function<void(std::optional<Player>)> response) {
        account_.ButtonGetData(std::move(response));
    }
    void ActionTryRegistration() { account_.ActionTryRegistration(); }
    void ActionDropPassword() { account_.ActionDropPassword(); }
    void ButtonLogout() { account_.ButtonLogout(); }
    void ButtonOpenCabinetOnline() { account_.ButtonOpenCabinetOnline(); }
    void ButtonLoginClose() { account_.ButtonLoginClose(); }
    bool CheckEmail(const std::string& text) { return account_.CheckEmail(text); }
    static std::string CheckOnlyAlphaNumericString(const std::string& text);
    void ButtonStandartEULA() { account_.ButtonStandartEULA(); }
    void ButtonPrivacyPolice() { account_.ButtonPrivacyPolice(); }
    void ButtonSite() { account_.ButtonSite(); }
    void ButtonDetail() { account_.ButtonDetail(); }
    // The application is quitting: the sign-out of an online game leaves, and the network is
    // advanced until it is gone or `waitMs` have passed.
    void ApplicationQuit(int waitMs = 2000);

    // Online games.
    void ButtonGameMake() { games_.ButtonGameMake(); }
    void ButtonGameJoin(const std::string& joinId) { games_.ButtonGameJoin(joinId); }
    void TikList() { games_.TikList(); }
    void TikOntable() { games_.TikOntable(); }
    void Turn() { games_.Turn(); }
    // Leaves the game on the server and signs in again, as the account or as a guest.
    void ButtonCloseGame();
    void StopTiks() { games_.StopTiks(); }
    void SwapTicksToList() { games_.SwapTicksToList(); }
    // Once a frame with the engine's time since start.
    void Update(double engineSeconds) { games_.Update(engineSeconds); }
    // Runs Update on every frame of `scheduler` for as long as this controller lives.
    void RunOnFrames(Scheduler& scheduler);
    const std::string& game_id() const { return games_.game_id; }
    bool repeatTikList() const { return games_.repeatTikList; }
    bool repeatTikOntable() const { return games_.repeatTikOntable; }
    int nextUpdate() const { return games_.nextUpdate; }

    // Social actions and scores.
    void ActionSendChat(const std::string& message, const std::string& tonetindex) {
        social_.ActionSendChat(message, tonetindex);
    }
    void ActionSendLike(const std::string& tonetindex) { social_.ActionSendLike(tonetindex); }
    void ActionSendAddFriend(const std::string& tonetindex) {
        social_.ActionSendAddFriend(tonetindex);
    }
    void ActionSendClaim(const std::string& tonetindex) { social_.ActionSendClaim(tonetindex); }
    void SendScore() { social_.SendScore(); }
    void SendScore(const Player& player, int fieldsize) { social_.SendScore(player, fieldsize); }
    void GetOnlineScore(std::function<void(std::optional<BestPlayers>)> response) {
        social_.GetOnlineScore(std::move(response));
    }
    void GetNetTexture2D(const std::string& index,
                         std::function<void(std::optional<Avatar>)> response, int tries);
    SenderCounter& senderCounter() { return social_.senderCounter; }
    void DropOnlineSenderCounter() { social_.DropOnlineSenderCounter(); }

    NetTransport& transport() { return transport_; }
    NetGames& games() { return games_; }

private:
    CoreController& core_;
    NetTransport& transport_;
    HttpClient& http_;
    NetGames games_;
    NetAccount account_;
    NetSocial social_;
    TaskHandle frames_;
};

}  // namespace torva
