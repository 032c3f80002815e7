// The card table screen: the board, the card views, the players' places, the head-up display, the
// move buttons and the control that opens the in-game menu, with the game flow that drives them.
// It is the flow's observer and passes each notification to the part of the screen it concerns.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Input.h"
#include "flow/FlowObserver.h"
#include "table/CardImages.h"

namespace torva {

class ActionController;
class ActionGUIButton;
class AskPanel;
class AudioController;
class Button;
class CoreController;
class DealSummaryPanel;
class DealSummaryText;
class GameController;
class GameGUITable;
class GUIField;
class GUIPlacePlayers;
class GuiController;
class HotSeatView;
class Image;
class Label;
class LocalizationText;
class MenuConfigSystem;
class MenuController;
class MenuScore;
class MenuStatistics;
class Node;
class PassDevicePanel;
class PopupMessage;
class Scene;
class ScreenTexts;
class ServerController;
class TapController;

class GameScreen : public FlowObserver {
public:
    struct Parts {
        CoreController& core;
        Scene& scene;
        // The layer the table is built in (stretched over it) and the one the results panel goes
        // to.
        Node& parent;
        Node& panels;
        LocalizationText& texts;
        const ScreenTexts& labels;
        AudioController& audio;
        PopupMessage& popup;
        AskPanel& askPanel;
        ServerController& server;
    };

    explicit GameScreen(const Parts& parts);
    ~GameScreen() override;
    GameScreen(const GameScreen&) = delete;
    GameScreen& operator=(const GameScreen&) = delete;

    // The menu the end controls and a left game return to; set once it exists.
    void SetMenu(MenuController* menu) { menu_ = menu; }
    // The statistics card refreshed at every step; set once it exists.
    void SetStatistics(MenuStatistics* statistics) { statistics_ = statistics; }
    // The in-game menu and the end panel it carries; set once they exist.
    void SetConfig(MenuConfigSystem* config) { config_ = config; }
    // The waiting room's table of players in the question panel; none without online play.
    void SetWaitingRoom(GameGUITable* table) { waitingRoom_ = table; }

    // Writes the screen's own labels in the current language.
    void RefreshTexts();

    // A pointer event that no control took: the card table's touch area.
    void Pointer(const PointerEvent& event);

    // Where a player's place lies on the canvas (world units), for bubbles; none without a place.
    std::optional<Vec2> PlaceOnCanvas(int seat) const;

    GameController& game() { return *game_; }
    GUIField& field() { return *field_; }
    GUIPlacePlayers& places() { return *places_; }
    GuiController& gui() { return *gui_; }
    TapController& tap() { return *tap_; }
    ActionController& action() { return *action_; }
    ActionGUIButton& buttons() { return *buttons_; }
    MenuScore& menuScore() { return *menuScore_; }
    DealSummaryPanel& dealSummary() { return *dealSummary_; }
    // The panel that waits for the next person of a game passed from hand to hand.
    PassDevicePanel& passDevice() { return *passDevice_; }
    HotSeatView& hotSeat() { return *hotSeat_; }
    Node& root() { return *root_; }
    // Opens the in-game menu (its leave button asks whether to leave the game).
    Button& menuButton() { return *menuButton_; }
    Label& timerLabel() { return *timer_; }
    // The number of cards left in the stock, beside it; hidden once the stock is gone.
    Label& deckCount() { return *deckCount_; }

    // --- what the flow tells the screen ---------------------------------------------------------
    void UpdateGameGUI() override;
    void UpdatePlayers() override;
    void ShowTurnPlayer(int seat) override;
    void TurnPassed(int next) override;
    void SwapCardViews(int a, int b) override;
    void MarkerPlayerCards(int seat, const std::vector<Card>& playable) override;
    void ToShortNameAnyBody() override;
    void PimmoSay(int seat) override;
    void SetFillingTurn(int seat, float fraction) override;
    void ShowSecondsLeft(int seat, int seconds) override;
    void SetTapActive(bool active) override;
    void PrepareAction() override;
    void OpenButtonPlayer(int seat) override;
    void HideInGame() override;
    void ComboPlayed(int seat, GameHistoryEnyEvent comboname,
                     const std::vector<Card>& cards) override;
    void ComboRedealt(int seat, GameHistoryEnyEvent comboname) override;
    void ShowChatMessage(int seat, const std::string& text) override;
    void UpdateWaitingRoom() override;
    void SetTimerText(const std::string& text) override;
    void SetTextFast(const std::string& textkey, NoticeColour colour) override;
    void FastClear() override;
    void DestroyAllPop() override;
    void AskLeaveGame(std::function<void()> answer) override;
    void ShowDealSummary(const DealSummary& summary) override;
    void ShowEndControls(bool playAgain) override;
    void ShowResult(const std::vector<Player*>& order) override;
    void ShowResultText(ScoreResultat resultat) override;
    void ShowEndMenu() override;
    void SetActiveMainMenuPanel(bool active) override;
    void NextPlayer() override;
    void PlayTimerDown() override;
    void PlayTimerEnd() override;
    void PlayEndGame() override;

private:
    void BuildViews(Node& parent);
    void BuildTopBar(Node& root);
    void BuildMoveButtons(Node& root);
    void BuildControllers(Node& panels);
    void HideEndControls();
    std::optional<Vec2> PlaceInField(int seat) const;
    void UpdateDeckCount();
    // The label `key` with {name} the seat's name and {combo} the combination's.
    std::string ComboNotice(const std::string& key, int seat, GameHistoryEnyEvent comboname) const;

    Parts parts_;
    MenuController* menu_ = nullptr;
    MenuStatistics* statistics_ = nullptr;
    MenuConfigSystem* config_ = nullptr;
    GameGUITable* waitingRoom_ = nullptr;

    Node* root_ = nullptr;
    Image* board_ = nullptr;
    Node* topBar_ = nullptr;
    Node* fieldArea_ = nullptr;
    Node* layerdeck_ = nullptr;
    Node* layercenter_ = nullptr;
    Node* layerplayers_ = nullptr;
    Image* trumpImage_ = nullptr;
    Label* deckCount_ = nullptr;
    Node* placesPanel_ = nullptr;
    Label* gameName_ = nullptr;
    Label* gameInfo_ = nullptr;
    Label* timer_ = nullptr;
    Image* disconnect_ = nullptr;
    Button* menuButton_ = nullptr;
    struct MoveButtons;
    std::unique_ptr<MoveButtons> moveButtons_;
    // Every button with its label's key, for a change of language.
    std::vector<std::pair<Button*, std::string>> labelled_;

    CardImages images_;
    std::unique_ptr<GUIField> field_;
    std::unique_ptr<GUIPlacePlayers> places_;
    std::unique_ptr<GuiController> gui_;
    std::unique_ptr<TapController> tap_;
    std::unique_ptr<GameController> game_;
    std::unique_ptr<ActionController> action_;
    std::unique_ptr<ActionGUIButton> buttons_;
    std::unique_ptr<MenuScore> menuScore_;
    std::unique_ptr<DealSummaryText> dealSummaryText_;
    std::unique_ptr<DealSummaryPanel> dealSummary_;
    std::unique_ptr<PassDevicePanel> passDevice_;
    std::unique_ptr<HotSeatView> hotSeat_;
};

}  // namespace torva
