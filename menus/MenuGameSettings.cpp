// The setup panel of a game.
#include "menus/MenuGameSettings.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/CoreController.h"
#include "core/GameVariant.h"
#include "engine/Button.h"
#include "engine/CheckBox.h"
#include "engine/DropDown.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "menus/MenuController.h"
#include "menus/MenuLook.h"
#include "ui/LocalizationText.h"
#include "ui/ScreenTexts.h"
#include "ui/TogglesController.h"
#include "ui/UIOnClick.h"

namespace torva {

namespace {

using namespace menulook;

// Builds the panel in which a game is prepared and keeps its controls in step with the current
// settings record. The constructor creates all controls hidden and connects them; ShowSettings
// then copies the record into them and decides which rows the mode and variant need. A choice
// travels the other way: the control notifies its Action method, which writes the record and saves
// it. Controls are set without notifying, so displaying a record never counts as a choice. The
// record must already hold its mode and variant when ShowSettings runs.
constexpr int kFewestPlayers = 2;
constexpr int kMostPlayers = 4;
constexpr float kFirstRow = 288;
constexpr float kRowStep = 124;

// The options of a drop-down read from the settings' own tables, so they always match them.
template <class Value>
std::vector<std::string> Options(int count, Value value) {
    std::vector<std::string> options;
    for (int i = 0; i < count; ++i) options.push_back(value(i));
    return options;
}

// The lengths the row of `kind` offers: the shown variant's when it is of that kind, else those
// of the first variant of that kind.
std::vector<std::string> LengthOptions(const GameVariant& shown, LengthKind kind) {
    // The shown variant has precedence. Otherwise the loop takes the first match, and the test for
    // a null source keeps later matches from replacing it. A row hidden for the shown variant thus
    // still gets a list, and only a kind that no variant has leaves it empty.
    const GameVariant* source = shown.lengthKind == kind ? &shown : nullptr;
    for (const GameVariant& variant : GameVariants()) {
        if (source == nullptr && variant.lengthKind == kind) source = &variant;
    }
    std::vector<std::string> options;
    if (source == nullptr) return options;
    for (const int length : source->lengths) options.push_back(std::to_string(length));
    return options;
}

}  // namespace

// The order matters: each row must exist before its drop-down is given a sound, and every control
// must exist before Subscribe connects it. The selector takes the stored variant without
// notifying, otherwise building the menu would already run ActionToggleGame and save the
// configuration.
MenuGameSettings::MenuGameSettings(CoreController& core, MenuController& menu,
                                   const LocalizationText& texts, const ScreenTexts& screenTexts,
                                   Node& parent, TogglesController& toggleSelectGame,
                                   std::function<void()> sound)
    : coreController(core),
      menuController(menu),
      texts_(texts),
      screenTexts_(screenTexts),
      toggleSelectGame_(toggleSelectGame) {
    panel_ = &parent.Add<Panel>("PanelStartSetting", kCloth);
    panel_->Stretch();
    Node& column = MakeColumn(*panel_, "column");
    title_ = &MakeLabel(column, "title", kHeadingSize + 8, kCream);
    title_->bold = true;
    PlaceTop(*title_, 64, {680, 110});
    subtitle_ = &MakeLabel(column, "subtitle", kCaptionSize, kCream);
    PlaceTop(*subtitle_, 176, {680, 48});
    playersRow_ = MakeRow(column, "players");
    rubberRow_ = MakeRow(column, "rubber");
    penaltyRow_ = MakeRow(column, "penalty");
    timerRow_ = MakeRow(column, "timer");
    players_ = playersRow_.drop;
    rubber_ = rubberRow_.drop;
    penalty_ = penaltyRow_.drop;
    timer_ = timerRow_.drop;
    for (DropDown* drop : {players_, rubber_, penalty_, timer_})
        drop->AddComponent<UIOnClick>(sound);
    onlyFriends_ = &column.Add<CheckBox>("ToggleOnlyFriends");
    PlaceTop(*onlyFriends_, kFirstRow, {660, kButtonHeight});
    onlyFriends_->label().fontSize = kCaptionSize;
    onlyFriends_->label().color = kCream;
    onlyFriends_->AddComponent<UIOnClick>(sound);
    onlyFriends_->SetActive(false);
    BuildButtons(column, sound);
    Subscribe();
    toggleSelectGame_.SetValueWithoutNotify(ToInt(coreController.configSystem.indexgamename));
    RefreshTexts();
    LayOutRows();
    panel_->SetActive(false);
}

MenuGameSettings::~MenuGameSettings() {
    // An open list lies elsewhere in the tree and would call back into this panel.
    for (DropDown* drop : {players_, rubber_, penalty_, timer_}) drop->Close();
}

MenuGameSettings::Row MenuGameSettings::MakeRow(Node& column, const char* name) {
    Row row;
    row.node = &column.Add<Node>(name);
    PlaceTop(*row.node, kFirstRow, {660, kButtonHeight});
    row.caption = &MakeLabel(*row.node, "caption", kCaptionSize, kCream);
    row.caption->Stretch();
    // In the 660 wide row this leaves the caption 320 units. Moving it left by half of the 340
    // taken away lines it up with the left edge and ends it 10 units before the 330 wide
    // drop-down.
    row.caption->sizeDelta = {-340, 0};
    row.caption->anchoredPosition = {-170, 0};
    row.caption->halign = HAlign::Left;
    row.drop = &row.node->Add<DropDown>("drop");
    row.drop->SetAnchors({1, 0.5f}, {1, 0.5f});
    row.drop->pivot = {1, 0.5f};
    row.drop->sizeDelta = {330, kButtonHeight - 8};
    row.drop->color = kCardStock;
    row.drop->label().fontSize = kButtonTextSize;
    row.drop->label().bold = true;
    row.drop->label().color = kInk;
    // The sign that a tap opens a list.
    Label& arrow = row.drop->Add<Label>("arrow", "\xE2\x96\xBC", 26);
    // Anchored to the whole right edge, so the sign is a 48 wide strip as high as the drop-down.
    arrow.SetAnchors({1, 0}, {1, 1});
    arrow.pivot = {1, 0.5f};
    arrow.sizeDelta = {48, 0};
    arrow.color = {0.35f, 0.38f, 0.35f, 1};
    return row;
}

void MenuGameSettings::BuildButtons(Node& column, const std::function<void()>& sound) {
    start_ = &MakeButton(column, "ButStart", sound, 44);
    PlaceTop(*start_, 1000, {580, 120});
    start_->color = kGold;
    // No values are passed on: every choice made in the panel is already in the settings record by
    // the time the button is pressed.
    start_->onClick.Add([this] { menuController.ActionStartSettingGame(); });
    back_ = &MakeButton(column, "ButBack", sound);
    PlaceTop(*back_, 1144, {580, kButtonHeight - 8});
    // Going back only hides the panel; choices made so far stay stored.
    back_->onClick.Add([this] { ShowPanelStartSetting(false); });
}

// The first five controls are the panel's own. The selector comes from outside, so its connection
// alone is kept as a Subscription member that ends with this object.
void MenuGameSettings::Subscribe() {
    players_->onValueChanged.Add([this](int i) { ActionDropPlayersCount(i); });
    rubber_->onValueChanged.Add([this](int i) { ActionDropRubberCount(i); });
    penalty_->onValueChanged.Add([this](int i) { ActionDropPenaltyCount(i); });
    timer_->onValueChanged.Add([this](int i) { ActionDropSelectTimer(i); });
    onlyFriends_->onValueChanged.Add([this](bool on) { ActionToggleOnlyFiends(on); });
    toggleListener_ =
        toggleSelectGame_.onValueChanged.Subscribe([this](int i) { ActionToggleGame(i); });
}

const GameVariant& MenuGameSettings::ShownVariant(const GameSettings& settings) {
    const GameVariant* variant = VariantOf(settings);
    return variant != nullptr ? *variant : VariantOf(GameName::Torva);
}

// The index counts from two players: three names give 3 - 2 = 1, nine are limited to four and give
// 2. With no name or just one, the lower bound still answers 0, which is two players.
int MenuGameSettings::MaxPlayersIndex(const ConfigSystem& config) {
    const auto names = static_cast<long long>(config.playernames.size());
    return static_cast<int>(std::clamp<long long>(names, kFewestPlayers, kMostPlayers)) -
           kFewestPlayers;
}

int MenuGameSettings::MaxPlayersIndex(const ConfigSystem& config, GameType mode) {
    return mode == GameType::Net ? kMostPlayers - kFewestPlayers : MaxPlayersIndex(config);
}

void MenuGameSettings::FillPlayerOptions() {
    const GameType mode = coreController.gameState.gameSettings.indexgametype;
    // The highest index plus one is the number of options: an index of 1 gives two of them,
    // reading 2 and 3.
    players_->SetOptions(Options(MaxPlayersIndex(coreController.configSystem, mode) + 1,
                                 [](int i) { return std::to_string(i + kFewestPlayers); }));
}

// Callers that store the answer store what the control holds after the call, so record and screen
// cannot disagree.
int MenuGameSettings::Show(DropDown& drop, int index) {
    drop.SetValueWithoutNotify(index);
    return drop.value();
}

void MenuGameSettings::ShowPanelStartSetting(bool _show) {
    if (_show) panel_->SetSiblingIndex(-1);  // over the main menu
    panel_->SetActive(_show);
}

// The list of players is filled before its index is shown, because its length depends on the mode
// and the stored names. The index that results goes back into the record in memory but is not
// saved; for the other three drop-downs the answer is dropped and the record keeps its own value.
void MenuGameSettings::ShowSettings() {
    GameSettings& settings = coreController.gameState.gameSettings;
    FillPlayerOptions();
    // A record may ask for more players than there are names; the panel shows what a start uses.
    settings.indexmaxplayers = Show(*players_, settings.indexmaxplayers);
    Show(*timer_, settings.indextimerstarted);
    Show(*rubber_, settings.indexrubber);
    Show(*penalty_, settings.indexpenaltyscore);
    const LengthKind kind = ShownVariant(settings).lengthKind;
    // A variant has one length kind, so at most one of these two rows is visible.
    rubberRow_.node->SetActive(kind == LengthKind::DealsWon);
    penaltyRow_.node->SetActive(kind == LengthKind::PenaltyLimit);
    // Against robots the turn is never timed and online it always has 30 seconds: only a game
    // among friends chooses; the stored choice stays.
    timerRow_.node->SetActive(settings.indexgametype == GameType::Friend);
    onlyFriends_->SetIsOnWithoutNotify(settings.onlyfriends);
    onlyFriends_->SetActive(settings.indexgametype == GameType::Net);
    // Must follow the visibility changes above, because the layout goes by which rows are active.
    LayOutRows();
    RefreshTexts();
}

// Stacks the visible rows without gaps. With players and rubber visible they stand at 288 and 412,
// and the check box takes the next place at 536. Even with all four rows the box starts at 784 and
// ends at 888, clear of the start button at 1000.
void MenuGameSettings::LayOutRows() {
    float top = kFirstRow;
    for (const Row* row : {&playersRow_, &rubberRow_, &penaltyRow_, &timerRow_}) {
        // A hidden row keeps its old position; it gets a new one in the layout that follows its
        // return.
        if (!row->node->activeSelf()) continue;
        row->node->anchoredPosition.y = -top;
        top += kRowStep;
    }
    onlyFriends_->anchoredPosition.y = -top;
}

void MenuGameSettings::RefreshTexts() {
    const GameSettings& settings = coreController.gameState.gameSettings;
    const GameVariant& shown = ShownVariant(settings);
    title_->text = texts_.ByKey(shown.nameKey);
    // Indexed by the number of the GameType, so the order here must follow that enum.
    const char* modes[] = {"mode_single", "mode_friend", "mode_net"};
    const int type = ToInt(settings.indexgametype);
    // A mode outside the table leaves the subtitle empty instead of reading past the array.
    subtitle_->text = type >= 0 && type < 3 ? screenTexts_.Get(modes[type]) : std::string();
    playersRow_.caption->text = screenTexts_.Get("players_count");
    rubberRow_.caption->text = texts_.index94();
    penaltyRow_.caption->text = texts_.index94_1();
    timerRow_.caption->text = screenTexts_.Get("turn_timer");
    onlyFriends_->label().text = screenTexts_.Get("only_friends");
    // The lists are rebuilt together with the texts because they depend on the variant shown, not
    // just on the language.
    rubber_->SetOptions(LengthOptions(shown, LengthKind::DealsWon));
    penalty_->SetOptions(LengthOptions(shown, LengthKind::PenaltyLimit));
    const std::string off = screenTexts_.Get("timer_off");
    const std::string unit = " " + screenTexts_.Get("seconds_short");
    // One option per entry of kTimerList, in its order, so the index stored in the record is also
    // the index into that table. An entry of zero reads as the off text, the others as the number,
    // a space and the unit.
    timer_->SetOptions(Options(static_cast<int>(kTimerList.size()), [&](int i) {
        const int seconds = kTimerList[static_cast<size_t>(i)];
        return seconds == 0 ? off : std::to_string(seconds) + unit;
    }));
    start_->label().text = screenTexts_.Get("play");
    back_->label().text = screenTexts_.Get("back");
}

// An index that names no variant changes nothing, neither the selector nor the configuration. The
// choice goes into the configuration and not into the settings record; preparing a mode is what
// turns it into settings.
void MenuGameSettings::ActionToggleGame(int _index) {
    const std::optional<GameName> name = GameNameOf(_index);
    if (!name) return;
    toggleSelectGame_.SetValueWithoutNotify(_index);
    coreController.configSystem.indexgamename = *name;
    coreController.saveController.ConfigSave();
}

// Pattern of the four drop-down handlers: show, store the index the control answers, save. Showing
// must not notify, since this handler is itself called by that notification and would be entered
// again.
void MenuGameSettings::ActionDropRubberCount(int _index) {
    coreController.gameState.gameSettings.indexrubber = Show(*rubber_, _index);
    coreController.saveController.GameSettingsSave();
}

void MenuGameSettings::ActionDropPenaltyCount(int _index) {
    coreController.gameState.gameSettings.indexpenaltyscore = Show(*penalty_, _index);
    coreController.saveController.GameSettingsSave();
}

// The stored value is an index, not a head count: 0 stands for two players and 2 for four.
void MenuGameSettings::ActionDropPlayersCount(int _index) {
    coreController.gameState.gameSettings.indexmaxplayers = Show(*players_, _index);
    coreController.saveController.GameSettingsSave();
}

void MenuGameSettings::ActionDropSelectTimer(int _index) {
    coreController.gameState.gameSettings.indextimerstarted = Show(*timer_, _index);
    coreController.saveController.GameSettingsSave();
}

void MenuGameSettings::ActionToggleOnlyFiends(bool _index) {
    onlyFriends_->SetIsOnWithoutNotify(_index);
    coreController.gameState.gameSettings.onlyfriends = _index;
    coreController.saveController.GameSettingsSave();
    // The hook is empty when there is no online play, and calling an empty std::function throws.
    // It runs after the save, so the list is emptied with the new choice already in force.
    const auto& clear = menuController.onlineHooks().clearGameList;
    if (clear) clear();
}

}  // namespace torva
