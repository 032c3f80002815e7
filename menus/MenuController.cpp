// The menu screen and the start of a game.
#include "menus/MenuController.h"

#include <algorithm>
#include <string>

#include "core/CoreController.h"
#include "core/GameVariant.h"
#include "core/NewGame.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "flow/ServerController.h"
#include "menus/MainMenuPanel.h"
#include "menus/MenuConfigSystem.h"
#include "menus/MenuGameSettings.h"
#include "table/GuiController.h"
#include "ui/AskPanel.h"
#include "ui/AudioController.h"
#include "ui/Language.h"
#include "ui/LocalizationText.h"
#include "ui/TogglesController.h"

namespace torva {

namespace {

// Shows the main menu and carries the player from a mode button to a running game.
// ActionPreparePanelStartSetting fills the shared `gameState.gameSettings` for the mode and opens
// the next panel; ActionStartSettingGame turns those settings into a GameSetup, has NewGame build
// the players and tells the server to begin. A saved single game skips that building: it is loaded
// and begun directly. Online panels are reached only through `onlineHooks_`, each of which may be
// empty and is tested before its call.
constexpr int kDeckSize = 36;

}  // namespace

MenuController::MenuController(CoreController& core, ServerController& server, AskPanel& askPanel,
                               const LocalizationText& texts, const ScreenTexts& screenTexts,
                               Language& language, AudioController& audio, Node& parent)
    : coreController(core),
      server_(server),
      askPanel_(askPanel),
      texts_(texts),
      language_(language) {
    panelMenu_ = &parent.Add<Node>("PanelMenu");
    panelMenu_->Stretch();
    // The node belongs to the parent's tree, which may be gone before this controller; the
    // reference lets the destructor find that out.
    panelMenuRef_ = panelMenu_->Ref();
    auto sound = [&audio] { audio.PlayButton(); };
    mainMenu_ = std::make_unique<MainMenuPanel>(*panelMenu_, texts, screenTexts, language, sound);
    // Takes the variant selector from the main menu, which therefore has to be built first.
    menuGameSettings_ = std::make_unique<MenuGameSettings>(
        core, *this, texts, screenTexts, *panelMenu_, mainMenu_->ToggleSelectGame(), sound);
    mainMenu_->ButSingle().onClick.Add(
        [this] { ActionPreparePanelStartSetting(GameType::Single); });
    // Closed until the world has an online client (MainMenuPanel::SetOnlineConfigured).
    mainMenu_->ButNet().onClick.Add([this] { ActionPreparePanelStartSetting(GameType::Net); });
    mainMenu_->ButFriend().onClick.Add([this] {
        ActionPreparePanelStartSetting(GameType::Friend);
        // Preparing opens the settings panel by itself only for Single, so the Friend button opens
        // it here, without asking about a saved game.
        menuGameSettings_->ShowPanelStartSetting(true);
    });
    // Comes after both panels are built, because RefreshTexts uses them unchecked.
    languageListener_ = language_.GlobalChangeLang.Subscribe([this] { RefreshTexts(); });
}

MenuController::~MenuController() {
    languageListener_.Reset();  // before the panels its handler refreshes
    // Goes before the main menu, whose variant selector it was given.
    menuGameSettings_.reset();
    mainMenu_.reset();
    // The buttons' handlers point here: the panels go with this controller.
    if (Node* panel = panelMenuRef_.get()) panel->Destroy();
}

Panel& MenuController::PanelGUIMenu() const {
    return mainMenu_->root();
}

Label& MenuController::versionthis() const {
    return mainMenu_->versionthis();
}

void MenuController::RefreshTexts() {
    mainMenu_->RefreshTexts();
    menuGameSettings_->RefreshTexts();
}

// --- the menu screen --------------------------------------------------------------------------

void MenuController::Start() {
    // Everything below shows stored values, so the record is loaded first.
    coreController.saveController.ConfigLoad();
    ConfigSystem& config = coreController.configSystem;
    // The stored variant comes from the preference store; a number of no variant chooses Torva.
    if (!GameNameOf(config.indexgamename)) config.indexgamename = GameName::Torva;
    versionthis().text = "v." + coreController.versiontext();
    language_.SetSelectLang(config.systemlanguage);
    RefreshTexts();
    // Set without notifying, so showing the stored variant does not pass for a choice by the
    // player.
    mainMenu_->ToggleSelectGame().SetValueWithoutNotify(ToInt(config.indexgamename));
    panelMenu_->Stretch();
    PanelGUIMenu().Stretch();
    panelMenu_->SetActive(true);
    PanelGUIMenu().SetActive(true);
    menuGameSettings_->ShowPanelStartSetting(false);
}

void MenuController::SetActiveMainMenuPanel(bool act) {
    PanelGUIMenu().SetActive(act);
    // Only the inner panel follows `act`. The outer node stays active even when the menu is
    // hidden, because the settings panel is built inside it too.
    panelMenu_->SetActive(true);
    menuGameSettings_->ShowPanelStartSetting(false);
    if (onlineHooks_.hidePanelOnline) onlineHooks_.hidePanelOnline();
}

// --- preparing a mode -------------------------------------------------------------------------

void MenuController::ActionPreparePanelStartSetting(GameType g_type) {
    DropCountsGame();
    // Copied before the load, so the variant chosen in the menu can be put back afterwards.
    const GameName variant = coreController.configSystem.indexgamename;
    GameSettings& settings = coreController.gameState.gameSettings;
    settings.indexgametype = g_type;
    settings.indexgamename = variant;
    // The mode and variant written above tell which stored settings to load.
    coreController.saveController.GameSettingsLoad();
    // A record from the store is taken for the mode and variant it was stored under.
    settings.indexgametype = g_type;
    settings.indexgamename = variant;
    settings.trumpcount = 1;
    menuGameSettings_->ShowSettings();
    // The deck and hand sizes are set after the load, so they follow the chosen variant whatever
    // the stored record held.
    settings.maxcardsindeck = kDeckSize;
    settings.maxcardsinhand = MenuGameSettings::ShownVariant(settings).handSize;

    if (g_type == GameType::Net && onlineHooks_.showPanelOnline) onlineHooks_.showPanelOnline();
    if (g_type != GameType::Single) return;  // online opens its own panel; Friend its caller
    if (coreController.saveController.GameStateCheck()) {
        AskContinue();
    } else {
        menuGameSettings_->ShowPanelStartSetting(true);
    }
}

void MenuController::AskContinue() {
    askPanel_.SetAskPanel(
        [this](int answer) {
            // The numbers follow the order of the two button texts below: 0 continues, 1 opens the
            // settings for a new game. Cancelling leaves the menu as it is.
            if (answer == 0) ContinueSavedGame();
            if (answer == 1) menuGameSettings_->ShowPanelStartSetting(true);
        },
        [] {}, texts_.index25(), texts_.index1(), {texts_.index26(), texts_.index37()},
        AskPanel::BackdropTap::Cancels);
}

bool MenuController::LoadSavedGame() {
    SaveController& saves = coreController.saveController;
    if (!saves.GameStateCheck()) return false;
    // A load that is refused leaves the list empty, whatever the state in force.
    saves.gameStateSaves.gameStatesSaveList.clear();
    saves.GameStateLoad();
    // The filled list is the only sign of success. Without the clearing above, entries of an
    // earlier game would pass for a loaded one.
    return !saves.gameStateSaves.gameStatesSaveList.empty();
}

void MenuController::ContinueSavedGame() {
    if (!LoadSavedGame()) {
        // When the save cannot be loaded the player gets the settings for a new game instead of an
        // unanswered tap.
        menuGameSettings_->ShowPanelStartSetting(true);
        return;
    }
    coreController.saveController.BonusLoad();
    server_.ServerSendBegin();
}

// --- starting a game --------------------------------------------------------------------------

void MenuController::ActionStartSettingGame() {
    if (guiController != nullptr) guiController->ActivePimmoVoice = 0;
    // When NewGame refuses the setup, nothing more is done and the server is not told to begin.
    if (!NewGame(coreController).Start(SetupOfSettings())) return;
    const GameType type = coreController.gameState.gameSettings.indexgametype;
    // Both set-ups change the players NewGame has just made, so they run after it and before the
    // server begins. A Friend game needs neither.
    if (type == GameType::Net) SetUpNet();
    if (type == GameType::Single) SetUpSingle();
    server_.ServerSendBegin();
}

void MenuController::ActionPlayAgain() {
    // Starts again from the settings in force: they are not reloaded, and DropCountsGame is not
    // called as it is when a mode is prepared.
    ActionStartSettingGame();
}

GameSetup MenuController::SetupOfSettings() const {
    const GameSettings& settings = coreController.gameState.gameSettings;
    GameSetup setup;
    setup.mode = settings.indexgametype;
    const GameVariant& variant = MenuGameSettings::ShownVariant(settings);
    setup.variant = variant.id;
    setup.lengthIndex = variant.LengthIndex(settings);
    setup.timerIndex = settings.indextimerstarted;
    // A stored record may ask for more players than there are names.
    const int most = MenuGameSettings::MaxPlayersIndex(coreController.configSystem, setup.mode);
    // The stored index counts from two players: 0 means 2 seats. With `most` at 4, a stored 7
    // becomes 4 and gives 6 seats, and a negative index gives 2.
    const int seats = std::clamp(settings.indexmaxplayers, 0, most) + 2;
    const std::vector<std::string>& names = coreController.configSystem.playernames;
    for (int seat = 0; seat < seats; ++seat) {
        const std::string* name = ElementAt(names, seat);
        // The name list may be shorter than the seats; with three names, seat 3 is called №4.
        std::string shown = name != nullptr ? *name : MenuConfigSystem::DefaultPlayerName(seat);
        // Online the server names the seats as they are taken.
        if (setup.mode == GameType::Net) shown = "...";
        setup.seats.push_back({SeatKind(setup.mode, seat), std::move(shown)});
    }
    return setup;
}

PlayerType MenuController::SeatKind(GameType mode, int seat) {
    if (mode == GameType::Net) return PlayerType::Online;
    // Seat 0 is the player at the device. In a Friend game every seat falls through to Human.
    if (mode == GameType::Single && seat > 0) return PlayerType::CPU;
    return PlayerType::Human;
}

void MenuController::SetUpSingle() {
    // The long-term standing follows the name from game to game.
    BestPlayers best = coreController.scoreController.GetLocalBestPlayers();
    for (Player& player : coreController.gameState.players.playerslist) {
        if (const Player* entry = ScoreController::GetPlayerByNameFromTopList(player, best)) {
            player.datatopscore = entry->datatopscore;
        }
    }
}

void MenuController::SetUpNet() {
    auto& players = coreController.gameState.players.playerslist;
    // Every seat is marked first, but seat 0 is then overwritten whole, so its `netindex` comes
    // from `localplayer`.
    for (Player& player : players) player.netdatalogin.netindex = "none";
    if (Player* first = coreController.gameState.players.At(0)) {
        Player& local = coreController.localplayer;
        local.dataplayer.playerindex = 0;
        // The new game's score is copied into `localplayer` before that replaces the seat;
        // otherwise the copy would bring back the score held there.
        local.datagamescore = first->datagamescore;
        *first = local;
    }
    if (onlineHooks_.hideMakeGame) onlineHooks_.hideMakeGame();
    menuGameSettings_->ShowPanelStartSetting(false);
    if (onlineHooks_.clearGameList) onlineHooks_.clearGameList();
    // The panel has no buttons, so there is no answer handler; cancelling closes the online game
    // and empties the list. Taps beside the panel are ignored, so a stray one cannot end the wait.
    askPanel_.SetAskPanel(
        nullptr,
        [this] {
            if (onlineHooks_.closeGame) onlineHooks_.closeGame();
            if (onlineHooks_.clearGameList) onlineHooks_.clearGameList();
        },
        texts_.index21(), texts_.index1(), {}, AskPanel::BackdropTap::Ignored);
    askPanel_.ShowWithPlayers();
}

void MenuController::DropCountsGame() {
    NewGame(coreController).DropCounts();
    if (guiController != nullptr) guiController->ActivePimmoVoice = 0;
}

}  // namespace torva
