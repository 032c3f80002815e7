// A short-lived world of the game's rules for the server: a CoreController of its own holding one
// game's state, with a random source drawing every value from the operating system's cryptographic
// source, an in-memory preference store and no table. The scorer, the move judge and the referee
// all work on one; it is current on its thread while it lives.
#pragma once

#include <filesystem>
#include <optional>

#include "core/CoreController.h"
#include "core/GameState.h"
#include "engine/CredentialStore.h"
#include "engine/DateTime.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Random.h"

namespace torva::server {

class RulesWorld {
public:
    // The world holds `state`, its variant also set as the configuration's.
    explicit RulesWorld(const GameState& state);
    RulesWorld(const RulesWorld&) = delete;
    RulesWorld& operator=(const RulesWorld&) = delete;

    CoreController& core() { return core_; }
    GameState& state() { return core_.gameState; }

private:
    // Whichever world was current on this thread before (none on the server's threads) is current
    // again once this one is gone.
    struct Before {
        Before();
        std::optional<CoreController::Scope> scope;
    };
    Before before_;
    Random random_;
    Clock clock_;
    Log log_;
    PreferenceStore store_;
    CredentialStore credentials_;
    CoreController core_;  // current on this thread from its making
};

}  // namespace torva::server
