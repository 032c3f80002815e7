// A short-lived world of the game's rules for the server: a CoreController of its own holding one
// game's state, with a random source drawing every value from the operating system's cryptographic
// source, an in-memory preference store and no table. The scorer, the move judge and the referee
// all work on one; it is current on its thread while it lives.
#pragma once

#include <memory>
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
    // What a world runs on besides its records. Opening the in-memory preference store costs far
    // more than building the world itself, so a pool (RulesWorldPool) keeps these between worlds;
    // the rules the server runs neither read nor write the store.
    struct Services {
        Services();
        Random random;
        Clock clock;
        Log log;
        PreferenceStore store;
        CredentialStore credentials;
    };

    // The world holds `state`, its variant also set as the configuration's; on services of its own.
    explicit RulesWorld(const GameState& state);
    // The same on borrowed services, which must outlive it.
    RulesWorld(const GameState& state, Services& services);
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
    std::unique_ptr<Services> own_;
    Services& services_;
    CoreController core_;  // current on this thread from its making
};

}  // namespace torva::server
