// The server's rules world.
#include "server/services/RulesWorld.h"

namespace torva::server {

RulesWorld::Before::Before() {
    if (CoreController* prior = CoreController::CoreBuild()) scope.emplace(*prior);
}

RulesWorld::RulesWorld(const GameState& state)
    : random_(Random::Secure()),
      store_(std::filesystem::path(), log_, ":memory:"),
      credentials_(log_, nullptr),
      core_(WorldServices{random_, clock_, log_, store_, credentials_, "torva-server"}) {
    core_.gameState = state;
    core_.configSystem.indexgamename = state.gameSettings.indexgamename;
}

}  // namespace torva::server
