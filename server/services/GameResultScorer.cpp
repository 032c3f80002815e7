// Runs CalculateScores on a short-lived world holding the stored state.
#include "server/services/GameResultScorer.h"

#include "core/CoreController.h"
#include "server/services/RulesWorld.h"

namespace torva::server {

// Scores a copy, so the caller's state stays as it was. The variant is written into the settings
// before the world is built from them.
std::vector<SeatResult> GameResultScorer::Score(const GameState& finalState, int variant) {
    GameState state = finalState;
    state.gameSettings.indexgamename = static_cast<GameName>(variant);
    // Entries carried in by the state must go first: the loop below takes the first one whose
    // field is the variant.
    for (Player& player : state.players.playerslist) player.datatopscore.datalist.clear();
    RulesWorld world(state);
    CoreController& core = world.core();
    core.scoreController.CalculateScores();

    std::vector<SeatResult> results;
    for (Player& player : core.gameState.players.playerslist) {
        SeatResult& result = results.emplace_back();
        result.resultat = player.datagamescore.resultat;
        for (const Data& entry : player.datatopscore.datalist) {
            // A seat with no entry for the variant keeps exp 0 and win 0.
            if (entry.field != variant) continue;
            result.exp = entry.exp;
            result.win = entry.win;
            break;
        }
    }
    return results;
}

}  // namespace torva::server
