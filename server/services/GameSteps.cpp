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
#include "server/storage/StateText.h"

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

std::optional<GameSteps::Prepared> GameSteps::Prepare(const RunningSeatRow& seat,
                                                      const GameState& sent) {
    if (seat.step != sent.gameTurn.gameturnindex || !seat.state) return std::nullopt;
    const auto stored = seat.state->Read();
    if (!stored || !KeepsShape(*stored, sent)) return std::nullopt;
    return Prepared{seat.version, Accepted(*stored, sent, seat.step + 1)};
}

int GameSteps::StatusAfter(const GameState& next) {
    return next.gameTurn.gameFinishStatus.finishgame != 0 ? game_status::kFinished
                                                          : game_status::kRunning;
}

bool GameSteps::Store(DbSession& db, long long gameId, long long seat, long long netindex,
                      const GameState& sent, const std::optional<Prepared>& prepared) const {
    const long long now = ctx_.clock.Now();
    if (prepared && GameRows::StoreAtVersion(db, gameId, prepared->version, seat, netindex,
                                             prepared->next, StatusAfter(prepared->next), now)) {
        return true;
    }
    // The game changed since it was read (or the seat was left): lock the row at the step and
    // work the state out again from it. Changes nothing when the step or the seat is gone.
    const auto row = GameRows::LockAtStep(db, gameId, sent.gameTurn.gameturnindex, seat, netindex);
    if (!row) return false;
    const auto stored = row->state.Read();
    if (!stored || !KeepsShape(*stored, sent)) return false;
    const GameState next = Accepted(*stored, sent, row->step + 1);
    return GameRows::Store(db, gameId, next, StatusAfter(next), now);
}

HttpReply GameSteps::Step(const Request& request) const {
    const auto login = ReadUntrusted<NetDataLogin>(request.form.Text("turnnetdatalogin"));
    if (!login) return CodeReply(codes::kNotAllowed);
    const auto player = ctx_.identity.Prove(login->netindex, login->regtoken, login->gametoken);
    if (!player) return CodeReply(codes::kNotAllowed);
    // The seat and its game in one read.
    const auto seat = GameRows::RunningSeat(ctx_.db, *player);
    const auto sent = ReadUntrusted<GameState>(request.form.Text("data"));
    if (!seat || seat->left || !sent) return CodeReply(codes::kRefused);
    // Steps arriving together share one transaction, their bodies run one after another: the
    // game is read and the sent state checked before, so that inside, a step whose game is
    // unchanged costs one statement.
    const auto prepared = Prepare(*seat, *sent);
    const bool stored = ctx_.db.GroupedTransaction([&](DbSession& db) {
        return Store(db, seat->gameId, seat->seat, *player, *sent, prepared);
    });
    if (!stored) return CodeReply(codes::kRefused);
    DataConnect reply;
    reply.dataconnect = std::to_string(seat->gameId);
    reply.index = sent->gameTurn.gameturnindex + 1;
    return RecordReply(reply, "step");
}

}  // namespace torva::server
