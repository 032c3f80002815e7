// The system configuration.
#include "menus/MenuConfigSystem.h"

#include <algorithm>
#include <cstdlib>

#include "core/CoreController.h"
#include "engine/Button.h"
#include "engine/CheckBox.h"
#include "engine/Image.h"
#include "menus/ConfigPanel.h"
#include "menus/MenuController.h"
#include "menus/PlayerNamePanel.h"
#include "menus/SubmenuPanel.h"
#include "table/CardNames.h"
#include "ui/AskPanel.h"
#include "ui/AudioController.h"
#include "ui/Language.h"
#include "ui/LocalizationText.h"
#include "ui/PopupMessage.h"
#include "ui/SelectedScroll.h"
#include "ui/TogglesController.h"

namespace torva {

namespace {

// Keeps the player's settings in `coreController.configSystem` and spreads each change from there:
// into the store through ConfigSave and, when the panels exist, out to the controls, the audio and
// the table. Start runs SetConfig, which loads the record before anything reads it, then announces
// the language and fills the controls. After that the controls' handlers call the same public
// setters that other code may call. Without screens the names, the language and the stored values
// still work, and HasScreens guards each step that needs a panel.
constexpr int kFaceSets = 2;
// The face sets in the order of the face picker: В/Д/К/Т, then J/Q/K/A.
constexpr int kRussianFaces = 0;
constexpr int kEnglishFaces = 1;

}  // namespace

// `screens_` stays empty and the panel pointers stay null, so configPanel(), namesPanel() and
// submenu() may be called only after HasScreens() has answered true.
MenuConfigSystem::MenuConfigSystem(CoreController& core, Language& language,
                                   Environment environment)
    : coreController(core), language_(language), environment_(std::move(environment)) {}

MenuConfigSystem::MenuConfigSystem(CoreController& core, Language& language, Screens screens,
                                   Environment environment)
    : coreController(core),
      language_(language),
      environment_(std::move(environment)),
      screens_(std::move(screens)) {
    // Runs in the body because it reads `screens_`, which the initializers above fill. The
    // switches first show the record as it stands now; the stored values reach them at SetConfig.
    BuildScreens();
}

// Defined here because the header only declares the panel classes, and unique_ptr needs the
// complete type to delete one. `languageListener_` is declared last, so it is destroyed before the
// panels its handler refreshes.
MenuConfigSystem::~MenuConfigSystem() = default;

std::string MenuConfigSystem::ProcessEnvironment(const char* name) {
    const char* value = std::getenv(name);
    // getenv gives null for an unset variable, and a std::string must not be built from null. A
    // variable set to nothing looks the same to the caller as one not set.
    return value != nullptr ? value : "";
}

int MenuConfigSystem::DeviceLanguage(const Environment& environment) {
    // Calling an empty std::function throws, so a missing reader gives English here.
    if (!environment) return Language::kEnglish;
    // The order in which the C library itself chooses the language of messages.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const std::string value = environment(name);
        // An empty value counts as unset and the next name is tried: LC_ALL empty, LC_MESSAGES
        // unset and LANG "ru_RU.UTF-8" give Russian.
        if (value.empty()) continue;
        // The first value that is not empty decides alone: LC_ALL "C" gives English even when LANG
        // is "ru_RU.UTF-8".
        return value.starts_with("ru") ? Language::kRussian : Language::kEnglish;
    }
    return Language::kEnglish;
}

std::string MenuConfigSystem::DefaultPlayerName(int seat) {
    // The escapes are the sign's UTF-8 bytes, followed by the number: seat 0 is №1, seat 3 is №4.
    return "\xE2\x84\x96" + std::to_string(seat + 1);  // №
}

// --- building ------------------------------------------------------------------------------------

void MenuConfigSystem::BuildScreens() {
    Screens& s = *screens_;
    AudioController& audio = s.audio;
    // The capture refers to the AudioController itself, not to the local name, so the panels may
    // keep this function after BuildScreens returns, as long as the controller lives.
    auto sound = [&audio] { audio.PlayButton(); };
    configPanel_ = std::make_unique<ConfigPanel>(s.parent, s.labels, sound);
    namesPanel_ = std::make_unique<PlayerNamePanel>(coreController, s.parent, s.texts, s.labels,
                                                    s.popup, sound);
    submenu_ = std::make_unique<SubmenuPanel>(s.parent, s.labels, sound);
    // Wiring dereferences the panels, so both Wire calls come after all three are made.
    WireConfigPanel();
    WireSubmenu();
    // Subscribed last: RefreshTexts uses all three panels without checking them, so no
    // announcement may reach it earlier.
    languageListener_ = language_.GlobalChangeLang.Subscribe([this] { RefreshTexts(); });
}

void MenuConfigSystem::WireConfigPanel() {
    ConfigPanel& panel = *configPanel_;
    // The panel's sound switches join the shared lists, so they follow the copies in the in-game
    // menu and on other screens. The other controls exist once and are wired directly.
    AddSoundSwitches(&panel.togglesfx(), &panel.togglemusic(), &panel.togglevibro());
    panel.ToggleRobotInTop().onValueChanged.Add([this](bool on) { SetRobotToList(on); });
    panel.ToggleMyTurnFX().onValueChanged.Add([this](bool on) { SetMyTurnFX(on); });
    panel.ToggleMarkCards().onValueChanged.Add([this](bool on) { SetMarkCards(on); });
    panel.ToggleHideHands().onValueChanged.Add([this](bool on) { SetHideHands(on); });
    panel.ToggleGameSpeed().onValueChanged.Add([this](int i) { SetGameSpeed(i); });
    panel.selectedScrollShirt().onSelected.Add([this](int i) { SelectShirtCard(i); });
    panel.selectedScrollFace().onSelected.Add([this](int i) { SelectFaceCard(i); });
    panel.ButLanguage().onClick.Add([this] { ActionSelectLang(); });
    panel.ButNames().onClick.Add([this] { ShowListPlayersName(); });
    panel.ButDropDict().onClick.Add([this] { ActionDropDict(); });
    panel.ButBack().onClick.Add([this] { HideConfig(); });
}

void MenuConfigSystem::WireSubmenu() {
    SubmenuPanel& menu = *submenu_;
    AddSoundSwitches(&menu.togglesfx(), &menu.togglemusic(), &menu.togglevibro());
    menu.ButConfig().onClick.Add([this] { ActionShowConfig(); });
    menu.ButResume().onClick.Add([this] { SetActiveSubmenu(false); });
    menu.ButLeave().onClick.Add([this] {
        // Closing first raises SubmenuActiveChanged(false) while the game is still there, before
        // leaveGame acts on it.
        SetActiveSubmenu(false);
        if (screens_->leaveGame) screens_->leaveGame();
    });
    menu.ButPlayAgain().onClick.Add([this] {
        HideEndMenu();
        screens_->menu.ActionPlayAgain();
    });
    menu.ButExitToMenu().onClick.Add([this] {
        HideEndMenu();
        // The menu has to be shown before the mode check below: SetActiveMainMenuPanel calls the
        // hidePanelOnline hook and would close an online panel that had just been opened.
        if (screens_->showMainMenu) {
            screens_->showMainMenu();
        } else {
            screens_->menu.SetActiveMainMenuPanel(true);
        }
        // After an online game the online panel opens again, through a new sign-in.
        if (coreController.gameState.gameSettings.indexgametype == GameType::Net)
            screens_->menu.ActionPreparePanelStartSetting(GameType::Net);
    });
}

void MenuConfigSystem::AddSoundSwitches(CheckBox* sfx, CheckBox* music, CheckBox* vibro) {
    const ConfigSystem& config = coreController.configSystem;
    if (sfx != nullptr) {
        // The box takes the recorded value without notifying, so adding a copy neither saves the
        // record nor plays a sound. The handler holds `this`, while the list keeps only a NodeRef,
        // which lets the box be destroyed first.
        sfx->SetIsOnWithoutNotify(config.sfx);
        sfx->onValueChanged.Add([this](bool on) { SetSFX(on); });
        togglesfx_.push_back(sfx->Ref());
    }
    if (music != nullptr) {
        music->SetIsOnWithoutNotify(config.music);
        music->onValueChanged.Add([this](bool on) { SetMusic(on); });
        togglemusic_.push_back(music->Ref());
    }
    if (vibro != nullptr) {
        vibro->SetIsOnWithoutNotify(config.vibro);
        vibro->onValueChanged.Add([this](bool on) { SetVibro(on); });
        togglevibro_.push_back(vibro->Ref());
    }
}

void MenuConfigSystem::RefreshTexts() {
    // Called only by the language listener, which exists only once BuildScreens has made the
    // panels; hence no HasScreens check.
    configPanel_->RefreshTexts();
    namesPanel_->RefreshTexts();
    submenu_->RefreshTexts();
}

// --- start-up ----------------------------------------------------------------------------------

void MenuConfigSystem::Start() {
    ConfigSystem& config = coreController.configSystem;
    language_.SetSelectLang(config.systemlanguage);
    // Loads the stored record too, so `startselectlang` below is the stored flag and not a
    // default.
    SetConfig();
    if (config.startselectlang) {
        // Cleared and saved before the language is chosen, so the choice is made once and later
        // starts keep whatever the player has set since.
        config.startselectlang = false;
        coreController.saveController.ConfigSave();
        const int language = DeviceLanguage(environment_);
        // Applies the device's language directly, as if its button had been pressed; no question
        // is shown. With LANG "ru_RU.UTF-8" alone this records Russian, and ChooseFacesFor then
        // takes face set 0.
        AskSelectLang(language);
        ChooseFacesFor(language);
    }
    // Otherwise SetConfig has just announced the stored language.
}

void MenuConfigSystem::SetConfig() {
    // Must come first: it loads the record that every later step reads.
    SetLocalPlayersName();
    language_.SetLanguage(coreController.configSystem.systemlanguage);
    // The language is already set by now, so an object without panels still announces it.
    if (!HasScreens()) return;
    ApplySound();
    MakePickers();
    ShowSwitches();
}

void MenuConfigSystem::SetLocalPlayersName() {
    coreController.saveController.ConfigLoad();
    ConfigSystem& config = coreController.configSystem;
    // The count comes from the store: never more rows than a device keeps names for.
    const auto wanted =
        static_cast<size_t>(std::clamp(config.limitplayers, 0, CoreController::limitplayers));
    // Names beyond the wanted count are kept, and nothing is saved when none is missing. A
    // negative stored limit was clamped to 0; cast unclamped to size_t it would become a huge
    // count.
    if (config.playernames.size() >= wanted) return;
    // The list's size is the number of the next seat. With two names and a wanted count of 4,
    // seats 2 and 3 get №3 and №4, and the record is saved once after the loop.
    while (config.playernames.size() < wanted) {
        config.playernames.push_back(
            DefaultPlayerName(static_cast<int>(config.playernames.size())));
    }
    coreController.saveController.ConfigSave();
}

void MenuConfigSystem::ApplySound() {
    // The audio is set directly and not through SetSFX, SetMusic and SetVibro, which would also
    // save the record and show their notices at every start.
    const ConfigSystem& config = coreController.configSystem;
    AudioController& audio = screens_->audio;
    audio.SetSFX(config.sfx);
    audio.SetVibro(config.vibro);  // vibrates once when on
    audio.SetMusic(config.music);
}

void MenuConfigSystem::MakePickers() {
    const ConfigSystem& config = coreController.configSystem;
    SelectedScroll& shirts = configPanel_->selectedScrollShirt();
    SelectedScroll& faces = configPanel_->selectedScrollFace();
    // The pickers are made before anything is selected, because SelectShirtCard and SelectFaceCard
    // check the stored index against the pickers' Count.
    shirts.Make();
    faces.Make();
    SelectShirtCard(config.selectshirt);
    SelectFaceCard(config.selectface);
    // Marked after the selections, which may have replaced the stored index: with 6 items a stored
    // 9 is recorded as 0, and 0 is what must be marked.
    shirts.SelecterOnWithoutNotify(coreController.configSystem.selectshirt);
    faces.SelecterOnWithoutNotify(coreController.configSystem.selectface);
}

void MenuConfigSystem::ShowSwitches() {
    // Runs at SetConfig and again before the configuration panel or the in-game menu opens, so
    // values changed in the record meanwhile are shown.
    const ConfigSystem& config = coreController.configSystem;
    ShowAll(togglesfx_, config.sfx);
    ShowAll(togglevibro_, config.vibro);
    ShowAll(togglemusic_, config.music);
    configPanel_->ToggleRobotInTop().SetIsOnWithoutNotify(config.robotistopscore);
    configPanel_->ToggleMyTurnFX().SetIsOnWithoutNotify(config.myturnfx);
    configPanel_->ToggleMarkCards().SetIsOnWithoutNotify(config.markcards);
    configPanel_->ToggleHideHands().SetIsOnWithoutNotify(config.hidehands);
    // A stored number of no speed shows as Relaxed, as the flow plays it.
    configPanel_->ToggleGameSpeed().SetValueWithoutNotify(config.gamespeed == GameSpeed::Fast ? 1
                                                                                              : 0);
}

std::vector<CheckBox*> MenuConfigSystem::Live(const std::vector<NodeRef>& boxes) {
    std::vector<CheckBox*> live;
    for (const NodeRef& ref : boxes) {
        // A box that is gone yields null and is skipped; its reference stays in the list. The
        // returned pointers are for use at once, since a box may be destroyed later.
        if (auto* box = ref.as<CheckBox>()) live.push_back(box);
    }
    return live;
}

void MenuConfigSystem::ShowAll(const std::vector<NodeRef>& boxes, bool on) {
    // Not notifying is essential: the boxes' handlers call the setters, which call this, so a
    // notifying change would come back into the setter.
    for (CheckBox* box : Live(boxes)) box->SetIsOnWithoutNotify(on);
}

// --- panels ------------------------------------------------------------------------------------

void MenuConfigSystem::ActionShowConfig() {
    if (!HasScreens()) return;
    ShowSwitches();
    configPanel_->PanelConfig().SetSiblingIndex(-1);  // over the menu or the in-game menu
    configPanel_->PanelConfig().SetActive(true);
}

void MenuConfigSystem::HideConfig() {
    // Nothing needs saving on closing, since each setter has already stored its change.
    if (HasScreens()) configPanel_->PanelConfig().SetActive(false);
}

void MenuConfigSystem::SetActiveSubmenu(bool act) {
    if (!HasScreens()) return;
    if (act) {
        ShowSwitches();
        submenu_->PanelSubmenu().SetSiblingIndex(-1);
    }
    // Read before the change so that the event is raised only when the state really flips; closing
    // a closed menu stays silent. Listeners are told after the panel has changed.
    const bool was = submenu_->PanelSubmenu().activeSelf();
    submenu_->PanelSubmenu().SetActive(act);
    if (was != act) SubmenuActiveChanged.Invoke(act);
}

void MenuConfigSystem::ShowEndMenu(bool playAgain) {
    if (!HasScreens()) return;
    submenu_->PanelEndMenu().SetActive(true);
    // Set at every opening, because a button hidden for one game would otherwise stay hidden for
    // the next.
    submenu_->ButPlayAgain().SetActive(playAgain);
}

void MenuConfigSystem::HideEndMenu() {
    if (HasScreens()) submenu_->PanelEndMenu().SetActive(false);
}

// --- switches ----------------------------------------------------------------------------------

void MenuConfigSystem::SetSFX(bool setting) {
    // The three sound setters share one order: all copies, the record, the store, then the audio.
    // Without screens they stop after the store. The notice appears only when switching on.
    ShowAll(togglesfx_, setting);
    coreController.configSystem.sfx = setting;
    coreController.saveController.ConfigSave();
    if (!HasScreens()) return;
    screens_->audio.SetSFX(setting);
    // Played after the volume is set, so it is heard only when switching on.
    screens_->audio.PlayButton();
    if (setting) screens_->popup.SetOnceFastText(screens_->texts.index15(), NoticeColour::White);
}

void MenuConfigSystem::SetMusic(bool setting) {
    ShowAll(togglemusic_, setting);
    coreController.configSystem.music = setting;
    coreController.saveController.ConfigSave();
    if (!HasScreens()) return;
    screens_->audio.SetMusic(setting);
    if (setting) screens_->popup.SetOnceFastText(screens_->texts.index14(), NoticeColour::White);
}

void MenuConfigSystem::SetVibro(bool setting) {
    ShowAll(togglevibro_, setting);
    coreController.configSystem.vibro = setting;
    coreController.saveController.ConfigSave();
    if (!HasScreens()) return;
    screens_->audio.SetVibro(setting);  // vibrates once when on
    if (setting) screens_->popup.SetOnceFastText(screens_->texts.index16(), NoticeColour::White);
}

void MenuConfigSystem::SetRobotToList(bool setting) {
    // This setter and the four after it touch no control. A tapped control already shows its new
    // state; after a call from elsewhere the control catches up at the next ShowSwitches.
    coreController.configSystem.robotistopscore = setting;
    coreController.saveController.ConfigSave();
}

void MenuConfigSystem::SetMyTurnFX(bool setting) {
    coreController.configSystem.myturnfx = setting;
    coreController.saveController.ConfigSave();
}

void MenuConfigSystem::SetMarkCards(bool setting) {
    coreController.configSystem.markcards = setting;
    coreController.saveController.ConfigSave();
}

void MenuConfigSystem::SetHideHands(bool setting) {
    coreController.configSystem.hidehands = setting;
    coreController.saveController.ConfigSave();
}

void MenuConfigSystem::SetGameSpeed(int index) {
    // The counterpart of ShowSwitches, which shows Fast as button 1 and everything else as button
    // 0.
    coreController.configSystem.gamespeed = index == 1 ? GameSpeed::Fast : GameSpeed::Relaxed;
    coreController.saveController.ConfigSave();
}

// --- card back and face ------------------------------------------------------------------------

int MenuConfigSystem::ItemOrFirst(int index, int count) {
    // With a count of 6, index 5 stays 5, while 6 and -1 become 0. A count of 0 also gives 0,
    // though no item has that index.
    return index >= 0 && index < count ? index : 0;
}

void MenuConfigSystem::SelectShirtCard(int indexshirt) {
    const int count =
        HasScreens() ? configPanel_->selectedScrollShirt().Count() : CardNames::kBacks;
    // The checked index is what is recorded, saved and sent to the table; the raw one goes no
    // further. Without a picker the count is the number of card backs.
    const int chosen = ItemOrFirst(indexshirt, count);
    coreController.configSystem.selectshirt = chosen;
    coreController.saveController.ConfigSave();
    if (HasScreens() && screens_->remakeShirtCards) screens_->remakeShirtCards(chosen);
}

void MenuConfigSystem::SelectFaceCard(int indexshirt) {
    // `indexshirt` is the index of a face set here. Without a picker kFaceSets bounds it, so only
    // 0 and 1 pass unchanged.
    const int count = HasScreens() ? configPanel_->selectedScrollFace().Count() : kFaceSets;
    const int chosen = ItemOrFirst(indexshirt, count);
    coreController.configSystem.selectface = chosen;
    coreController.saveController.ConfigSave();
    if (HasScreens() && screens_->remakeCardFace) screens_->remakeCardFace(chosen);
}

void MenuConfigSystem::ChooseFacesFor(int language) {
    const int face = language == Language::kEnglish ? kEnglishFaces : kRussianFaces;
    // Returning here spares a save and a rebuilding of the cards.
    if (coreController.configSystem.selectface == face) return;  // shown already
    SelectFaceCard(face);
    if (HasScreens()) {
        // SelectFaceCard does not move the picker's mark, so it is set here, from the record
        // because the index may have been replaced.
        configPanel_->selectedScrollFace().SelecterOnWithoutNotify(
            coreController.configSystem.selectface);
    }
}

// --- language and saved games --------------------------------------------------------------------

void MenuConfigSystem::ActionSelectLang() {
    if (!HasScreens()) return;
    // The number of the pressed button is used directly as the language, so the order РУС, ENG
    // must match Language::kRussian and Language::kEnglish. The question is in both languages,
    // readable whichever is in force.
    screens_->askPanel.SetAskPanel([this](int answer) { AskSelectLang(answer); }, [] {},
                                   "Выбор языка\nSelect language", screens_->texts.index1(),
                                   {"РУС", "ENG"}, AskPanel::BackdropTap::Cancels);
}

void MenuConfigSystem::AskSelectLang(int indexbutton) {
    ConfigSystem& config = coreController.configSystem;
    // Any answer but English becomes Russian, so the record never holds a number of no language.
    config.systemlanguage =
        indexbutton == Language::kEnglish ? Language::kEnglish : Language::kRussian;
    // The announcement reaches RefreshTexts through the listener, so the panels are relabelled
    // without a direct call.
    language_.SetLanguage(config.systemlanguage);
    coreController.saveController.ConfigSave();
}

void MenuConfigSystem::ActionDropDict() {
    if (!HasScreens()) return;
    const LocalizationText& texts = screens_->texts;
    // The question has one button, so its handler ignores the answer's number. Cancelling runs the
    // empty handler and erases nothing.
    screens_->askPanel.SetAskPanel(
        [this](int) {
            screens_->popup.SetTextFast(screens_->texts.index70(), NoticeColour::White);
            coreController.saveController.GameStateEraseAll();
        },
        [] {}, texts.index69(), texts.index1(), {texts.index2()}, AskPanel::BackdropTap::Cancels);
}

// --- names -------------------------------------------------------------------------------------

void MenuConfigSystem::ShowListPlayersName() {
    if (HasScreens()) namesPanel_->ShowListPlayersName();
}

void MenuConfigSystem::ActionOnEndEditNames(const std::string& str) {
    if (HasScreens()) namesPanel_->ActionOnEndEditNames(str);
}

void MenuConfigSystem::ActionOnEndEditNamesCurObject(int row) {
    if (HasScreens()) namesPanel_->ActionOnEndEditNamesCurObject(row);
}

bool MenuConfigSystem::CheckName(int row) const {
    // Without a names panel the answer is false, and the null pointer is not touched.
    return HasScreens() && namesPanel_->CheckName(row);
}

}  // namespace torva
