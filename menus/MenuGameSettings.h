// The setup panel of a game (PanelStartSetting): the variant's name as its title, drop-downs for
// the number of players, the length of a Torva game, the penalty limit of a Krevel game and the
// turn timer, the start button and a back button. Every change is stored at once under the
// settings key of the mode and variant being prepared.
#pragma once

#include <functional>

#include "core/Enums.h"
#include "engine/Node.h"
#include "engine/Subscription.h"

namespace torva {

class Button;
class CheckBox;
class CoreController;
class DropDown;
class Label;
class LocalizationText;
class MenuController;
class Panel;
class ScreenTexts;
class TogglesController;
struct ConfigSystem;
struct GameSettings;
struct GameVariant;

class MenuGameSettings {
public:
    // Builds the hidden panel inside `parent`, stretched over it, and subscribes the drop-downs
    // and the variant selector; every button plays `sound` when pressed.
    MenuGameSettings(CoreController& core, MenuController& menu, const LocalizationText& texts,
                     const ScreenTexts& screenTexts, Node& parent,
                     TogglesController& toggleSelectGame, std::function<void()> sound);
    ~MenuGameSettings();
    MenuGameSettings(const MenuGameSettings&) = delete;
    MenuGameSettings& operator=(const MenuGameSettings&) = delete;

    void ShowPanelStartSetting(bool _show);
    // Shows the current settings record in the controls without storing anything, with the rows
    // of its variant and mode: rubber for Torva, penalty limit for Krevel, no timer against robots.
    void ShowSettings();
    // Writes every text in the current language.
    void RefreshTexts();

    // The variant selector: 0 Torva, 1 Krevel, stored with the configuration.
    void ActionToggleGame(int _index);
    // Each shows the chosen option, stores it in the settings record and saves the record.
    void ActionDropRubberCount(int _index);
    void ActionDropPenaltyCount(int _index);
    void ActionDropPlayersCount(int _index);
    void ActionDropSelectTimer(int _index);
    // Online: play with friends only. Shown, stored and saved like the drop-downs; the online
    // game list is emptied, so the next lobby reply lists by the new choice.
    void ActionToggleOnlyFiends(bool _index);

    // The highest players' index the stored names allow: 2 ... 4 players, never more than names.
    static int MaxPlayersIndex(const ConfigSystem& config);
    // The same for a mode: online the server names the seats, so names do not limit it.
    static int MaxPlayersIndex(const ConfigSystem& config, GameType mode);
    // The variant the panel shows and a start plays: that of the settings, Torva for a record
    // that names none.
    static const GameVariant& ShownVariant(const GameSettings& settings);

    Panel& PanelStartSetting() const { return *panel_; }
    DropDown& DropSelectPlayers() const { return *players_; }
    DropDown& DropSelectRubber() const { return *rubber_; }
    DropDown& DropSelectPenaltyScore() const { return *penalty_; }
    DropDown& DropSelectTimer() const { return *timer_; }
    // Shown only while an online game is prepared.
    CheckBox& ToggleOnlyFriends() const { return *onlyFriends_; }
    Button& ButStart() const { return *start_; }
    Button& ButBack() const { return *back_; }
    Label& title() const { return *title_; }

private:
    struct Row {
        Node* node = nullptr;
        Label* caption = nullptr;
        DropDown* drop = nullptr;
    };
    Row MakeRow(Node& column, const char* name);
    void BuildButtons(Node& column, const std::function<void()>& sound);
    void Subscribe();
    void FillPlayerOptions();
    void LayOutRows();
    // Shows `index` in `drop` without notifying and answers the index it shows.
    static int Show(DropDown& drop, int index);

    CoreController& coreController;
    MenuController& menuController;
    const LocalizationText& texts_;
    const ScreenTexts& screenTexts_;
    TogglesController& toggleSelectGame_;
    Panel* panel_;
    Label* title_ = nullptr;
    Label* subtitle_ = nullptr;
    Row playersRow_, rubberRow_, penaltyRow_, timerRow_;
    DropDown* players_ = nullptr;
    DropDown* rubber_ = nullptr;
    DropDown* penalty_ = nullptr;
    DropDown* timer_ = nullptr;
    CheckBox* onlyFriends_ = nullptr;
    Button* start_ = nullptr;
    Button* back_ = nullptr;
    Subscription toggleListener_;  // the toggles belong to the main menu and may go first
};

}  // namespace torva
