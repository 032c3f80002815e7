// The statistics panel: a player's card (NetScoreGUI) over a dimmed screen with a title and a
// close button; opened by a tap on a player's picture at the table, on the results or on the
// best-players board, and refreshed from the running game after every stage.
#pragma once

#include <optional>

#include "core/GameState.h"

namespace torva {

class Button;
class CoreController;
class Label;
class LocalizationText;
class NetScoreGUI;
class Node;
class Panel;
class ScreenTexts;

class MenuStatistics {
public:
    static constexpr float kCardWidth = 640;
    static constexpr float kTitleRoom = 110;  // above the lines
    static constexpr float kCloseRoom = 140;  // below them

    // Builds the panel, hidden, over the whole of `parent`.
    MenuStatistics(CoreController& core, Node& parent, LocalizationText& texts,
                   const ScreenTexts& labels);
    MenuStatistics(const MenuStatistics&) = delete;
    MenuStatistics& operator=(const MenuStatistics&) = delete;

    // Shows the card of `player_` (copied); none does nothing.
    void PlayerLogoClickShowStatistics(const Player* player_);
    // While the card is shown: fills it again from the running game's record of the same seat.
    void UpdateScores();
    // While the panel is shown: fills it again from the remembered record.
    void UpdateStatistics();
    void Hide();

    CoreController& coreController;
    Panel& PanelNetScore;
    Label& title;
    Button& close;
    NetScoreGUI& netScoreGUI;
    std::optional<Player> player;

private:
    void ShowTexts();

    LocalizationText& texts_;
    const ScreenTexts& labels_;
};

}  // namespace torva
