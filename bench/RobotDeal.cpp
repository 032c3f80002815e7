// A headless driver of Torva deals between robot seats.
#include "bench/RobotDeal.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/NewGame.h"

namespace torva::bench {

namespace {

// Plays Torva deals by calling the core's controllers directly, stage by stage. StartDeal deals
// the cards, then each Step either moves the current seat or closes a full trick, as trickOver_
// says. dealOver_ stops the stepping, and failed_ tells a stuck deal from one that ended by the
// rules. SetUpMidDeal uses the same driver to leave a core in the middle of a deal with standings
// filled in.
constexpr int kSeats = 3;
constexpr int kMidDealAttempts = 100;

void AppendIndexes(const Cards& cards, std::vector<int>& indexes) {
    for (const Card& card : cards.cardslist) indexes.push_back(card.cardindex);
}

}  // namespace

void RobotDeal::PrepareGame() {
    static constexpr const char* kNames[kSeats] = {"Anfisa", "Bogdan", "Vlas"};
    GameSetup setup;
    setup.variant = GameName::Torva;
    for (const char* name : kNames) setup.seats.push_back({PlayerType::CPU, name});
    NewGame(core_).Start(setup);
    // The flow has committed its first steps by the time the first deal is dealt.
    State().gameTurn.gameturnindex = 2;
    // Step does nothing until StartDeal clears this.
    dealOver_ = true;
}

bool RobotDeal::PlayDeal() {
    // A game still going is kept, so the next deal is played within it.
    if (State().players.Count() == 0 || State().gameTurn.gameFinishStatus.finishgame >= 1) {
        PrepareGame();
    }
    if (!StartDeal()) return false;
    while (Step()) {
    }
    return !failed_;
}

bool RobotDeal::PlayToMidDeal(int tricks) {
    PrepareGame();
    // A deal may end without ever matching the wanted position, so another is dealt; a stuck deal
    // gives up at once.
    for (int attempt = 0; attempt < kMidDealAttempts; ++attempt) {
        if (State().gameTurn.gameFinishStatus.finishgame >= 1) PrepareGame();
        if (!StartDeal()) return false;
        while (Step()) {
            // Two filled lines with the trick still open stop the play between moves, with cards
            // on the table.
            if (tricks_ >= tricks && !trickOver_ && LinesWithCards() == 2) return true;
        }
        if (failed_) return false;
    }
    return false;
}

bool RobotDeal::StartDeal() {
    CardsController& cards = core_.cardsController;
    PlayersController& players = core_.playersController;
    GameTurn& turn = State().gameTurn;
    trickOver_ = false;
    dealOver_ = false;
    failed_ = false;
    tricks_ = 0;

    // Stage firstturn, then preparecards.
    turn.gameturnevent = GameTurnEvent::preparecards;
    int deals = 0;
    // A combo found straight after dealing means dealing again, so play opens with none held. The
    // limit keeps this from looping without end.
    do {
        if (++deals > kRedealLimit) {
            failed_ = dealOver_ = true;
            return false;
        }
        cards.PrepareDeck();
        cards.PrepareCardsPlayers();
        cards.GiveCardsToAll();
        cards.SetTrump();
    } while (core_.logic.PlayerWithCombo());
    players.FirstTurn();
    players.SetTurntypePlayers();
    players.DropStatusPlayers();
    turn.gameturnevent = GameTurnEvent::turnplayers;
    turn.gameHistory.anyeventcards = GameHistoryEnyEvent::prepare;
    return true;
}

// False comes both from the step that ends the deal and from calls after it; callers read failed_
// to learn how it ended.
bool RobotDeal::Step() {
    if (dealOver_) return false;
    ++State().gameTurn.gameturnindex;  // the authority counts every committed step
    if (trickOver_) {
        CloseTrick();
    } else {
        MoveCurrent();
    }
    return !dealOver_;
}

void RobotDeal::MoveCurrent() {
    const Player* mover = core_.playersController.GetCurrentlyTurnPlayer();
    if (mover == nullptr) {
        failed_ = dealOver_ = true;
        return;
    }
    bool moved = false;
    // The callback has to run before RunLogicTurn returns: moved is a local captured by reference
    // and is read right after the call.
    core_.logic.RunLogicTurn(*mover, Logic::ActionType::TurnAI,
                             [&](const std::vector<Card>&) { moved = true; });
    if (!moved) {
        failed_ = dealOver_ = true;  // the robot logic is stopped: nobody would end the move
        return;
    }
    EndMove();
}

// Finishes the move of the seat at playerturnindex, whether the robot logic or LeadCombo laid its
// cards.
void RobotDeal::EndMove() {
    GameTurn& turn = State().gameTurn;
    CardsOnField& field = State().cardsonfield;
    TurnPlayers* entry = turn.Turn(turn.playerturnindex);
    if (entry == nullptr) {
        failed_ = dealOver_ = true;
        return;
    }
    entry->isturn = false;
    const bool laid = !field.fieldlist.empty() && !field.fieldlist.front().cardslist.empty();
    if (laid) {
        if (entry->turnevent == PlayerTurnEvent::Pass) {
            if (Cards* line = field.Line(field.coverline)) line->MarkDrop();
        } else {
            // The mover led or covered: its line is the one the next players must beat.
            field.throwline = static_cast<int>(field.fieldlist.size()) - 1;
            turn.playertrickindex = turn.playerturnindex;
        }
    }
    // Comes after the writes above, which need playerturnindex to name the seat that has just
    // moved.
    core_.playersController.MoveToNextPlayer();
    if (core_.playersController.CheckMovePlayersIsEndTurn()) {
        turn.gameturnevent = GameTurnEvent::endcircle;
        trickOver_ = true;
        return;
    }
    turn.gameturnevent = GameTurnEvent::turnplayers;
    if (laid) {
        field.AddFieldlistLine();
        field.coverline = static_cast<int>(field.fieldlist.size()) - 1;
    }
}

void RobotDeal::CloseTrick() {
    CardsController& cards = core_.cardsController;
    PlayersController& players = core_.playersController;
    GameTurn& turn = State().gameTurn;

    // Stage endcircle: the holder takes the trick.
    turn.gameturnevent = GameTurnEvent::trick;
    cards.SetCardsToPlayerTrickFromFieldList();
    core_.scoreController.CalculateScorePlayerTrick();
    ++tricks_;

    // Stage trick: the scoring rule may end the deal by setting firstturn.
    turn.gameturnevent = GameTurnEvent::dealcards;
    core_.scoreController.CheckConditionScorePlayers();
    players.SetTurnPlayerByTrick();
    players.DropEventPlayers();
    // The firstturn signal survives only because dealcards was written before the scoring call,
    // not after it.
    if (turn.gameturnevent == GameTurnEvent::firstturn || cards.CheckEndCardsOnField()) {
        dealOver_ = true;
        return;
    }
    // Tested after the regular ending, so a deal that ends on the limit's own trick does not count
    // as failed.
    if (tricks_ >= kTrickLimit) {
        failed_ = dealOver_ = true;
        return;
    }

    // Stage dealcards, then preturn.
    turn.gameturnevent = GameTurnEvent::preturn;
    cards.GiveCardsToAll();
    cards.CheckTrump();
    players.SetTurntypePlayers();
    players.DropStatusPlayers();
    turn.gameturnevent = GameTurnEvent::turnplayers;
    // Cleared before LeadCombo, whose EndMove may set it again. A combo is led within this same
    // step, so gameturnindex grows by one for both.
    trickOver_ = false;
    if (const auto combo = core_.logic.PlayerWithCombo()) LeadCombo(*combo);
}

// The combo's holder leads in place of the seat chosen by the trick. The indexes are changed first
// and the turn types set again, since CloseTrick had set them for the other seat.
void RobotDeal::LeadCombo(const ComboPlayerCards& combo) {
    GameTurn& turn = State().gameTurn;
    Player& holder = *combo.player;
    const int seat = holder.dataplayer.playerindex;
    turn.playerturnindex = seat;
    turn.playertrickindex = seat;
    turn.gameHistory.playerindex = seat;
    turn.gameHistory.anyevent = combo.comboname;
    core_.playersController.SetTurntypePlayers();
    core_.cardsController.SetThrowCardsByTurnType(holder, combo.combocardslist);
    core_.playersController.DropStatusPlayers();
    holder.datagamescore.messageevent = combo.comboname;
    ++holder.datagamescore.combocount;
    EndMove();
}

int RobotDeal::LinesWithCards() const {
    const auto& lines = core_.gameState.cardsonfield.fieldlist;
    // The empty line EndMove adds for the next seat is left out.
    return static_cast<int>(std::count_if(
        lines.begin(), lines.end(), [](const Cards& line) { return !line.cardslist.empty(); }));
}

// Gathers the deck, beaten cards, hands, tricks and field lines; comparing sorted lists catches a
// doubled card as well as a lost one. The trump list is not gathered, but its first card must be
// among the 36.
bool RobotDeal::CardsConserved() const {
    const CardsOnField& field = core_.gameState.cardsonfield;
    std::vector<int> indexes;
    AppendIndexes(field.deck, indexes);
    AppendIndexes(field.beatoff, indexes);
    for (const auto* lists : {&field.cardshandlist, &field.cardstricklist, &field.fieldlist}) {
        for (const Cards& list : *lists) AppendIndexes(list, indexes);
    }
    std::vector<int> expected;
    for (int suit = 0; suit < 4; ++suit) {
        // Suit 0 gives 4 to 12, suit 1 starts at 17 and suit 3 ends at 39 + 12 = 51. The values
        // are made in rising order, so only the gathered list needs sorting.
        for (int face = 6; face <= 14; ++face) expected.push_back(13 * suit + (face - 2));
    }
    std::sort(indexes.begin(), indexes.end());
    if (indexes != expected || field.trumplist.cardslist.empty()) return false;
    const int trump = field.trumplist.cardslist.front().cardindex;
    return std::binary_search(indexes.begin(), indexes.end(), trump);
}

bool SetUpMidDeal(CoreController& core) {
    RobotDeal deal(core);
    // On failure no standing has been added.
    if (!deal.PlayToMidDeal(2)) return false;
    int seat = 0;
    for (Player& player : core.gameState.players.playerslist) {
        Data standing;
        standing.field = ToInt(GameName::Torva);
        // The figures differ by seat: seat 2 gets exp 210, 6 wins, 5 losses, elo 1092.5 and rating
        // 9.75.
        standing.exp = 140 + 35 * seat;
        standing.win = 4 + seat;
        standing.lose = 7 - seat;
        standing.elo = 1012.5f + 40.0f * static_cast<float>(seat);
        standing.rating = 3.25f * static_cast<float>(seat + 1);
        standing.date = "2026/12/20 18:4" + std::to_string(seat) + ":00";
        player.datatopscore.datalist.push_back(standing);
        ++seat;
    }
    return true;
}

}  // namespace torva::bench
