// The owner of one world.
#include "core/CoreController.h"

namespace torva {

namespace {

// The world being built or run on this thread: the design asks for CoreBuild() without arguments.
thread_local CoreController* current = nullptr;

}  // namespace

CoreController::CoreController(WorldServices services)
    : playersController(*this),
      cardsController(*this),
      scoreController(*this),
      saveController(*this),
      logic(*this),
      services_(std::move(services)) {
    current = this;
}

CoreController::~CoreController() {
    // An older world may be gone by now, so none is current until a scope or a new world says so.
    if (current == this) current = nullptr;
}

CoreController* CoreController::CoreBuild() {
    return current;
}

CoreController::Scope::Scope(CoreController& world) : previous_(current) {
    current = &world;
}

CoreController::Scope::~Scope() {
    current = previous_;
}

}  // namespace torva
