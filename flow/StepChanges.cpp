// Working out what a received state changed.
#include "flow/StepChanges.h"

namespace torva {

namespace {

bool NothingPlayed(const GameState& state) {
    const CardsOnField& field = state.cardsonfield;
    for (const Cards& line : field.fieldlist) {
        if (!line.cardslist.empty()) return false;
    }
    for (const Cards& pile : field.cardstricklist) {
        if (!pile.cardslist.empty()) return false;
    }
    return true;
}

bool BetweenDeals(GameTurnEvent stage) {
    return stage == GameTurnEvent::firstturn || stage == GameTurnEvent::preparecards;
}

bool IsCombination(GameHistoryEnyEvent event) {
    return event >= GameHistoryEnyEvent::torva && event <= GameHistoryEnyEvent::fourforehead &&
           event != GameHistoryEnyEvent::noscore;
}

bool IsDealEnd(GameHistoryEnyEvent event) {
    return event == GameHistoryEnyEvent::point31 || event == GameHistoryEnyEvent::noscore;
}

}  // namespace

void StepChanges::Forget() {
    last_.reset();
    dealCombos_.clear();
}

void StepChanges::FindCombos(const GameState& now, Changes& changes) const {
    const auto& seats = now.players.playerslist;
    if (!last_ || last_->seats.size() != seats.size()) return;
    for (size_t seat = 0; seat < seats.size(); ++seat) {
        const DataGameScore& score = seats[seat].datagamescore;
        // A seat's count of combinations only grows; its last one is the one it laid.
        if (score.combocount > last_->seats[seat].datagamescore.combocount) {
            changes.combos.push_back({static_cast<int>(seat), score.messageevent});
        }
    }
    if (changes.combos.empty()) return;
    const CardsOnField& field = now.cardsonfield;
    const Cards* lead = ElementAt(field.fieldlist, field.throwline);
    if (lead != nullptr && now.gameTurn.playertrickindex == changes.combos.back().seat) {
        changes.comboCards = lead->cardslist;
    }
}

std::optional<DealSummary> StepChanges::DealEnded(const GameState& now) {
    const GameTurn& turn = now.gameTurn;
    const bool midDeal = last_ && !BetweenDeals(last_->stage) && last_->finishgame == 0;
    const bool over = turn.gameFinishStatus.finishgame >= 1 || BetweenDeals(turn.gameturnevent) ||
                      NothingPlayed(now);
    if (!midDeal || !over) return std::nullopt;
    // The summary reads the end from the stage; the state may already be of the next deal.
    GameState ended = now;
    if (turn.gameFinishStatus.finishgame < 1)
        ended.gameTurn.gameturnevent = GameTurnEvent::firstturn;
    auto summary = DealSummary::Of(last_->seats, ended, dealCombos_);
    dealCombos_.clear();
    return summary;
}

StepChanges::Changes StepChanges::Take(GameState& now) {
    const GameTurn& turn = now.gameTurn;
    if (last_ && (last_->game != turn.netindex || last_->step >= turn.gameturnindex)) Forget();
    Changes changes;
    FindCombos(now, changes);
    // A combination seen with the end of a deal was laid at the start of the next one.
    changes.summary = DealEnded(now);
    dealCombos_.insert(dealCombos_.end(), changes.combos.begin(), changes.combos.end());
    GameHistory& history = now.gameTurn.gameHistory;
    if (history.anyeventcards == GameHistoryEnyEvent::prepare && !NothingPlayed(now)) {
        history.anyeventcards = GameHistoryEnyEvent::none;  // the deal was gathered and spread
    }
    if ((IsCombination(history.anyevent) && changes.combos.empty()) ||
        (IsDealEnd(history.anyevent) && !changes.summary)) {
        history.anyevent = GameHistoryEnyEvent::none;
    }
    last_ = Shown{turn.netindex, turn.gameturnindex, now.players.playerslist, turn.gameturnevent,
                  turn.gameFinishStatus.finishgame};
    return changes;
}

}  // namespace torva
