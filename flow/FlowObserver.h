// What the game flow tells the table, the messages, the menus, the results and the sound. Every
// call is a notification: the flow relies on no answer, so every body is empty by default and a
// screen overrides only what it shows.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/DealSummary.h"
#include "core/GameState.h"
#include "ui/NoticeColour.h"

namespace torva {

class FlowObserver {
public:
    virtual ~FlowObserver() = default;

    // The table and the head-up display: redraw from the state (input is closed by it).
    virtual void UpdateGameGUI() {}
    // The players' places changed (names, scores, who is out).
    virtual void UpdatePlayers() {}
    // Whose turn it is.
    virtual void ShowTurnPlayer(int /*seat*/) {}
    // A move was committed: the turn passes to `next` (-1: to nobody until the trick is taken).
    virtual void TurnPassed(int /*next*/) {}
    // Online: two cards this client imagined face down changed places in its imagination; their
    // views change identities too, so that each view stays where it lies and the next redraw
    // moves a card shown now from where it really came.
    virtual void SwapCardViews(int /*a*/, int /*b*/) {}
    // The cards the current player may play now, to be marked on the table.
    virtual void MarkerPlayerCards(int /*seat*/, const std::vector<Card>& /*playable*/) {}
    // A person's turn opens: the name at place 0 is shortened.
    virtual void ToShortNameAnyBody() {}
    // The mascot speaks as a robot starts to think.
    virtual void PimmoSay(int /*seat*/) {}
    // The turn indicator of the seat's icon, 1.0 at the start of a move and 0.0 at its end.
    virtual void SetFillingTurn(int /*seat*/, float /*fraction*/) {}
    // The seconds left of the seat's timed move, shown by its turn indicator.
    virtual void ShowSecondsLeft(int /*seat*/, int /*seconds*/) {}

    // The move input: taps allowed or not, the selection cleared.
    virtual void SetTapActive(bool /*active*/) {}
    virtual void PrepareAction() {}
    // The move buttons that apply to the current player, or none.
    virtual void OpenButtonPlayer(int /*seat*/) {}
    virtual void HideInGame() {}

    // A combination played as the holder's lead.
    virtual void ComboPlayed(int /*seat*/, GameHistoryEnyEvent /*comboname*/,
                             const std::vector<Card>& /*cards*/) {}
    // The deal is dealt again because the seat's dealt hand held a combination.
    virtual void ComboRedealt(int /*seat*/, GameHistoryEnyEvent /*comboname*/) {}

    // A deal ended (the game's last one too, before the results): what it gave each seat. Shown
    // for a while; the flow never waits for it.
    virtual void ShowDealSummary(const DealSummary& /*summary*/) {}

    // Online: a chat line said by the player at `seat`, shown as a bubble at that seat's place.
    virtual void ShowChatMessage(int /*seat*/, const std::string& /*text*/) {}
    // Online: the waiting room's badge and players, from the current state, when it is shown.
    virtual void UpdateWaitingRoom() {}
    // The timer field's text; "0" shows as "--:--" (an online game without a time limit).
    virtual void SetTimerText(const std::string& /*text*/) {}

    // Messages: a notice by its text key and colour, clearing the queue, removing them all.
    virtual void SetTextFast(const std::string& /*textkey*/, NoticeColour /*colour*/) {}
    virtual void FastClear() {}
    virtual void DestroyAllPop() {}
    // The question panel: asks to leave the game; `answer` runs on "Yes", cancel does nothing.
    // The question stays until answered, whatever the game does meanwhile.
    virtual void AskLeaveGame(std::function<void()> /*answer*/) {}

    // The end of a game: the play-again (local only) and exit-to-menu controls, the results table
    // in its order, the result of the result player in the timer field, the end menu.
    virtual void ShowEndControls(bool /*playAgain*/) {}
    virtual void ShowResult(const std::vector<Player*>& /*order*/) {}
    virtual void ShowResultText(ScoreResultat /*resultat*/) {}
    virtual void ShowEndMenu() {}
    // The main menu panel, shown when a game is left.
    virtual void SetActiveMainMenuPanel(bool /*active*/) {}

    // Sounds, by the names of the sound service's operations.
    virtual void NextPlayer() {}
    virtual void PlayTimerDown() {}
    virtual void PlayTimerEnd() {}
    virtual void PlayEndGame() {}
};

}  // namespace torva
