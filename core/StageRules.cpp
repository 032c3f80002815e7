// The stage steps and the end of a move.
#include "core/StageRules.h"

#include <string>

#include "core/CoreController.h"
#include "engine/Log.h"

namespace torva {

namespace {

// A damaged settings record can make every deal hold a combination; past this many deals the
// game goes on with the last one rather than hang.
constexpr int kRedealLimit = 10000;
// Only the first few redeals are told: such a record would otherwise flood the notices.
constexpr int kToldRedeals = 5;

// Looks only at the first line of the field. The emptiness test must come first, since front() on
// an empty list is undefined.
bool HoldsCards(const CardsOnField& field) {
    return !field.fieldlist.empty() && !field.fieldlist.front().cardslist.empty();
}

}  // namespace

// These stages run without a player's decision. Any other, such as turnplayers, makes RunStage
// return with nothing done until a move is made.
bool StageRules::IsAutomatic(GameTurnEvent stage) {
    switch (stage) {
        case GameTurnEvent::firstturn:
        case GameTurnEvent::preparecards:
        case GameTurnEvent::preturn:
        case GameTurnEvent::endcircle:
        case GameTurnEvent::trick:
        case GameTurnEvent::dealcards:
            return true;
        default:
            return false;
    }
}

void StageRules::SetStage(GameTurnEvent stage) {
    core_.gameState.gameTurn.gameturnevent = stage;
}

// Runs one stage per call, and each handler sets the stage for the next. A new deal goes
// firstturn, preparecards, turnplayers; a finished circle goes endcircle, trick, dealcards,
// preturn, turnplayers. Scoring in the trick stage can turn the path back to firstturn.
StageStep StageRules::RunStage() {
    StageStep step;
    // Noted before the handler runs, because the handler changes the current stage.
    step.stage = core_.gameState.gameTurn.gameturnevent;
    if (!IsAutomatic(step.stage)) return step;
    step.ran = true;
    switch (step.stage) {
        case GameTurnEvent::firstturn:
            FirstTurn(step);
            break;
        case GameTurnEvent::preparecards:
            PrepareCards(step);
            break;
        case GameTurnEvent::preturn:
            PreTurn(step);
            break;
        case GameTurnEvent::endcircle:
            EndCircle(step);
            break;
        case GameTurnEvent::trick:
            Trick(step);
            break;
        // Only dealcards can arrive here, since IsAutomatic has already turned away the stages not
        // named above.
        default:
            DealCards(step);
            break;
    }
    return step;
}

void StageRules::PrepareFirstDeck() {
    core_.cardsController.PrepareDeck();
    core_.cardsController.PrepareCardsPlayers();
}

void StageRules::FirstTurn(StageStep&) {
    core_.log().Write("0 подготовка колоды карт");
    SetStage(GameTurnEvent::preparecards);
    PrepareFirstDeck();
}

// Deals and sets the trump, then starts over with a fresh deck as long as some player holds a
// combination. The loop ends at the first deal without one, or at the redeal limit.
void StageRules::DealWithoutCombination(StageStep& step) {
    CardsController& cards = core_.cardsController;
    cards.GiveCardsToAll();
    cards.SetTrump();
    for (int redeal = 0; redeal < kRedealLimit; ++redeal) {
        const auto combo = core_.logic.PlayerWithCombo();
        if (!combo) break;
        core_.log().Write("комбинация при раздаче... пересдача");
        const Player* holder = combo->player;
        const auto& seats = core_.gameState.players.playerslist;
        if (redeal < kToldRedeals && holder != nullptr) {
            // Subtracting the start of the player list from the holder's pointer gives the seat: a
            // holder two places in is seat 2.
            step.redeals.push_back({static_cast<int>(holder - seats.data()), combo->comboname});
        }
        PrepareFirstDeck();
        cards.GiveCardsToAll();
        cards.SetTrump();
    }
}

// Makes the opening deal, picks who starts and stops at turnplayers, which is not automatic, so
// the game then waits for a move.
void StageRules::PrepareCards(StageStep& step) {
    core_.log().Write("1 подготовка первого хода");
    DealWithoutCombination(step);
    PlayersController& players = core_.playersController;
    players.FirstTurn();
    players.SetTurntypePlayers();
    players.DropStatusPlayers();
    SetStage(GameTurnEvent::turnplayers);
    core_.gameState.gameTurn.gameHistory.anyeventcards = GameHistoryEnyEvent::prepare;
}

void StageRules::PreTurn(StageStep& step) {
    core_.log().Write("2 перед ходом ");
    // Set before the search for a combination, so the early return below also leaves the game
    // waiting for a move.
    SetStage(GameTurnEvent::turnplayers);
    GameState& state = core_.gameState;
    const auto combo = core_.logic.PlayerWithCombo();
    if (!combo || combo->player == nullptr) {
        core_.log().Write("комбо ");
        return;
    }
    const int seat = static_cast<int>(combo->player - state.players.playerslist.data());
    core_.log().Write("комбо " + std::to_string(ToInt(combo->comboname)) + " " +
                      std::to_string(seat));
    GameTurn& turn = state.gameTurn;
    // The holder of a combination takes over the turn and is also recorded as the one holding the
    // trick.
    turn.playerturnindex = turn.playertrickindex = turn.gameHistory.playerindex = seat;
    turn.gameHistory.anyevent = combo->comboname;
    PlayersController& players = core_.playersController;
    players.SetTurntypePlayers();
    // The combination is played for its holder at once, without waiting for a choice of cards.
    core_.cardsController.SetThrowCardsByTurnType(*combo->player, combo->combocardslist);
    players.DropStatusPlayers();
    combo->player->datagamescore.messageevent = combo->comboname;
    ++combo->player->datagamescore.combocount;
    step.combo = DealSummary::Combo{seat, combo->comboname};
    step.comboCards = combo->combocardslist;
}

void StageRules::EndCircle(StageStep& step) {
    core_.log().Write("4 круг закончен ");
    SetStage(GameTurnEvent::trick);
    // The field cards must reach the trick pile before the scoring call, which sums that pile.
    core_.cardsController.SetCardsToPlayerTrickFromFieldList();
    core_.scoreController.CalculateScorePlayerTrick();
    // The trick lies whole on the table until the next step gathers it.
    step.wait = StageWait::TrickShown;
}

void StageRules::Trick(StageStep& step) {
    core_.log().Write("5 взятка ");
    // Set before the scoring check, which moves the stage to firstturn when a deal ends. In the
    // reverse order this line would overwrite that and the old deal would go on.
    SetStage(GameTurnEvent::dealcards);
    // A copy from before the scoring, which may clear the subscores and add to the scores.
    step.seatsBefore = core_.gameState.players.playerslist;
    core_.scoreController.CheckConditionScorePlayers();
    core_.playersController.SetTurnPlayerByTrick();
    core_.playersController.DropEventPlayers();
}

void StageRules::DealCards(StageStep&) {
    core_.log().Write("6 дораздача карт ");
    SetStage(GameTurnEvent::preturn);
    core_.cardsController.GiveCardsToAll();
    core_.cardsController.CheckTrump();
    core_.playersController.SetTurntypePlayers();
    core_.playersController.DropStatusPlayers();
}

// Closes the current player's move, records who now holds the trick, and passes the turn on. It
// then either ends the circle or opens a line for the next player.
MoveEnd StageRules::EndMove() {
    GameState& state = core_.gameState;
    GameTurn& turn = state.gameTurn;
    CardsOnField& field = state.cardsonfield;
    // Kept aside because playerturnindex is read again below, after the turn has moved on, as the
    // next seat.
    const int mover = turn.playerturnindex;
    TurnPlayers* entry = turn.Turn(mover);
    if (entry != nullptr) entry->isturn = false;
    if (HoldsCards(field)) {
        // A pass only marks the cover line as dropped. The throw line and the trick holder stay as
        // they were, so the cards still to be beaten do not change.
        if (entry != nullptr && entry->turnevent == PlayerTurnEvent::Pass) {
            if (Cards* cover = field.Line(field.coverline)) cover->MarkDrop();
        } else {
            // The newest line becomes the one to beat, and its player holds the trick for now:
            // with three lines on the field, throwline is 2.
            field.throwline = static_cast<int>(field.fieldlist.size()) - 1;
            turn.playertrickindex = mover;
        }
    }
    PlayersController& players = core_.playersController;
    players.MoveToNextPlayer();
    MoveEnd end;
    end.circleOver = players.CheckMovePlayersIsEndTurn();
    // The early return adds no line and leaves nextSeat unset, as the trick is gathered before
    // anyone moves again.
    if (end.circleOver) {
        core_.log().Write("конец круга ходов игроков");
        SetStage(GameTurnEvent::endcircle);
        return end;
    }
    SetStage(GameTurnEvent::turnplayers);
    if (HoldsCards(field)) {
        // The next player's cards get a line of their own, and coverline is its index, the last in
        // the list.
        field.AddFieldlistLine();
        field.coverline = static_cast<int>(field.fieldlist.size()) - 1;
    }
    end.nextSeat = turn.playerturnindex;
    return end;
}

// Turns the seat's move into a pass when the logic finds no cards it can throw. Otherwise the
// entry is left alone, as it is for an unknown seat.
void StageRules::ForcePassIfNothingToPlay(int seat) {
    const Player* player = core_.gameState.players.At(seat);
    TurnPlayers* entry = core_.gameState.gameTurn.Turn(seat);
    if (player == nullptr || entry == nullptr) return;
    if (core_.logic.GetThrowCardsByTurnType(*player).empty()) {
        entry->turnevent = PlayerTurnEvent::Pass;
    }
}

// Lets the logic choose and play for the current player, then closes the move like any other.
// Without a current player nothing is run or ended, and the result is empty.
std::optional<MoveEnd> StageRules::RobotMove() {
    const Player* player = core_.playersController.GetCurrentlyTurnPlayer();
    if (player == nullptr) return std::nullopt;
    Logic& logic = core_.logic;
    // The logic may be stopped when this is called. It is activated for this one move and stopped
    // again afterwards, so the caller finds it as it was.
    const bool stopped = logic.isStoped();
    logic.ActiveLogic();
    logic.RunLogicTurn(*player, Logic::ActionType::TurnAI, nullptr);
    if (stopped) logic.StopLogic();
    return EndMove();
}

// Plays cards for the current player without running the turn logic, then ends the move in the
// usual way.
MoveEnd StageRules::DropAnyCards() {
    const Player* player = core_.playersController.GetCurrentlyTurnPlayer();
    if (player != nullptr) core_.cardsController.DropAnyCards(*player);
    return EndMove();
}

}  // namespace torva
