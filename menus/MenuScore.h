// The results screen: the panel shown when a game ends, with a title, the results table and a
// close button. (The local best-players board joins it later.)
#pragma once

#include <vector>

namespace torva {

class Button;
class CoreController;
class GUIPlacePlayers;
class Label;
class LocalizationText;
class Node;
class Panel;
class ResultGame;
class ScreenTexts;
struct Player;

class MenuScore {
public:
    static constexpr float kWindowWidth = 660;
    static constexpr float kWindowHeight = 1180;

    // Builds the panel, hidden, over the whole of `parent`.
    MenuScore(CoreController& core, Node& parent, GUIPlacePlayers& places, LocalizationText& texts,
              const ScreenTexts& labels);
    MenuScore(const MenuScore&) = delete;
    MenuScore& operator=(const MenuScore&) = delete;

    // Builds the results table of `playerslist` (in result order) and shows the panel.
    void ShowResult(const std::vector<Player*>& playerslist);
    // Shows the last table again (the table's results button); hides it.
    void ShowPanelResult();
    void HidePanelResult();

    CoreController& coreController;
    Panel& PanelResult;
    Label& title;
    Node& content;
    Button& close;
    ResultGame& resultGame;

private:
    LocalizationText& texts_;
    const ScreenTexts& labels_;
};

}  // namespace torva
