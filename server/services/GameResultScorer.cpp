// Runs CalculateScores on a short-lived world holding the stored state.
#include "server/services/GameResultScorer.h"

#include <filesystem>
#include <optional>

#include "core/CoreController.h"
#include "engine/CredentialStore.h"
#include "engine/DateTime.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Random.h"

namespace torva::server {

std::vector<SeatResult> GameResultScorer::Score(const GameState& finalState, int variant) {
    // The scoring reads neither chance nor stored preferences; an in-memory store keeps the world
    // cheap and leaves no file behind.
    // A world made on this thread becomes its current one; whichever was current before (none on
    // the server's threads) is current again once this one is gone.
    std::optional<CoreController::Scope> before;
    if (CoreController* prior = CoreController::CoreBuild()) before.emplace(*prior);
    Random random(1);
    Clock clock;
    Log log;
    PreferenceStore store(std::filesystem::path(), log, ":memory:");
    CredentialStore credentials(log, nullptr);
    CoreController core(WorldServices{random, clock, log, store, credentials, "torva-server"});
    core.gameState = finalState;
    core.gameState.gameSettings.indexgamename = static_cast<GameName>(variant);
    core.configSystem.indexgamename = static_cast<GameName>(variant);
    for (Player& player : core.gameState.players.playerslist) player.datatopscore.datalist.clear();
    core.scoreController.CalculateScores();

    std::vector<SeatResult> results;
    for (Player& player : core.gameState.players.playerslist) {
        SeatResult& result = results.emplace_back();
        result.resultat = player.datagamescore.resultat;
        for (const Data& entry : player.datatopscore.datalist) {
            if (entry.field != variant) continue;
            result.exp = entry.exp;
            result.win = entry.win;
            break;
        }
    }
    return results;
}

}  // namespace torva::server
