// The step request.
#include "server/services/GameSteps.h"

#include "core/NetRecords.h"
#include "core/StateValidator.h"
#include "server/services/ReplyCodes.h"
#include "server/services/SeatChanges.h"
#include "server/services/ServerClock.h"
#include "server/services/ServerContext.h"
#include "server/services/UntrustedJson.h"
#include "server/storage/Database.h"
#include "server/storage/GameRows.h"

namespace torva::server {

namespace {

std::size_t CardsOf(const std::vector<Cards>& piles) {
    std::size_t count = 0;
    for (const Cards& pile : piles) count += pile.cardslist.size();
    return count;
}

std::size_t CardsAnywhere(const CardsOnField& field) {
    return field.deck.cardslist.size() + field.beatoff.cardslist.size() +
           field.trumplist.cardslist.size() + CardsOf(field.fieldlist) +
           CardsOf(field.cardshandlist) + CardsOf(field.cardstricklist);
}

}  // namespace

bool GameSteps::KeepsShape(const GameState& stored, const GameState& sent) {
    const GameSettings& was = stored.gameSettings;
    const GameSettings& now = sent.gameSettings;
    if (sent.players.Count() != stored.players.Count() || now.indexgamename != was.indexgamename ||
        now.indexmaxplayers != was.indexmaxplayers) {
        return false;
    }
    // Before the first deal no card lies anywhere; from then on every card must be in play once.
    return CardsAnywhere(sent.cardsonfield) == 0 || StateValidator::IsPlayable(sent);
}

GameState GameSteps::Accepted(const GameState& stored, GameState sent, long long nextStep) {
    std::vector<Player>& seats = sent.players.playerslist;
    for (std::size_t seat = 0; seat < seats.size() && seat < stored.players.playerslist.size();
         ++seat) {
        seats[seat] = SeatChanges::WithGameFields(stored.players.playerslist[seat], seats[seat]);
    }
    sent.gameTurn.gameturnindex = static_cast<int>(nextStep);
    return sent;
}

std::optional<std::pair<long long, long long>> GameSteps::ActiveSeat(long long netindex) const {
    const auto seat = GameRows::RunningSeat(ctx_.db, netindex);
    if (!seat || seat->left) return std::nullopt;
    return std::make_pair(seat->gameId, seat->seat);
}

bool GameSteps::Store(DbSession& db, long long gameId, long long seat, long long netindex,
                      const GameState& sent) const {
    const auto row = GameRows::LockAtStep(db, gameId, sent.gameTurn.gameturnindex);
    if (!row) return false;
    // The seat may have been left between the first look and the lock.
    const SqlResult still = db.Exec(
        "SELECT 1 FROM seats WHERE game_id = $1 AND seat = $2 AND netindex = $3 "
        "AND left_game = $4",
        {gameId, seat, netindex, left_game::kNotLeft});
    const auto stored = row->state.Read();
    if (!still.ok || still.Empty() || !stored || !KeepsShape(*stored, sent)) return false;
    const GameState next = Accepted(*stored, sent, row->step + 1);
    const bool finished = next.gameTurn.gameFinishStatus.finishgame != 0;
    return GameRows::Store(db, gameId, next,
                           finished ? game_status::kFinished : game_status::kRunning,
                           ctx_.clock.Now());
}

HttpReply GameSteps::Step(const Request& request) const {
    const auto login = ReadUntrusted<NetDataLogin>(request.form.Text("turnnetdatalogin"));
    if (!login) return CodeReply(codes::kNotAllowed);
    const auto player = ctx_.identity.Prove(login->netindex, login->regtoken, login->gametoken);
    if (!player) return CodeReply(codes::kNotAllowed);
    const auto seat = ActiveSeat(*player);
    const auto sent = ReadUntrusted<GameState>(request.form.Text("data"));
    if (!seat || !sent) return CodeReply(codes::kRefused);
    const bool stored = ctx_.db.Transaction(
        [&](DbSession& db) { return Store(db, seat->first, seat->second, *player, *sent); });
    if (!stored) return CodeReply(codes::kRefused);
    DataConnect reply;
    reply.dataconnect = std::to_string(seat->first);
    reply.index = sent->gameTurn.gameturnindex + 1;
    return RecordReply(reply, "step");
}

}  // namespace torva::server
