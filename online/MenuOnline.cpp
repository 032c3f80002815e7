// The screen behaviour of online play.
#include "online/MenuOnline.h"

#include <array>
#include <string_view>

#include "core/CoreController.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "menus/MenuController.h"
#include "menus/MenuGameSettings.h"
#include "menus/MenuStatistics.h"
#include "menus/PlayerGUITable.h"
#include "online/LoginPanel.h"
#include "online/NetController.h"
#include "online/OnlinePanel.h"
#include "table/GuiController.h"
#include "table/PlayerIconGUI.h"
#include "ui/AskPanel.h"
#include "ui/Language.h"
#include "ui/LocalizationText.h"
#include "ui/NoticeColour.h"
#include "ui/PopupMessage.h"
#include "ui/ScreenTexts.h"

namespace torva {

namespace {

// Tells whoever asks when its node comes into view and goes out of it.
class ActivityWatch : public Component {
public:
    // Takes the callback by value and keeps it as long as the node lives, so whatever the callback
    // captures must outlive the node or be gone from it first.
    ActivityWatch(Node& node, std::function<void(bool)> changed)
        : Component(node), changed_(std::move(changed)) {}
    void OnEnable() override { changed_(true); }
    void OnDisable() override { changed_(false); }

private:
    std::function<void(bool)> changed_;
};

}  // namespace

MenuOnline::MenuOnline(Parts parts)
    : parts_(std::move(parts)), avatarFor_(std::make_shared<std::string>()) {
    Node& parent = parts_.menu.PanelMenu();
    panel_ = std::make_unique<OnlinePanel>(parent, parts_.core, parts_.texts, parts_.labels,
                                           parts_.sound);
    // A reference that can be asked whether the node still exists. The menu layer owns the panel's
    // nodes and may go before this controller does.
    rootRef_ = panel_->PanelOnline().Ref();
    // The login panel is built inside a layer of the online panel, so panel_ has to exist first.
    // Its hook only reaches for the cover when it is called, through blockcontent().
    login_ = std::make_unique<LoginPanel>(
        panel_->loginLayer(),
        LoginPanel::Parts{parts_.core, parts_.net, parts_.popup, parts_.texts, parts_.labels,
                          parts_.sound, [this] { blockcontent().SetActive(true); }});
    // Needs both panels, since the handlers and the watch set up here reach into login_ as well as
    // panel_.
    Wire();
    RefreshTexts();
}

MenuOnline::~MenuOnline() {
    // The subscriptions end first, so that no code, lobby reply or language change reaches a
    // screen that is being taken down. The members are destroyed only after this body, so a
    // handler set off by Destroy still finds login_.
    messageListener_.Reset();
    lobbyListener_.Reset();
    languageListener_.Reset();
    // The buttons' handlers point here: the panel goes with this controller.
    if (Node* root = rootRef_.get()) root->Destroy();
}

void MenuOnline::Wire() {
    OnlinePanel& view = *panel_;
    // The login panel's buttons rest while the online panel waits for an answer.
    view.blockcontent().AddComponent<ActivityWatch>([this](bool shown) { login_->SetBusy(shown); });
    view.ButLogin().onClick.Add([this] { ActionShowPanelLogin(); });
    view.ButLogout().onClick.Add([this] { parts_.net.ButtonLogout(); });
    view.ButCabinet().onClick.Add([this] { parts_.net.ButtonOpenCabinetOnline(); });
    view.ButMakeGame().onClick.Add(
        [this] { parts_.menu.menuGameSettings().ShowPanelStartSetting(true); });
    view.ButEULA().onClick.Add([this] { parts_.net.ButtonStandartEULA(); });
    view.ButPrivacy().onClick.Add([this] { parts_.net.ButtonPrivacyPolice(); });
    view.ButSite().onClick.Add([this] { parts_.net.ButtonSite(); });
    // ActionExitPanelOnline does not bring the main menu back by itself; each caller that wants it
    // has to ask for it, as here and in LeaveToMainMenu.
    view.ButExit().onClick.Add([this] {
        ActionExitPanelOnline();
        parts_.menu.SetActiveMainMenuPanel(true);
    });
    messageListener_ = parts_.net.NetActionMessage.Subscribe(
        [this](const std::string& code) { NetActionMessage(code); });
    // The list itself listens to the lobby; here a reply only ends the wait.
    lobbyListener_ = parts_.net.NetActionLobby.Subscribe(
        [this](const NetGameLobby&) { blockcontent().SetActive(false); });
    languageListener_ = parts_.language.GlobalChangeLang.Subscribe([this] { RefreshTexts(); });
}

void MenuOnline::RefreshTexts() {
    panel_->RefreshTexts();
    login_->RefreshTexts();
    // The links whose page has an address in the language the browser is opened in.
    const OnlineSettings& settings = parts_.net.transport().settings();
    // Language 0 takes the Russian addresses and every other value the English ones. NetAccount
    // makes the same test when a link is pressed; the two must agree, or a link could be offered
    // whose address is empty. The site has one address for all languages.
    const bool russian = parts_.core.configSystem.systemlanguage == 0;
    panel_->SetLinks(!(russian ? settings.eula_ru : settings.eula_en).empty(),
                     !(russian ? settings.privacy_ru : settings.privacy_en).empty(),
                     !settings.site.empty());
}

Node& MenuOnline::listArea() const {
    return panel_->listArea();
}
Button& MenuOnline::ButMakeGame() const {
    return panel_->ButMakeGame();
}
PlayerGUITable& MenuOnline::localPlayerGUI() const {
    return panel_->localPlayerGUI();
}
Node& MenuOnline::blockcontent() const {
    return panel_->blockcontent();
}
Panel& MenuOnline::PanelOnline() const {
    return panel_->PanelOnline();
}

// --- opening and leaving ----------------------------------------------------------------------

void MenuOnline::ActionShowPanelOnline() {
    RefreshTexts();
    // The cover stands for "an answer is awaited" and is read as such in OnServerRefused. Whatever
    // depends on the player's standing is hidden below it until OnStanding brings it back.
    blockcontent().SetActive(true);
    panel_->AccountPanel().SetActive(false);
    panel_->PanelLogout().SetActive(false);
    panel_->ButLogin().SetActive(false);
    ButMakeGame().SetActive(false);
    panel_->connectionNote().SetActive(false);
    ClearGameList();
    UpdateLocalPlayer();
    // Over the main menu and a setup panel left from before.
    PanelOnline().SetSiblingIndex(-1);
    PanelOnline().SetActive(true);
    // Comes last, because the sign-in sends codes that change these same controls; resetting them
    // afterwards would wipe out what a code had just shown.
    parts_.net.ActionTryEnter();
}

void MenuOnline::ActionExitPanelOnline() {
    // The polls stop before the session is closed, so that none goes on asking on its behalf.
    parts_.net.StopTiks();
    HidePanelOnline();
    parts_.net.ButtonLoginClose();
}

void MenuOnline::HidePanelOnline() {
    // The login panel lies inside the online panel but has its own active flag. Were it left set,
    // the login panel would reappear the next time the online panel opens.
    login_->ActionHidePanelLogin();
    PanelOnline().SetActive(false);
}

// The steps of the exit button, followed by a notice that tells the player why the panel closed.
void MenuOnline::LeaveToMainMenu(const std::string& notice) {
    ActionExitPanelOnline();
    parts_.menu.SetActiveMainMenuPanel(true);
    parts_.popup.SetTextFast(notice, NoticeColour::White);
}

// --- the login panel ---------------------------------------------------------------------------

void MenuOnline::ActionShowPanelLogin() {
    login_->ActionShowPanelLogin();
}
void MenuOnline::ActionHidePanelLogin() {
    login_->ActionHidePanelLogin();
}
void MenuOnline::ActionInputLogin(const std::string& _str) {
    login_->ActionInputLogin(_str);
}
void MenuOnline::ActionInputPassword(const std::string& _str) {
    login_->ActionInputPassword(_str);
}
void MenuOnline::ButtonTryEnter() {
    login_->ButtonTryEnter();
}
void MenuOnline::ButtonTryRegistration() {
    login_->ButtonTryRegistration();
}
void MenuOnline::ButtonDropPassword() {
    login_->ButtonDropPassword();
}
void MenuOnline::SetInfoLogin(const std::string& _str) {
    login_->SetInfoLogin(_str);
}

void MenuOnline::SetShowButtonInLogin(bool _act) {
    // The whole area was hidden when the panel opened, so it has to come back before either
    // control can be seen. After that exactly one of login and logout is active.
    panel_->AccountPanel().SetActive(true);
    panel_->ButLogin().SetActive(!_act);
    panel_->PanelLogout().SetActive(_act);
}

// --- the local player --------------------------------------------------------------------------

void MenuOnline::DropConfigUnActivatePlayer() {
    // Games for friends only are an activated account's; the setting is stored switched off.
    if (parts_.core.gameState.gameSettings.onlyfriends) {
        parts_.menu.menuGameSettings().ActionToggleOnlyFiends(false);
    }
    localPlayerGUI().playerIconGUI.SetIconTexture("", true);
}

void MenuOnline::UpdateLocalPlayer() {
    PlayerGUITable& row = localPlayerGUI();
    const Player& local = parts_.core.localplayer;
    row.SetPlace(0);
    row.UpdateScore(local);
    // The pointer stays good across sign-ins: NetAccount assigns a fresh record into the same
    // object and does not replace the object.
    row.playerIconGUI.SetAction(
        [this] { parts_.statistics.PlayerLogoClickShowStatistics(&parts_.core.localplayer); });
    // A copy, because the record can be reset by a new sign-in while the avatar is still being
    // fetched.
    const std::string netindex = local.netdatalogin.netindex;
    *avatarFor_ = netindex;
    // The wanted index has already been updated at this point, even when nothing is fetched, so an
    // answer still on its way for an earlier player no longer matches.
    if (!parts_.avatars || netindex.empty()) return;
    // Captures neither this controller nor the row itself, only a node reference and a weak
    // pointer, since the answer may come after both have gone.
    parts_.avatars(netindex, [row = row.node().Ref(), wanted = std::weak_ptr(avatarFor_),
                              netindex](const std::string& picture) {
        const std::shared_ptr<std::string> current = wanted.lock();
        Node* node = row.get();
        // Drops late answers. If the row asked for index 17 and then for 42, the answer for 17
        // finds "42" as the current value and returns, leaving the later picture alone.
        if (!current || *current != netindex || node == nullptr || node->destroyed()) return;
        if (auto* table = node->GetComponent<PlayerGUITable>())
            table->playerIconGUI.SetIconTexture(picture, false);
    });
}

// Gives the picture on show at this moment; while an avatar is being fetched that is still the one
// from before.
std::string MenuOnline::GetLocalPlayerLogo() const {
    return localPlayerGUI().playerIconGUI.UserImage.sprite;
}

void MenuOnline::ClearGameList() {
    if (clearList_) clearList_();
}

// --- the codes ---------------------------------------------------------------------------------

void MenuOnline::NetActionMessage(const std::string& code) {
    // Pairs a code with the member function that handles it, so a new code needs one table row and
    // one method.
    struct Reaction {
        std::string_view code;
        void (MenuOnline::*react)();
    };
    static constexpr std::array kReactions = {
        Reaction{"1", &MenuOnline::OnRegistrationSent},
        Reaction{"2", &MenuOnline::OnSignedIn},
        Reaction{"3", &MenuOnline::OnLoggedIn},
        Reaction{"5", &MenuOnline::OnAccountPage},
        Reaction{"103", &MenuOnline::OnLoginRefused},
        Reaction{"104", &MenuOnline::OnAlreadyInGame},
        Reaction{"201", &MenuOnline::OnInGame},
        Reaction{"400", &MenuOnline::OnResetSent},
        Reaction{"401", &MenuOnline::OnResetIncomplete},
        Reaction{"701", &MenuOnline::OnJoinRefused},
        Reaction{"1000", &MenuOnline::OnVersionRefused},
        Reaction{"1001", &MenuOnline::OnGameAbandoned},
        Reaction{"1002", &MenuOnline::OnGameAbandoned},
        Reaction{"1003", &MenuOnline::OnServerRefused},
        Reaction{"1100", &MenuOnline::OnAttemptFailed},
        Reaction{"1101", &MenuOnline::OnCompleted},
        Reaction{"1102", &MenuOnline::OnTooManyAttempts},
        Reaction{"reg_0", &MenuOnline::OnGuest},
        Reaction{"reg_1", &MenuOnline::OnGuest},
        Reaction{"reg_2", &MenuOnline::OnActivated},
        Reaction{"reg_NO", &MenuOnline::OnSignInStarted},
    };
    // "700", a join accepted, needs nothing here: the table opens with the game's first state.
    for (const Reaction& reaction : kReactions) {
        // Compares the whole text, so "1" does not answer to "1000". Each code stands in the table
        // once, and one that is not there falls out of the loop without effect.
        if (reaction.code == code) {
            (this->*reaction.react)();
            return;
        }
    }
}

void MenuOnline::OnRegistrationSent() {
    SetInfoLogin(parts_.texts.index46());
}

// Sent when the free login succeeds. The make-game button stays hidden, because the player's
// standing is only known with the "reg_" code that comes with the player's data.
void MenuOnline::OnSignedIn() {
    parts_.core.log().Write("player signed in");
    ClearGameList();
}

void MenuOnline::OnLoggedIn() {
    parts_.core.log().Write("logged in with address and password");
    // By the time "3" arrives NetAccount has already begun the free login, whose "reg_NO" lifted
    // the cover and emptied the list, so only the login panel is left to close.
    ActionHidePanelLogin();
}

// Sent after the attempt to open the account page, whether or not it worked. Unlike
// ActionExitPanelOnline this does not close the session, whose token is part of the page's
// address.
void MenuOnline::OnAccountPage() {
    parts_.net.StopTiks();
    HidePanelOnline();
}

void MenuOnline::OnLoginRefused() {
    SetInfoLogin(parts_.texts.index45());
    // NetAccount logs out before it relays this code, which clears the stored address and
    // password. Showing the stored values therefore empties both fields to match.
    login_->ShowStored();
}

void MenuOnline::OnAlreadyInGame() {
    parts_.core.log().Write(
        "this player is already in a game; if it is not you, reset the password");
    // Said twice on purpose: the sign-in may have come from opening the online panel, with no
    // login panel on screen to carry the text.
    parts_.popup.SetTextFast(parts_.texts.index41(), NoticeColour::White);
    SetInfoLogin(parts_.texts.index41());
    login_->ShowStored();
}

void MenuOnline::OnInGame() {
    parts_.core.log().Write("this player is in a game");
}

void MenuOnline::OnResetSent() {
    SetInfoLogin(parts_.texts.index48());
}

void MenuOnline::OnResetIncomplete() {
    SetInfoLogin(parts_.texts.index47());
}

void MenuOnline::OnJoinRefused() {
    parts_.core.log().Write("the game is taken");
    // Both the cover and the open question are removed, which puts the player back at the list to
    // choose another game.
    blockcontent().SetActive(false);
    parts_.popup.SetTextFast(parts_.texts.index86(), NoticeColour::White);
    parts_.askPanel.Hide();
}

void MenuOnline::OnVersionRefused() {
    parts_.core.log().Write("this version is not supported");
    LeaveToMainMenu(parts_.texts.index42());
}

void MenuOnline::OnGameAbandoned() {
    parts_.core.log().Write("no such game");
    LeaveToMainMenu(parts_.texts.index43());
}

void MenuOnline::OnAttemptFailed() {
    // Two signs for one event, since the failure may happen at a table or in the online panel. The
    // cover is left as it is, and OnCompleted removes only the panel's note.
    parts_.gui.ShowDisconnect();
    panel_->connectionNote().SetActive(true);
}

void MenuOnline::OnCompleted() {
    // The table's sign stays until the next table; the panel's note goes as the server answers.
    panel_->connectionNote().SetActive(false);
}

void MenuOnline::OnServerRefused() {
    // The server refused what the panel waits for (too many attempts, say): no answer will come.
    if (!blockcontent().activeSelf()) return;
    blockcontent().SetActive(false);
    const std::string text = parts_.labels.Get("online_refused");
    SetInfoLogin(text);
    parts_.popup.SetTextFast(text, NoticeColour::White);
}

void MenuOnline::OnTooManyAttempts() {
    // A login, registration or reset refused until the minute ends: the login panel says so, shown
    // with the stored address and password when the login came from opening the online panel.
    blockcontent().SetActive(false);
    // Opens the login panel only if the online panel has not been closed meanwhile. One that is
    // already open is not shown again.
    if (PanelOnline().activeSelf() && !login_->PanelLogin().activeSelf())
        login_->ActionShowPanelLogin();
    // Has to follow ActionShowPanelLogin, which clears the information text.
    SetInfoLogin(parts_.labels.Get("login_too_many"));
}

// Reached for "reg_0" and "reg_1" alike: such a player may make games and is offered the login
// button instead of logout.
void MenuOnline::OnGuest() {
    OnStanding(false);
    DropConfigUnActivatePlayer();
}

void MenuOnline::OnActivated() {
    OnStanding(true);
}

// The common end of a sign-in for guests and activated accounts. It undoes what
// ActionShowPanelOnline and OnSignInStarted hid, and the row is filled again because the record
// now holds the server's data.
void MenuOnline::OnStanding(bool activated) {
    blockcontent().SetActive(false);
    panel_->connectionNote().SetActive(false);
    UpdateLocalPlayer();
    ButMakeGame().SetActive(true);
    SetShowButtonInLogin(activated);
}

// Comes as "reg_NO" before the free login is sent. The games on show belong to the session being
// left, and no new one can be made until OnStanding runs.
void MenuOnline::OnSignInStarted() {
    blockcontent().SetActive(false);
    ButMakeGame().SetActive(false);
    ClearGameList();
}

}  // namespace torva
