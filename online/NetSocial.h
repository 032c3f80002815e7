// The social requests of an online game (chat, like, friend request, complaint), the score sent
// after a game and the server's table of best players.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/GameState.h"
#include "core/ScoreController.h"
#include "online/SenderCounter.h"

namespace torva {

class CoreController;
class NetGames;
class NetTransport;

class NetSocial {
public:
    NetSocial(CoreController& core, NetTransport& transport, const NetGames& games);

    void ActionSendChat(const std::string& message, const std::string& tonetindex);
    void ActionSendLike(const std::string& tonetindex);
    void ActionSendAddFriend(const std::string& tonetindex);
    void ActionSendClaim(const std::string& tonetindex);
    // The local player's score for the current game's variant.
    void SendScore();
    // Only an activated account sends, and only a record of the variant `fieldsize`.
    void SendScore(const Player& player, int fieldsize);
    void GetOnlineScore(std::function<void(std::optional<BestPlayers>)> response);

    void DropOnlineSenderCounter() { senderCounter = SenderCounter{}; }
    SenderCounter senderCounter;

private:
    // A like, friend request or complaint: from the local player to `tonetindex`.
    void SendToPlayer(const std::string& url, const std::string& tonetindex);

    CoreController& core_;
    NetTransport& transport_;
    const NetGames& games_;
};

}  // namespace torva
