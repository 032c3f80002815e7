// The system configuration: its start-up (default names for the seats and, at the very first
// start, the language of the device and the card faces lettered in it) and, when built with its
// screens, the configuration panel, the players' names panel, the in-game menu and the end-of-game
// panel. Every switch is stored at once and shown alike on every copy; controls are set from stored
// values without notifying.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Node.h"
#include "engine/Subscription.h"

namespace torva {

class AskPanel;
class AudioController;
class CheckBox;
class ConfigPanel;
class CoreController;
class Language;
class LocalizationText;
class MenuController;
class PlayerNamePanel;
class PopupMessage;
class ScreenTexts;
class SelectedScroll;
class SubmenuPanel;

class MenuConfigSystem {
public:
    // Reads an environment variable; "" when it is not set.
    using Environment = std::function<std::string(const char* name)>;

    // What the panels are built with and act on.
    struct Screens {
        // The panels are stretched over it (the menu layer).
        Node& parent;
        AudioController& audio;
        PopupMessage& popup;
        AskPanel& askPanel;
        const LocalizationText& texts;
        const ScreenTexts& labels;
        // Play again and back to the main menu from the end panel.
        MenuController& menu;
        // The table's card back and card faces (GuiController::RemakeShirtCards and
        // RemakeCardFace); each gets the chosen item's index.
        std::function<void(int)> remakeShirtCards;
        std::function<void(int)> remakeCardFace;
        // The in-game menu's leave button (GameController::ActionEndGame).
        std::function<void()> leaveGame;
        // Back to the main menu from a finished game's end panel, the table's own panels going
        // with it (GameScreen::SetActiveMainMenuPanel); none: the menu alone is shown.
        std::function<void()> showMainMenu;
    };

    // The start-up alone, without panels. `environment` answers the locale variables; the
    // process environment by default.
    MenuConfigSystem(CoreController& core, Language& language,
                     Environment environment = ProcessEnvironment);
    // With the panels, built hidden inside `screens.parent`.
    MenuConfigSystem(CoreController& core, Language& language, Screens screens,
                     Environment environment = ProcessEnvironment);
    ~MenuConfigSystem();
    MenuConfigSystem(const MenuConfigSystem&) = delete;
    MenuConfigSystem& operator=(const MenuConfigSystem&) = delete;

    // The start-up: SetConfig, then at the first start the device's language and the card faces
    // lettered in it.
    void Start();
    // Applies the stored record: names, language (announced), sound, pickers and switches.
    void SetConfig();
    // Loads the stored record and gives every seat up to `limitplayers` a name, saving when one
    // was added.
    void SetLocalPlayersName();

    void ActionShowConfig();
    void HideConfig();
    void SetActiveSubmenu(bool act);
    // Raised when the in-game menu opens (true) or closes (false); the settings opened from it
    // lie over it, so it stays open under them.
    Event<bool> SubmenuActiveChanged;
    // The end-of-game panel, with or without its play-again button; and hiding it.
    void ShowEndMenu(bool playAgain);
    void HideEndMenu();

    // Each stores its switch at once and shows it on every copy.
    void SetSFX(bool setting);
    void SetMusic(bool setting);
    void SetVibro(bool setting);
    void SetRobotToList(bool setting);
    void SetMyTurnFX(bool setting);
    void SetMarkCards(bool setting);
    // Whether a game passed from hand to hand hides every hand but the mover's.
    void SetHideHands(bool setting);
    // The game speed by its button: 1 Fast, anything else Relaxed.
    void SetGameSpeed(int index);
    // A further copy of the three sound switches on another screen; any may be null.
    void AddSoundSwitches(CheckBox* sfx, CheckBox* music, CheckBox* vibro);

    // The card back and face; an index naming no item chooses the first.
    void SelectShirtCard(int indexshirt);
    void SelectFaceCard(int indexshirt);

    // The language question; and applying a language (0 Russian, 1 English), announced, stored.
    void ActionSelectLang();
    void AskSelectLang(int indexbutton);
    // The question that erases the saved games of every mode and variant.
    void ActionDropDict();

    void ShowListPlayersName();
    void ActionOnEndEditNames(const std::string& str);
    void ActionOnEndEditNamesCurObject(int row);
    bool CheckName(int row) const;

    // The device's language from its locale: Russian when the first set of LC_ALL, LC_MESSAGES
    // and LANG starts with "ru", else English.
    static int DeviceLanguage(const Environment& environment);
    // "№" and the seat counted from 1.
    static std::string DefaultPlayerName(int seat);
    static std::string ProcessEnvironment(const char* name);

    // The panels; only when built with screens.
    bool HasScreens() const { return screens_.has_value(); }
    ConfigPanel& configPanel() const { return *configPanel_; }
    PlayerNamePanel& namesPanel() const { return *namesPanel_; }
    SubmenuPanel& submenu() const { return *submenu_; }
    // The copies of each sound switch that still exist.
    std::vector<CheckBox*> togglesfx() const { return Live(togglesfx_); }
    std::vector<CheckBox*> togglemusic() const { return Live(togglemusic_); }
    std::vector<CheckBox*> togglevibro() const { return Live(togglevibro_); }

    CoreController& coreController;

private:
    void BuildScreens();
    void WireConfigPanel();
    void WireSubmenu();
    void ApplySound();
    void ShowSwitches();
    void MakePickers();
    // The face set lettered in `language`, chosen and marked in the picker.
    void ChooseFacesFor(int language);
    void RefreshTexts();
    static std::vector<CheckBox*> Live(const std::vector<NodeRef>& boxes);
    static void ShowAll(const std::vector<NodeRef>& boxes, bool on);
    // The index when it names one of `count` items, else the first.
    static int ItemOrFirst(int index, int count);

    Language& language_;
    Environment environment_;
    std::optional<Screens> screens_;
    std::unique_ptr<ConfigPanel> configPanel_;
    std::unique_ptr<PlayerNamePanel> namesPanel_;
    std::unique_ptr<SubmenuPanel> submenu_;
    // Copies on other screens may go before this object does.
    std::vector<NodeRef> togglesfx_;
    std::vector<NodeRef> togglemusic_;
    std::vector<NodeRef> togglevibro_;
    Subscription languageListener_;
};

}  // namespace torva
