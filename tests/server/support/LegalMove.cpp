// The current player's legal move, as a client sends it.
#include "tests/server/support/LegalMove.h"

#include "core/SeatView.h"
#include "core/StageRules.h"
#include "server/services/RulesWorld.h"
#include "server/storage/Database.h"
#include "server/storage/StateText.h"

namespace torva::server {

// Turns a stored game into the move its current player could send next. A game row is rebuilt into
// a full state, the robot moves on a rules world made from it, and the outcome is kept both whole
// and as the mover's own view. A step that yields nothing ends the chain with nullopt.
std::optional<GameState> LegalMoves::FullState(DbSession& db, long long gameId) {
    const SqlResult row = db.Exec(
        "SELECT state, state_at_id, state_at_seconds, state_at_message FROM games WHERE id = $1",
        {gameId});
    if (!row.ok || row.Empty()) return std::nullopt;
    const auto text = StateText::FromParts(row.Text(0, 0).value_or(""), row.Int(0, 1).value_or(-1),
                                           row.Int(0, 2).value_or(-1), row.Int(0, 3).value_or(-1));
    return text ? text->Read() : std::nullopt;
}

std::optional<LegalMove> LegalMoves::From(const GameState& full) {
    const GameTurn& turn = full.gameTurn;
    if (turn.gameFinishStatus.finishgame != 0 || turn.gameturnindex <= 0 ||
        turn.gameturnevent != GameTurnEvent::turnplayers)
        return std::nullopt;
    RulesWorld world(full);
    LegalMove move;
    move.seat = turn.playerturnindex;
    if (!StageRules(world.core()).RobotMove()) return std::nullopt;
    move.full = world.state();
    // The index from before the robot's move is put back first, so that the view cut on the next
    // line carries it too.
    move.full.gameTurn.gameturnindex = turn.gameturnindex;
    move.sent = SeatView::Of(move.full, move.seat);
    return move;
}

std::optional<LegalMove> LegalMoves::Of(DbSession& db, long long gameId) {
    const auto full = FullState(db, gameId);
    return full ? From(*full) : std::nullopt;
}

}  // namespace torva::server
