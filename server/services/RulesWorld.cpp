// The server's rules world.
#include "server/services/RulesWorld.h"

#include <filesystem>

namespace torva::server {

// Builds a short-lived rules core around a copy of one game's state. Both constructors wire the
// services into the core and then load the state and its variant; they differ in whether the
// services are owned here or borrowed.
RulesWorld::Services::Services()
    : random(Random::Secure()),
      store(std::filesystem::path(), log, ":memory:"),
      credentials(log, nullptr) {}

RulesWorld::Before::Before() {
    // before_ is declared ahead of core_, so this runs before core_ exists and its scope ends
    // after core_ is destroyed.
    if (CoreController* prior = CoreController::CoreBuild()) scope.emplace(*prior);
}

RulesWorld::RulesWorld(const GameState& state)
    : own_(std::make_unique<Services>()),
      services_(*own_),
      core_(WorldServices{services_.random, services_.clock, services_.log, services_.store,
                          services_.credentials, "torva-server"}) {
    core_.gameState = state;
    core_.configSystem.indexgamename = state.gameSettings.indexgamename;
}

RulesWorld::RulesWorld(const GameState& state, Services& services)
    : services_(services),
      core_(WorldServices{services_.random, services_.clock, services_.log, services_.store,
                          services_.credentials, "torva-server"}) {
    core_.gameState = state;
    core_.configSystem.indexgamename = state.gameSettings.indexgamename;
}

}  // namespace torva::server
