// The stages of a game, the opening and the end of a move, the online tick, the end of the game
// and leaving it.
#include "flow/GameController.h"

#include <algorithm>
#include <limits>
#include <string>

#include "core/CoreController.h"
#include "core/DealSummary.h"
#include "engine/Log.h"
#include "flow/FlowObserver.h"
#include "flow/ServerController.h"

namespace torva {

GameController::GameController(CoreController& core, ServerController& server, Scheduler& scheduler,
                               FlowObserver& observer)
    : coreController(core),
      server_(server),
      scheduler_(scheduler),
      observer_(observer),
      timer_(core, scheduler),
      rules_(core) {
    timeListener_ = server_.ServerDataOnceTime.Subscribe([this] { UpdateServerDataOnceTime(); });
    turnListener_ = server_.ServerDataOnceTurn.Subscribe([this] { UpdateServerDataOnceTurn(); });
    swapListener_ =
        server_.CardsSwapped.Subscribe([this](const std::vector<ImaginedCards::Swap>& swaps) {
            for (const ImaginedCards::Swap& swap : swaps)
                observer_.SwapCardViews(swap.shown, swap.other);
        });
    // The timer is a member: it and its listener go together.
    timer_.TimerControllerLocalData.Add([this](int s) { TimerControllerLocalData(s); });
}

GameController::~GameController() {
    pendingSend_.Cancel();
    pendingRobot_.Cancel();
    pendingOpen_.Cancel();
    coreController.logic.StopLogic();
}

bool GameController::IsOnline() const {
    return coreController.gameState.gameSettings.indexgametype == GameType::Net;
}

bool GameController::IsLocalSeat(int seat) const {
    return seat == coreController.localplayer.dataplayer.playerindex;
}

GamePace GameController::pace() const {
    return GamePace::Of(coreController.configSystem.gamespeed);
}

void GameController::SetStage(GameTurnEvent stage) {
    coreController.gameState.gameTurn.gameturnevent = stage;
}

// --- the step handler -------------------------------------------------------------------------

void GameController::UpdateServerDataOnceTurn() {
    if (coreController.flagslocal.stopgame) return;
    const bool settingUp =
        !coreController.flagslocal.guiready && coreController.gameState.gameTurn.gameturnindex > 0;
    const bool online = IsOnline();
    std::optional<StepChanges::Changes> changes;
    if (online) {
        // Before the redraw: it announces the event marks that are news.
        changes = changes_.Take(coreController.gameState);
    }
    observer_.UpdateGameGUI();
    if (settingUp) HoldFirstMoveForNotice();
    if (changes) TellChanges(*changes);
    GameTurn& turn = coreController.gameState.gameTurn;
    if (turn.gameFinishStatus.finishgame >= 1) {
        SetCalculateEndGame();
        return;
    }
    if (online) {
        // A new state from the server outdates any step this client was about to make from the
        // old one. The server runs the stages no player chooses: only a turn is this client's.
        pendingSend_.Cancel();
        pendingRobot_.Cancel();
        if (turn.gameturnevent == GameTurnEvent::turnplayers) SetOpenPlayer();
        return;
    }
    if (RunStageStep()) return;
    if (turn.gameturnevent == GameTurnEvent::turnplayers) SetOpenPlayer();
}

void GameController::TellChanges(const StepChanges::Changes& changes) {
    for (const DealSummary::Combo& combo : changes.combos) {
        observer_.ComboPlayed(combo.seat, combo.combo, changes.comboCards);
    }
    if (changes.summary) observer_.ShowDealSummary(*changes.summary);
}

// --- the online tick --------------------------------------------------------------------------

void GameController::UpdateServerDataOnceTime() {
    if (coreController.flagslocal.stopgame) return;
    PlayersController& players = coreController.playersController;
    const GameMessage& message = coreController.gameState.gameTurn.gameMessage;
    if (!message.text.empty()) {
        observer_.ShowChatMessage(players.GetIndexPlayerArrowByNetIndex(message.fromindex),
                                  message.text);
    }
    FeedServerTime();
    observer_.UpdateWaitingRoom();
    // The server plays for a departed player and ends the game when too few are left.
    if (coreController.gameState.gameTurn.gameturnindex <= 0) return;
    observer_.UpdatePlayers();
}

void GameController::FeedServerTime() {
    const GameState& state = coreController.gameState;
    const int limit = state.gameSettings.CountTimer();
    if (limit == 0) {
        observer_.SetTimerText("0");
        return;
    }
    if (state.gameTurn.gameturnindex < 3) return;
    // The seconds come from the server: worked out wide, so no value of them overflows.
    const long long left = static_cast<long long>(limit) - state.gameTurn.timestreamsecond;
    TimerControllerLocalData(static_cast<int>(std::clamp<long long>(
        left, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
}

bool GameController::RunStageStep() {
    const StageStep step = rules_.RunStage();
    if (!step.ran) return false;  // turnplayers opens a turn; an unknown stage does nothing
    if (step.stage == GameTurnEvent::firstturn) dealCombos_.clear();
    for (const DealSummary::Combo& redeal : step.redeals) {
        observer_.ComboRedealt(redeal.seat, redeal.combo);
    }
    if (step.seatsBefore) {
        // Display only: the summary is told and the game goes on without waiting for it.
        if (const auto summary =
                DealSummary::Of(*step.seatsBefore, coreController.gameState, dealCombos_)) {
            dealCombos_.clear();
            observer_.ShowDealSummary(*summary);
        }
    }
    if (step.combo) {
        dealCombos_.push_back(*step.combo);
        observer_.ComboPlayed(step.combo->seat, step.combo->combo, step.comboCards);
        // The combination was the holder's move.
        ActionSetTurn(true);
        return true;
    }
    if (step.wait == StageWait::TrickShown) {
        // The next redraw gathers the trick: until then the table still shows it whole.
        delayServerSendTurn(pace().trickshown);
    } else {
        delayServerSendTurn();
    }
    return true;
}

void GameController::delayServerSendTurn() {
    delayServerSendTurn(pace().speednext);
}

void GameController::delayServerSendTurn(float seconds) {
    pendingSend_.Cancel();
    pendingSend_ = scheduler_.After(seconds, [this] { server_.ServerSendTurn(); });
}

void GameController::HoldFirstMoveForNotice() {
    // The start notice is shown in games against robots only.
    const bool notice = coreController.gameState.gameSettings.indexgametype == GameType::Single;
    firstMoveAt_ = notice ? scheduler_.Now() + pace().startnotice : 0;
}

// --- opening a turn ---------------------------------------------------------------------------

void GameController::SetOpenPlayer() {
    const double untilNotice = firstMoveAt_ - scheduler_.Now();
    if (untilNotice > 0) {
        pendingOpen_.Cancel();
        pendingOpen_ = scheduler_.After(untilNotice, [this] {
            firstMoveAt_ = 0;
            if (!coreController.flagslocal.stopgame) SetOpenPlayer();
        });
        return;
    }
    const int seat = coreController.gameState.gameTurn.playerturnindex;
    const Player* player = coreController.gameState.players.At(seat);
    if (player == nullptr) return;
    switch (player->dataplayer.playertype) {
        case PlayerType::Online:
            timer_.ResetTimer();
            if (!IsLocalSeat(seat)) break;
            if (!localSeatRobot_) {
                PassIfNeededAndOpenInput(seat);
            } else if (!coreController.logic.isStoped()) {
                StartRobotMove(seat);
            }
            break;
        case PlayerType::Human:
            PassIfNeededAndOpenInput(seat);
            break;
        case PlayerType::CPU:
            if (coreController.logic.isStoped()) return;
            observer_.PimmoSay(seat);
            StartTimerForMove();
            StartRobotMove(seat);
            break;
        default:
            break;
    }
    observer_.MarkerPlayerCards(seat, coreController.logic.GetThrowCardsByTurnType(*player));
    observer_.ShowTurnPlayer(seat);
}

void GameController::ForcePassIfNothingToPlay(int seat) {
    rules_.ForcePassIfNothingToPlay(seat);
}

void GameController::PassIfNeededAndOpenInput(int seat) {
    const Player* player = coreController.gameState.players.At(seat);
    const float wait = pace().forcedpass;
    const bool forced =
        player != nullptr && coreController.logic.GetThrowCardsByTurnType(*player).empty();
    if (!forced || wait <= 0) {
        ForcePassIfNothingToPlay(seat);
        if (player != nullptr && player->dataplayer.playertype == PlayerType::Human) {
            StartTimerForMove();
        }
        OpenInput(seat);
        return;
    }
    // The clock runs from the turn's opening, as for any move; the pass comes a moment later.
    if (player->dataplayer.playertype == PlayerType::Human) StartTimerForMove();
    pendingOpen_.Cancel();
    pendingOpen_ = scheduler_.After(wait, [this, seat] {
        if (coreController.flagslocal.stopgame) return;
        ForcePassIfNothingToPlay(seat);
        OpenInput(seat);
    });
}

void GameController::OpenInput(int seat) {
    observer_.SetTapActive(true);
    observer_.NextPlayer();
    observer_.OpenButtonPlayer(seat);
    observer_.UpdatePlayers();
    observer_.ToShortNameAnyBody();
}

void GameController::StartTimerForMove() {
    timer_.SetSecondsTimer(coreController.gameState.gameSettings.CountTimer());
    timer_.StarTimer();
}

void GameController::StartRobotMove(int seat) {
    pendingRobot_.Cancel();
    pendingRobot_ = scheduler_.After(pace().speedrobotturn, [this, seat] {
        Logic& logic = coreController.logic;
        const Player* player = coreController.gameState.players.At(seat);
        if (player == nullptr || logic.isStoped()) return;
        logic.RunLogicTurn(*player, Logic::ActionType::TurnAI, [this](const std::vector<Card>&) {
            if (!coreController.logic.isStoped()) ActionSetTurn(false);
        });
    });
}

// --- ending a move ----------------------------------------------------------------------------

void GameController::ActionSetTurn(bool delay) {
    observer_.HideInGame();
    observer_.SetTapActive(false);
    observer_.PrepareAction();
    timer_.StopTimer();
    FinishMove(rules_.EndMove(), delay);
}

void GameController::FinishMove(const MoveEnd& end, bool delay) {
    // Told at the commit, not at the next step: the table shows the move as made at once.
    observer_.TurnPassed(end.circleOver ? -1 : end.nextSeat);
    if (delay) {
        delayServerSendTurn();
    } else {
        server_.ServerSendTurn();
    }
}

void GameController::ActionDropAnyCard() {
    const Player* player = coreController.playersController.GetCurrentlyTurnPlayer();
    if (player != nullptr) coreController.cardsController.DropAnyCards(*player);
    ActionSetTurn(false);
}

// --- the timer's reports ----------------------------------------------------------------------

void GameController::HoldMoveClock(bool held) {
    menuHold_ = held;
    ApplyClockHold();
}

void GameController::HoldForHandOver(bool held) {
    handOverHold_ = held;
    ApplyClockHold();
}

void GameController::ApplyClockHold() {
    // Released whatever the mode, so no hold is ever left behind.
    timer_.Hold((menuHold_ || handOverHold_) && !IsOnline());
}

void GameController::TimerControllerLocalData(int seconds) {
    if (!timer_.dataTimer.isTimer) return;
    const TimerController::DataTimer data = timer_.SetFlagsAtTimer(seconds);
    const int seat = coreController.gameState.gameTurn.playerturnindex;
    if (data.flagEndDelayTimer) {
        timer_.StopTimer();
        // Online the server makes the move of a player whose time is up and sends it back.
        if (!IsOnline()) ActionDropAnyCard();
        return;  // the move is over; whatever the next move's timer reports is its own
    }
    observer_.SetFillingTurn(seat, timer_.GetRelativeTime());
    observer_.ShowSecondsLeft(seat, data.timestream);
    if (data.flagEndTenSecond) {
        observer_.PlayTimerDown();
    } else if (data.flagEndTimer) {
        observer_.PlayTimerEnd();
        observer_.SetTextFast("index12", NoticeColour::White);
        observer_.SetTapActive(false);
        observer_.PrepareAction();
        observer_.HideInGame();
        // The question panel is left alone: a question the person asked for (leaving, say)
        // stays until answered, and the automatic move may be made under it.
    }
    if (data.timestream == 10) observer_.PlayTimerEnd();
}

// --- the end of the game and leaving it -------------------------------------------------------

void GameController::SetCalculateEndGame() {
    observer_.PlayEndGame();
    observer_.SetTextFast("index23", NoticeColour::Cyan);
    observer_.FastClear();
    ScoreController& score = coreController.scoreController;
    const bool online = IsOnline();
    observer_.ShowEndControls(!online);
    score.CalculateScores();
    // Online the result player is the local one, and its score goes to the server.
    const int resultSeat = online ? coreController.localplayer.dataplayer.playerindex : 0;
    PlayersController& players = coreController.playersController;
    if (online) {
        // No move is made in a game that is over; a step already made still goes to the server,
        // carrying the end with it.
        pendingRobot_.Cancel();
        pendingOpen_.Cancel();
        if (const Player* result = players.GetPlayerByListIndex(resultSeat)) {
            score.CurrentScoreToLocalplayer(*result);
        }
        server_.ServerSendScore();
    } else {
        score.UpdateLocalListBestPlayers(coreController.gameState.players.playerslist);
        coreController.saveController.GameStateErase();
    }
    observer_.ShowResult(score.PreResultatPlayerScore());
    observer_.UpdatePlayers();
    if (const Player* result = players.GetPlayerByListIndex(resultSeat)) {
        observer_.ShowResultText(result->datagamescore.resultat);
    }
    observer_.ShowEndMenu();
    // Online the game is over on every client at once; a state still on its way changes nothing.
    if (online) coreController.flagslocal.stopgame = true;
}

void GameController::ActionEndGame() {
    observer_.AskLeaveGame([this] { LeaveGame(); });
}

void GameController::LeaveGame() {
    pendingSend_.Cancel();
    pendingRobot_.Cancel();
    pendingOpen_.Cancel();
    coreController.flagslocal.stopgame = true;
    coreController.log().Write("stop");
    observer_.SetActiveMainMenuPanel(true);
    coreController.logic.StopLogic();
    timer_.StopTimer();
    server_.ServerSendLeave();  // online the game is closed on the server
    observer_.DestroyAllPop();
}

}  // namespace torva
