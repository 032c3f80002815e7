// The sign-in requests and the account's pages.
#include "online/NetAccount.h"

#include "core/CoreController.h"
#include "core/NetRecordTexts.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "online/NetEvents.h"
#include "online/NetGames.h"
#include "online/NetTextChecks.h"
#include "online/NetTransport.h"

namespace torva {

namespace {

// A value the server chose, made safe to stand in an address's query.
std::string QueryText(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        // A plain char may be signed; without the cast a byte above 0x7F could shift to a negative
        // number and index outside kHex.
        const auto byte = static_cast<unsigned char>(c);
        // Compares ranges directly, so the result does not depend on the locale. These are the
        // characters a query may carry unescaped; every other byte is escaped singly, so "/"
        // (0x2F) becomes "%2F" and a two-byte UTF-8 letter becomes two escapes.
        const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                           (c >= 'A' && c <= 'Z') || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

// A hand-off key's value; "0", like an absent key or an empty text, means none.
bool Handed(const std::string& value) {
    return !value.empty() && value != "0";
}

}  // namespace

NetAccount::NetAccount(CoreController& core, NetTransport& transport, NetEvents& events,
                       NetGames& games, OpenAddress openBrowser, std::string deviceModel)
    : core_(core),
      transport_(transport),
      events_(events),
      games_(games),
      openBrowser_(std::move(openBrowser)),
      deviceModel_(std::move(deviceModel)) {}

void NetAccount::Relay(const std::string& code) {
    events_.NetActionMessage.Invoke(code);
}

void NetAccount::RelayTooManyAttempts(const std::string& code) {
    // Registration and reset drop the transport's other failure codes here, so a failed request of
    // either kind changes the screens only for this one.
    if (code == NetTransport::kTooManyAttempts) Relay(code);
}

void NetAccount::TakeHandOff() {
    PreferenceStore& store = core_.preferences();
    const std::string login = store.GetString(kEnterLogin, "0");
    const std::string password = store.GetString(kEnterPassword, "0");
    // Both halves are needed: with only one handed over, neither is taken and the keys stay as
    // they are.
    if (!Handed(login) || !Handed(password)) return;
    core_.configSystem.login = login;
    core_.configSystem.password = password;
    core_.saveController.ConfigSave();
    // Wiped only after the configuration is saved, so an interruption in between leaves the values
    // to be taken again. Without the wipe every later sign-in would overwrite what the player has
    // typed since.
    store.SetString(kEnterLogin, "0");
    store.SetString(kEnterPassword, "0");
    store.Flush();
}

void NetAccount::ActionTryEnter() {
    // Must come before the form is filled, so that a login handed over goes out with this very
    // request.
    TakeHandOff();
    const ConfigSystem& config = core_.configSystem;
    FormFields form = transport_.Form();
    form.emplace_back("login", config.login);
    form.emplace_back("password", config.password);
    form.emplace_back("regtoken", config.regtoken);
    transport_.StartNetActionRequestData<NetDataLogin>(
        transport_.urllogin, std::move(form),
        [this](std::optional<NetDataLogin> reply) {
            if (reply) OnLogin(*reply);
        },
        [this](const std::string& code) {
            Relay(code);
            // The account stays as entered; the session goes on as it was, or as a guest, so the
            // panel does not wait for an answer that will not come.
            if (code == NetTransport::kTooManyAttempts) ActionTryLoginFree();
        },
        true, true);
}

void NetAccount::OnLogin(const NetDataLogin& reply) {
    const std::string error = reply.error.value_or("");
    // The field named error also carries success: "3" means that address and password were
    // accepted.
    if (error == "3") {
        NetDataLogin& login = core_.localplayer.netdatalogin;
        // The tokens go into the player's record because ActionTryLoginFree builds its form from
        // there, and the regtoken also into the configuration, from which ActionTryEnter sends it
        // next time.
        login.netindex = reply.netindex;
        login.regtoken = reply.regtoken;
        core_.configSystem.regtoken = reply.regtoken;
        core_.saveController.ConfigSave();
        ActionTryLoginFree();
    } else if (error == "103" || error == "104") {
        // Forgets the refused address and password and starts a free login itself, so the player
        // goes on as a guest.
        ButtonLogout();
    }
    // Relayed after the state has changed: on "103" and "104" the login panel reads the stored
    // values again and must find them already cleared.
    Relay(error);
}

void NetAccount::ActionTryLoginFree() {
    core_.log().Write("ActionTryLoginFree");
    // Polls and running requests of the earlier session end first, so that their answers do not
    // land in the record that is reset below.
    games_.StopPolls();
    transport_.CancelTasks();
    games_.game_id = "-1";
    Relay("reg_NO");
    // A reference into the record that is replaced further down, so the form has to copy the
    // tokens before that happens.
    const NetDataLogin& last = core_.localplayer.netdatalogin;
    FormFields form = transport_.Form();
    form.emplace_back("netindex", last.netindex);
    form.emplace_back("regtoken", last.regtoken);
    form.emplace_back("gametoken", last.gametoken);
    form.emplace_back("netversion", core_.versiontext());
    form.emplace_back("gamename", transport_.settings().gamename);
    Player& player = core_.localplayer;
    // Starts from an empty record, so that no score or standing of the previous player survives.
    // The cleaned device model serves as the name until OnPlayerData brings the server's.
    player = Player{};
    player.dataplayer.playername = NetTextChecks::CheckOnlyAlphaNumericString(deviceModel_);
    player.dataplayer.playertype = PlayerType::Online;
    transport_.StartNetActionRequestData<NetDataLogin>(
        transport_.urlloginfree, std::move(form),
        [this](std::optional<NetDataLogin> reply) {
            if (reply) OnGuestLogin(*reply);
        },
        [this](const std::string& code) { Relay(code); }, true, true);
}

void NetAccount::OnGuestLogin(const NetDataLogin& reply) {
    const std::string error = reply.error.value_or("");
    if (error == "2") {
        // The new tokens have to be in the record before ButtonGetData, which sends the whole
        // record as its data.
        NetDataLogin& login = core_.localplayer.netdatalogin;
        login.netindex = reply.netindex;
        login.regtoken = reply.regtoken;
        login.gametoken = reply.gametoken;
        ButtonGetData([this](std::optional<Player> player) {
            if (player) OnPlayerData(*player);
        });
    }
    // Every answer is relayed, refusals too; after anything but "2" the record stays without
    // tokens and no player data is asked for.
    Relay(error);
}

void NetAccount::ButtonGetData(std::function<void(std::optional<Player>)> response) {
    FormFields form = transport_.Form();
    form.emplace_back("scorename", transport_.settings().scorename);
    form.emplace_back("lang", "0");
    form.emplace_back("data", json::Write(core_.localplayer));
    // The name the server keeps for the player is shown on every screen: cleaned on arrival.
    auto cleaned = [response = std::move(response)](std::optional<Player> player) {
        if (player) NetRecordTexts::Clean(*player);
        // An absent player is passed on as it is, so the receiver has to test for it. If the
        // request itself fails, the handler below does nothing and the response is not called at
        // all.
        if (response) response(std::move(player));
    };
    transport_.StartNetActionRequestData<Player>(
        transport_.urldatagetscore, std::move(form), std::move(cleaned), [](const std::string&) {},
        true, false);
}

// Takes over only these parts of the reply. The tokens that OnGuestLogin has just stored are left
// alone, whatever the reply holds in their place.
void NetAccount::OnPlayerData(const Player& reply) {
    Player& player = core_.localplayer;
    player.netparameters = reply.netparameters;
    player.datatopscore = reply.datatopscore;
    player.dataplayer.playername = reply.dataplayer.playername;
    // Turns the number into a code for MenuOnline: activation 2 gives "reg_2", an activated
    // account, while 0 gives "reg_0", a guest.
    const std::string standing = "reg_" + std::to_string(player.netparameters.activation);
    Relay(standing);
    core_.log().Write(standing);
    // ActionTryLoginFree stopped the polls; they start again here, once the player's data has
    // arrived.
    games_.StartLobbyPoll();
}

void NetAccount::ActionTryRegistration() {
    FormFields form = transport_.Form();
    form.emplace_back("login", core_.configSystem.login);
    form.emplace_back("password", core_.configSystem.password);
    form.emplace_back("playername", core_.localplayer.dataplayer.playername);
    transport_.StartNetActionRequestData<NetDataLogin>(
        transport_.urlregistration, std::move(form),
        [this](std::optional<NetDataLogin> reply) {
            // Without a readable reply no code is sent. An accepted registration does not sign the
            // player in either: no token is taken from the reply.
            if (!reply) return;
            const std::string error = reply->error.value_or("");
            core_.log().Write("response.error " + error);
            Relay(error);
        },
        [this](const std::string& code) { RelayTooManyAttempts(code); }, true, false);
}

void NetAccount::ActionDropPassword() {
    FormFields form = transport_.Form();
    form.emplace_back("password", core_.configSystem.password);
    form.emplace_back("login", core_.configSystem.login);
    transport_.StartNetActionRequestData<NetDataLogin>(
        transport_.urldroppassword, std::move(form),
        [this](std::optional<NetDataLogin> reply) {
            // The answer is only passed on; the stored password stays as it is, whatever the
            // server says.
            if (reply) Relay(reply->error.value_or(""));
        },
        [this](const std::string& code) { RelayTooManyAttempts(code); }, true, false);
}

void NetAccount::ButtonLogout() {
    core_.configSystem.login.clear();
    core_.configSystem.password.clear();
    // Saved before the new login starts, so the address and password are gone even if the program
    // ends before an answer comes.
    core_.saveController.ConfigSave();
    Player& player = core_.localplayer;
    // The free login at the end sends these three, so they are cleared first; otherwise it would
    // carry the old identity.
    player.netdatalogin.netindex.clear();
    player.netdatalogin.gametoken.clear();
    player.netdatalogin.regtoken.clear();
    player.netparameters.activation = 0;
    games_.game_id = "-1";
    ActionTryLoginFree();
}

void NetAccount::ButtonOpenCabinetOnline() {
    const NetDataLogin& login = core_.localplayer.netdatalogin;
    // The address carries the game token: it goes to the browser and nowhere else.
    const std::string address = transport_.settings().host + transport_.urlcabinet +
                                "?token=" + QueryText(login.netindex) + "_" +
                                QueryText(login.gametoken) +
                                "&lang=" + std::to_string(core_.configSystem.systemlanguage);
    if (!openBrowser_ || !openBrowser_(address)) {
        core_.log().Write("the account page could not be opened");
    }
    // Sent even when the browser did not open, so the online panel closes in either case.
    Relay("5");
}

void NetAccount::ButtonLoginClose() {
    // Leaving the online panel ends up here whatever kind of game is set; unless that is a net
    // game, no request is sent.
    if (core_.gameState.gameSettings.indexgametype != GameType::Net) return;
    const NetDataLogin& login = core_.localplayer.netdatalogin;
    core_.log().Write("close netindex " + login.netindex);
    FormFields form = transport_.Form();
    form.emplace_back("netindex", login.netindex);
    form.emplace_back("game_id", games_.game_id);
    form.emplace_back("gametoken", login.gametoken);
    transport_.SendOutsideTasks(transport_.urlloginclose, std::move(form));
}

bool NetAccount::CheckEmail(const std::string& text) {
    core_.log().Write(text);
    const bool result = NetTextChecks::CheckEmail(text);
    core_.log().Write(std::string("result mail ") + (result ? "True" : "False"));
    return result;
}

void NetAccount::Open(const std::string& address, const char* page) {
    // MenuOnline passes on which of its links have an address; this also covers a page such as the
    // one of ButtonDetail, which is not among them. The page's name serves only the log.
    if (address.empty()) {
        core_.log().Write(std::string("no address is set for the ") + page + " page");
        return;
    }
    if (!openBrowser_ || !openBrowser_(address)) {
        core_.log().Write(std::string("the ") + page + " page could not be opened");
    }
}

void NetAccount::ButtonStandartEULA() {
    const OnlineSettings& settings = transport_.settings();
    // The same test as in MenuOnline::RefreshTexts, which decides from it whether the link is
    // offered; change both together.
    const bool russian = core_.configSystem.systemlanguage == 0;
    Open(russian ? settings.eula_ru : settings.eula_en, "licence");
}

void NetAccount::ButtonPrivacyPolice() {
    const OnlineSettings& settings = transport_.settings();
    const bool russian = core_.configSystem.systemlanguage == 0;
    Open(russian ? settings.privacy_ru : settings.privacy_en, "privacy");
}

void NetAccount::ButtonSite() {
    Open(transport_.settings().site, "site");
}

void NetAccount::ButtonDetail() {
    Open(transport_.settings().detail, "information");
}

}  // namespace torva
