// The menu screen and the owner of the start of a game: shows the main menu, prepares the settings
// of a mode and variant, offers to continue a saved game against robots, builds the players and
// hands a new or resumed game to the turn authority.
#pragma once

#include <functional>
#include <memory>

#include "core/NewGame.h"
#include "engine/Node.h"
#include "engine/Subscription.h"

namespace torva {

class AskPanel;
class AudioController;
class CoreController;
class GuiController;
class Label;
class Language;
class LocalizationText;
class MainMenuPanel;
class MenuGameSettings;
class Panel;
class ScreenTexts;
class ServerController;

class MenuController {
public:
    // Builds the menu layer (PanelMenu) with the main menu and the setup panel inside `parent`.
    MenuController(CoreController& core, ServerController& server, AskPanel& askPanel,
                   const LocalizationText& texts, const ScreenTexts& screenTexts,
                   Language& language, AudioController& audio, Node& parent);
    ~MenuController();
    MenuController(const MenuController&) = delete;
    MenuController& operator=(const MenuController&) = delete;

    // The head-up display whose mascot a new game silences; none is fine.
    void SetGuiController(GuiController* gui) { guiController = gui; }

    // What the online screens do for the menu; each may be left empty (no online play).
    struct OnlineHooks {
        // Online play was chosen: the online panel opens and signs in.
        std::function<void()> showPanelOnline;
        // The online game list is emptied (a game is made, the friends filter changes).
        std::function<void()> clearGameList;
        // The online panel's make-game button goes while the waiting room is open.
        std::function<void()> hideMakeGame;
        // The waiting room's cancel: the game is closed on the server.
        std::function<void()> closeGame;
        // The main menu is shown or hidden: the online panel goes (polls and sign-in stay).
        std::function<void()> hidePanelOnline;
    };
    void SetOnlineHooks(OnlineHooks hooks) { onlineHooks_ = std::move(hooks); }
    const OnlineHooks& onlineHooks() const { return onlineHooks_; }

    // The menu start: loads the configuration, sets the language, writes the version and shows
    // the main menu alone.
    void Start();
    // Shows or hides the main menu; the menu layer stays and the setup and online panels go.
    void SetActiveMainMenuPanel(bool act);
    // Prepares the settings of a mode (a GameType value) for the selected variant; against
    // robots it shows the setup panel or asks whether to continue the saved game.
    void ActionPreparePanelStartSetting(GameType g_type);
    // Builds the players of the prepared settings and begins a new game.
    void ActionStartSettingGame();
    // A new game with the same settings and names as the one that ended.
    void ActionPlayAgain();
    // Resets the counters of one game.
    void DropCountsGame();

    Node& PanelMenu() const { return *panelMenu_; }
    Panel& PanelGUIMenu() const;
    Label& versionthis() const;
    MainMenuPanel& mainMenu() const { return *mainMenu_; }
    MenuGameSettings& menuGameSettings() const { return *menuGameSettings_; }

    CoreController& coreController;
    GuiController* guiController = nullptr;

private:
    void AskContinue();
    void ContinueSavedGame();
    // The latest saved state becomes the current one; false (and nothing in force) when it
    // cannot be read or is refused.
    bool LoadSavedGame();
    // The new game the prepared settings describe: a seat per chosen player, named by the
    // configuration's names.
    GameSetup SetupOfSettings() const;
    static PlayerType SeatKind(GameType mode, int seat);
    void SetUpSingle();
    void SetUpNet();
    void RefreshTexts();

    ServerController& server_;
    AskPanel& askPanel_;
    const LocalizationText& texts_;
    Language& language_;
    Node* panelMenu_;
    NodeRef panelMenuRef_;
    std::unique_ptr<MainMenuPanel> mainMenu_;
    std::unique_ptr<MenuGameSettings> menuGameSettings_;
    Subscription languageListener_;
    OnlineHooks onlineHooks_;
};

}  // namespace torva
