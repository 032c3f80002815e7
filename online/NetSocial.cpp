// The social and score requests.
#include "online/NetSocial.h"

#include <algorithm>

#include "core/CoreController.h"
#include "core/NetRecordTexts.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "online/NetGames.h"
#include "online/NetTransport.h"

namespace torva {

// Turns the local player's social actions and score into form posts, and fetches the table of best
// players. Chat, like, friend request and complaint go out fire-and-forget, so the caller never
// learns whether they arrived. The score and the table use the transport's generic request, and so
// take part in its shared failure counter. Index and token are read afresh on each call, not kept
// here.
NetSocial::NetSocial(CoreController& core, NetTransport& transport, const NetGames& games)
    : core_(core), transport_(transport), games_(games) {}

void NetSocial::ActionSendChat(const std::string& message, const std::string& tonetindex) {
    const NetDataLogin& login = core_.localplayer.netdatalogin;
    FormFields form = transport_.Form();
    form.emplace_back("message", message);
    form.emplace_back("tonetindex", tonetindex);
    // Chat names the sender "fromindex", while the requests of SendToPlayer name it "netindex".
    form.emplace_back("fromindex", login.netindex);
    form.emplace_back("game_id", games_.game_id);
    form.emplace_back("gametoken", login.gametoken);
    transport_.WebRequestPostDataShot(transport_.urlsendchat, std::move(form));
}

void NetSocial::SendToPlayer(const std::string& url, const std::string& tonetindex) {
    const NetDataLogin& login = core_.localplayer.netdatalogin;
    FormFields form = transport_.Form();
    form.emplace_back("tonetindex", tonetindex);
    form.emplace_back("netindex", login.netindex);
    form.emplace_back("gametoken", login.gametoken);
    transport_.WebRequestPostDataShot(url, std::move(form));
}

void NetSocial::ActionSendLike(const std::string& tonetindex) {
    SendToPlayer(transport_.urlsendlike, tonetindex);
}

void NetSocial::ActionSendAddFriend(const std::string& tonetindex) {
    SendToPlayer(transport_.urlsendaddfriend, tonetindex);
}

void NetSocial::ActionSendClaim(const std::string& tonetindex) {
    SendToPlayer(transport_.urlsendclaim, tonetindex);
}

void NetSocial::SendScore() {
    SendScore(core_.localplayer, core_.gameState.gameSettings.FieldSize());
}

void NetSocial::SendScore(const Player& player, int fieldsize) {
    if (player.netparameters.activation != 2) return;
    const std::vector<Data>& records = player.datatopscore.datalist;
    const auto found = std::find_if(records.begin(), records.end(), [fieldsize](const Data& data) {
        return data.field == fieldsize;
    });
    // With no record of this variant nothing is sent or logged. With records of fields 6 and 8, a
    // `fieldsize` of 8 sends just the second one.
    if (found == records.end()) return;
    const std::string data = json::Write(*found);
    const std::string& scorename = transport_.settings().scorename;
    core_.log().Write("score");
    FormFields form = transport_.Form();
    form.emplace_back("scorename", scorename);
    form.emplace_back("netindex", player.netdatalogin.netindex);
    form.emplace_back("data", data);
    form.emplace_back("gametoken", player.netdatalogin.gametoken);
    // The reply is not read and both callbacks are empty, but a transport failure sends the same
    // form again while the shared counter allows. The JSON is fixed here, so a later attempt
    // carries the score as it was now.
    transport_.StartNetActionRequestData<DataConnect>(
        transport_.urldatasendscore, std::move(form), [](std::optional<DataConnect>) {},
        [](const std::string&) {}, false, true);
    // Written as soon as the request is queued, so this line in the log does not show that the
    // score arrived.
    core_.log().Write(scorename + " " + player.netdatalogin.netindex + " " + data);
}

void NetSocial::GetOnlineScore(std::function<void(std::optional<BestPlayers>)> response) {
    FormFields form = transport_.Form();
    form.emplace_back("scorename", transport_.settings().scorename);
    form.emplace_back("lang", "0");
    form.emplace_back("field", std::to_string(ToInt(core_.configSystem.indexgamename)));
    // Runs for a completed reply that is empty (no table) or reads as BestPlayers. After a
    // transport failure, a bare server code or any other body, `response` is not called.
    auto cleaned = [response = std::move(response)](std::optional<BestPlayers> best) {
        if (best) NetRecordTexts::Clean(*best);
        if (response) response(std::move(best));
    };
    transport_.StartNetActionRequestData<BestPlayers>(
        transport_.urldatagetopscore, std::move(form), std::move(cleaned),
        [](const std::string&) {}, true, false);
}

}  // namespace torva
