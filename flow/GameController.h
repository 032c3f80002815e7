// The turn stage machine: drives one game from the first deal to the result through the rules,
// commits every step through the turn authority and opens each player's turn. Event driven: each
// step either schedules the next one or opens a turn. Online the server runs every stage no
// player chooses and plays for a player who cannot; the machine shows each state received and
// opens this client's own turns.
#pragma once

#include <vector>

#include "core/DealSummary.h"
#include "core/Enums.h"
#include "core/StageRules.h"
#include "engine/Scheduler.h"
#include "engine/Subscription.h"
#include "flow/GamePace.h"
#include "flow/StepChanges.h"
#include "flow/TimerController.h"

namespace torva {

class CoreController;
class FlowObserver;
class ServerController;
struct Card;

class GameController {
public:
    // Registers the step, tick and timer handlers; the authority must outlive the controller.
    GameController(CoreController& core, ServerController& server, Scheduler& scheduler,
                   FlowObserver& observer);
    ~GameController();
    GameController(const GameController&) = delete;
    GameController& operator=(const GameController&) = delete;

    // The step handler: runs after every committed step (online: every new state received).
    void UpdateServerDataOnceTurn();
    // The online tick handler: runs after every board state received from the server.
    void UpdateServerDataOnceTime();
    // Ends the current player's move and chooses the next stage; commits after `speednext` when
    // `delay`, else at once.
    void ActionSetTurn(bool delay);
    // Commits after `speednext` seconds (or `seconds`); replaces a commit still waiting.
    void delayServerSendTurn();
    void delayServerSendTurn(float seconds);
    void SetCalculateEndGame();
    // Asks whether to leave the running game; the answer "Yes" runs LeaveGame.
    void ActionEndGame();
    // Leaves the running game: nothing more happens in it; its save stays for a resume.
    void LeaveGame();
    // The reaction to one report of the turn timer. A local move whose time is up gets the
    // rules' move; online the server makes it.
    void TimerControllerLocalData(int seconds);
    // Opens the current player's turn.
    void SetOpenPlayer();
    // Lets the rules play any cards for the current player and ends the move (the time-out).
    void ActionDropAnyCard();
    // Holds the move's clock while the person is away from the table in the in-game menu, in a
    // local game only: an online game's clock is the server's. The game itself goes on.
    void HoldMoveClock(bool held);
    // Online, the robot makes the local player's moves (a robot client) instead of the person.
    void SetLocalSeatRobot(bool robot) { localSeatRobot_ = robot; }
    // Holds it likewise while a game passed from hand to hand waits for the next person to take
    // the device; each hold is let go on its own.
    void HoldForHandOver(bool held);

    // Whether a delayed commit or a robot move is waiting.
    bool SendPending() const { return pendingSend_.Active(); }
    bool RobotPending() const { return pendingRobot_.Active(); }
    // Whether the opening of a turn waits (for the start notice, or to show a forced pass).
    bool OpenPending() const { return pendingOpen_.Active(); }

    TimerController& timer() { return timer_; }

    // The waits of the game speed chosen in the configuration, read at each wait.
    GamePace pace() const;

    CoreController& coreController;

private:
    // Runs the step of the current stage; false when the stage has none (`turnplayers`).
    bool RunStageStep();
    // Tells the move's end and commits it (after `speednext` when `delay`).
    void FinishMove(const MoveEnd& end, bool delay);
    void ForcePassIfNothingToPlay(int seat);
    // Forces a pass when there is nothing to play and opens the input; at a slow pace a forced
    // pass waits a moment first, as a move would.
    void PassIfNeededAndOpenInput(int seat);
    void OpenInput(int seat);
    // The first move after the table is set up waits for the start notice to go.
    void HoldFirstMoveForNotice();
    void StartTimerForMove();
    void StartRobotMove(int seat);
    bool IsLocalSeat(int seat) const;
    // The online clock: the server's seconds of the wait fed to the timer's reaction.
    void FeedServerTime();
    // Online: the notices of the stages the server ran since the last state shown.
    void TellChanges(const StepChanges::Changes& changes);
    bool IsOnline() const;
    void SetStage(GameTurnEvent stage);
    void ApplyClockHold();

    ServerController& server_;
    Scheduler& scheduler_;
    FlowObserver& observer_;
    TimerController timer_;
    StageRules rules_;
    // The combinations laid in the running deal, for its summary.
    std::vector<DealSummary::Combo> dealCombos_;
    // Online: what each received state changed since the last one.
    StepChanges changes_;
    TaskHandle pendingSend_;
    TaskHandle pendingRobot_;
    TaskHandle pendingOpen_;
    double firstMoveAt_ = 0;  // no turn opens before this time of the scheduler
    bool localSeatRobot_ = false;
    bool menuHold_ = false;
    bool handOverHold_ = false;
    Subscription turnListener_;
    Subscription timeListener_;
    Subscription swapListener_;
};

}  // namespace torva
