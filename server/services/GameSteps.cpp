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

std::optional<std::pair<long long, long long>> GameSteps::ActiveSeat(long long netindex) const {
    const auto seat = GameRows::RunningSeat(ctx_.db, netindex);
    if (!seat || seat->left) return std::nullopt;
    return std::make_pair(seat->gameId, seat->seat);
}

std::optional<GameSteps::Prepared> GameSteps::Prepare(long long gameId,
                                                      const GameState& sent) const {
    const SqlResult found = ctx_.db.Exec(
        "SELECT step, state, state_at_id, state_at_seconds, state_at_message FROM games "
        "WHERE id = $1 AND status = $2",
        {gameId, game_status::kRunning});
    const auto step = found.Int(0, 0);
    if (!found.ok || !step || *step != sent.gameTurn.gameturnindex) return std::nullopt;
    const auto text =
        StateText::FromParts(found.Text(0, 1).value_or(""), found.Int(0, 2).value_or(-1),
                             found.Int(0, 3).value_or(-1), found.Int(0, 4).value_or(-1));
    const auto stored = text ? text->Read() : std::nullopt;
    if (!stored || !KeepsShape(*stored, sent)) return std::nullopt;
    return Prepared{*step, text->text(), Accepted(*stored, sent, *step + 1)};
}

bool GameSteps::Store(DbSession& db, long long gameId, long long seat, long long netindex,
                      const GameState& sent, const std::optional<Prepared>& prepared) const {
    const auto row = GameRows::LockAtStep(db, gameId, sent.gameTurn.gameturnindex);
    if (!row) return false;
    // The seat may have been left between the first look and the lock.
    const SqlResult still = db.Exec(
        "SELECT 1 FROM seats WHERE game_id = $1 AND seat = $2 AND netindex = $3 "
        "AND left_game = $4",
        {gameId, seat, netindex, left_game::kNotLeft});
    if (!still.ok || still.Empty()) return false;
    std::optional<GameState> worked;
    const GameState* next = nullptr;
    if (prepared && prepared->step == row->step && prepared->storedText == row->state.text()) {
        next = &prepared->next;
    } else {
        // The game changed since it was read: work the state out again from the locked row.
        const auto stored = row->state.Read();
        if (!stored || !KeepsShape(*stored, sent)) return false;
        worked = Accepted(*stored, sent, row->step + 1);
        next = &*worked;
    }
    const bool finished = next->gameTurn.gameFinishStatus.finishgame != 0;
    return GameRows::Store(db, gameId, *next,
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
    // On SQLite the bodies of a group of transactions run one after another; elsewhere each runs
    // on its own connection, and reading the game first would only cost a round trip.
    const auto prepared =
        ctx_.db.dialect() == Dialect::Sqlite ? Prepare(seat->first, *sent) : std::nullopt;
    const bool stored = ctx_.db.Transaction([&](DbSession& db) {
        return Store(db, seat->first, seat->second, *player, *sent, prepared);
    });
    if (!stored) return CodeReply(codes::kRefused);
    DataConnect reply;
    reply.dataconnect = std::to_string(seat->first);
    reply.index = sent->gameTurn.gameturnindex + 1;
    return RecordReply(reply, "step");
}

}  // namespace torva::server
