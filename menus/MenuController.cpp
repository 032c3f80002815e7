// The menu screen and the start of a game.
#include "menus/MenuController.h"

#include <algorithm>
#include <string>

#include "core/CoreController.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "flow/GameController.h"
#include "flow/ServerController.h"
#include "ui/AudioController.h"
#include "ui/Language.h"
#include "ui/LocalizationText.h"
#include "menus/MainMenuPanel.h"
#include "menus/MenuConfigSystem.h"
#include "menus/MenuGameSettings.h"
#include "menus/TogglesController.h"
#include "ui/AskPanel.h"
#include "table/GuiController.h"

namespace torva {

namespace {

constexpr int kDeckSize = 36;
constexpr int kTorvaHand = 3;
constexpr int kKrevelHand = 4;
constexpr int kNetTimerIndex = 2;  // 30 seconds a move

}  // namespace

MenuController::MenuController(CoreController& core, GameController& game, ServerController& server,
                               AskPanel& askPanel, const LocalizationText& texts,
                               const ScreenTexts& screenTexts, Language& language,
                               AudioController& audio, Node& parent)
    : coreController(core),
      game_(game),
      server_(server),
      askPanel_(askPanel),
      texts_(texts),
      language_(language) {
    panelMenu_ = &parent.Add<Node>("PanelMenu");
    panelMenu_->Stretch();
    panelMenuRef_ = panelMenu_->Ref();
    auto sound = [&audio] { audio.PlayButton(); };
    mainMenu_ = std::make_unique<MainMenuPanel>(*panelMenu_, texts, screenTexts, language, sound);
    menuGameSettings_ = std::make_unique<MenuGameSettings>(
        core, *this, texts, screenTexts, *panelMenu_, mainMenu_->ToggleSelectGame(), sound);
    mainMenu_->ButSingle().onClick.Add(
        [this] { ActionPreparePanelStartSetting(ToInt(GameType::Single)); });
    mainMenu_->ButFriend().onClick.Add([this] {
        ActionPreparePanelStartSetting(ToInt(GameType::Friend));
        menuGameSettings_->ShowPanelStartSetting(true);
    });
    languageListener_ = language_.GlobalChangeLang.Add([this] { RefreshTexts(); });
}

MenuController::~MenuController() {
    language_.GlobalChangeLang.Remove(languageListener_);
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
    coreController.saveController.ConfigLoad();
    ConfigSystem& config = coreController.configSystem;
    // The stored variant comes from the preference store; only the two variants exist.
    if (config.indexgamename != ToInt(GameName::Krevel)) {
        config.indexgamename = ToInt(GameName::Torva);
    }
    versionthis().text = "v." + coreController.versiontext();
    language_.SetSelectLang(config.systemlanguage);
    RefreshTexts();
    mainMenu_->ToggleSelectGame().SetValueWithoutNotify(config.indexgamename);
    panelMenu_->Stretch();
    PanelGUIMenu().Stretch();
    panelMenu_->SetActive(true);
    PanelGUIMenu().SetActive(true);
    menuGameSettings_->ShowPanelStartSetting(false);
}

void MenuController::SetActiveMainMenuPanel(bool act) {
    PanelGUIMenu().SetActive(act);
    panelMenu_->SetActive(true);
    menuGameSettings_->ShowPanelStartSetting(false);
}

// --- preparing a mode -------------------------------------------------------------------------

void MenuController::ActionPreparePanelStartSetting(int g_type) {
    DropCountsGame();
    const int variant = coreController.configSystem.indexgamename;
    GameSettings& settings = coreController.gameState.gameSettings;
    settings.indexgametype = static_cast<GameType>(g_type);
    settings.indexgamename = variant;
    coreController.saveController.GameSettingsLoad();
    // A record from the store is taken for the mode and variant it was stored under.
    settings.indexgametype = static_cast<GameType>(g_type);
    settings.indexgamename = variant;
    settings.trumpcount = 1;
    menuGameSettings_->ShowSettings();
    settings.maxcardsindeck = kDeckSize;
    settings.maxcardsinhand = variant == ToInt(GameName::Krevel) ? kKrevelHand : kTorvaHand;

    if (g_type != ToInt(GameType::Single)) return;  // online opens its own panel; Friend its caller
    if (coreController.saveController.GameStateCheck()) {
        AskContinue();
    } else {
        menuGameSettings_->ShowPanelStartSetting(true);
    }
}

void MenuController::AskContinue() {
    askPanel_.SetAskPanel(
        [this](int answer) {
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
    return !saves.gameStateSaves.gameStatesSaveList.empty();
}

void MenuController::ContinueSavedGame() {
    if (!LoadSavedGame()) {
        menuGameSettings_->ShowPanelStartSetting(true);
        return;
    }
    coreController.saveController.BonusLoad();
    server_.ServerSendBegin();
}

// --- starting a game --------------------------------------------------------------------------

void MenuController::ActionStartSettingGame() {
    DropCountsGame();
    GameState& state = coreController.gameState;
    state.gameTurn.gameturnevent = GameTurnEvent::firstturn;
    ClampPlayersToNames();
    coreController.playersController.PreparePlayers();
    coreController.playersController.PrepareTurn();
    game_.PrepareFirstDeck();
    NamePlayers();
    const GameType type = state.gameSettings.indexgametype;
    if (type == GameType::Net) SetUpNet();
    if (type == GameType::Single) SetUpSingle();
    server_.ServerSendBegin();
}

void MenuController::ActionPlayAgain() {
    ActionStartSettingGame();
}

void MenuController::ClampPlayersToNames() {
    GameSettings& settings = coreController.gameState.gameSettings;
    const int most = MenuGameSettings::MaxPlayersIndex(coreController.configSystem);
    settings.indexmaxplayers = std::clamp(settings.indexmaxplayers, 0, most);
}

void MenuController::NamePlayers() {
    const std::vector<std::string>& names = coreController.configSystem.playernames;
    auto& players = coreController.gameState.players.playerslist;
    for (size_t i = 0; i < players.size(); ++i) {
        const std::string* name = ElementAt(names, static_cast<long long>(i));
        players[i].dataplayer.playername =
            name != nullptr ? *name : MenuConfigSystem::DefaultPlayerName(static_cast<int>(i));
        players[i].datagamescore.resultat = ScoreResultat::ingame;
    }
}

void MenuController::SetUpSingle() {
    auto& players = coreController.gameState.players.playerslist;
    for (Player& player : players) player.dataplayer.playertype = PlayerType::CPU;
    if (!players.empty()) players.front().dataplayer.playertype = PlayerType::Human;
    // The long-term standing follows the name from game to game.
    BestPlayers best = coreController.scoreController.GetLocalBestPlayers();
    for (Player& player : players) {
        if (const Player* entry = ScoreController::GetPlayerByNameFromTopList(player, best)) {
            player.datatopscore = entry->datatopscore;
        }
    }
    // Robots never wait for a clock; the stored choice is kept for the other modes.
    coreController.gameState.gameSettings.indextimerstarted = 0;
}

void MenuController::SetUpNet() {
    auto& players = coreController.gameState.players.playerslist;
    for (Player& player : players) {
        player.dataplayer.playertype = PlayerType::Online;
        player.dataplayer.playername = "...";
        player.netdatalogin.netindex = "none";
    }
    if (Player* first = coreController.gameState.players.At(0)) {
        Player& local = coreController.localplayer;
        local.dataplayer.playerindex = 0;
        local.datagamescore = first->datagamescore;
        *first = local;
    }
    coreController.gameState.gameSettings.indextimerstarted = kNetTimerIndex;
    menuGameSettings_->ShowPanelStartSetting(false);
    // Closing the game on the server arrives with the online client; cancel only closes this.
    askPanel_.SetAskPanel(
        nullptr, [] {}, texts_.index21(), texts_.index1(), {}, AskPanel::BackdropTap::Ignored);
    askPanel_.ShowWithPlayers();
}

void MenuController::DropCountsGame() {
    FlagsLocal& flags = coreController.flagslocal;
    flags.guiready = false;
    flags.turnscount = 0;
    flags.stopgame = false;
    GameTurn& turn = coreController.gameState.gameTurn;
    turn.gameturnindex = 0;
    turn.gameFinishStatus.finishgame = 0;
    turn.rubber = 1;
    turn.playerturnindex = -1;
    turn.playertrickindex = -1;
    turn.gameHistory = GameHistory{};
    if (guiController != nullptr) guiController->ActivePimmoVoice = 0;
    coreController.logic.ActiveLogic();
}

}  // namespace torva
