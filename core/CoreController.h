// The owner of one world's game records and rules controllers. Several worlds may live in one
// process; CoreBuild() answers the one being built or run on this thread.
#pragma once

#include <string>

#include "core/CardsController.h"
#include "core/ConfigSystem.h"
#include "core/GameState.h"
#include "core/Logic.h"
#include "core/PlayersController.h"
#include "core/SaveController.h"
#include "core/ScoreController.h"

namespace torva {

class Clock;
class CredentialStore;
class Log;
class PreferenceStore;
class Random;

// The engine services one world's rules use.
struct WorldServices {
    Random& random;
    Clock& clock;
    Log& log;
    PreferenceStore& preferences;
    // Where the account's password and token live instead of the preference store.
    CredentialStore& credentials;
    std::string versiontext;
};

class CoreController {
public:
    explicit CoreController(WorldServices services);
    ~CoreController();
    CoreController(const CoreController&) = delete;
    CoreController& operator=(const CoreController&) = delete;

    // The instance of the world being built or run on this thread; none outside any world.
    static CoreController* CoreBuild();

    // Makes a world the current one for as long as the scope lives.
    class Scope {
    public:
        explicit Scope(CoreController& world);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        CoreController* previous_;
    };

    GameState gameState;
    ConfigSystem configSystem;
    GameShop gameShop;
    GameBonus gameBonus;
    Player localplayer;
    PlayersController playersController;
    CardsController cardsController;
    ScoreController scoreController;
    SaveController saveController;
    FlagsLocal flagslocal;
    Logic logic;

    static constexpr int coefficientField = kCoefficientField;
    static constexpr int limitplayers = 10;
    static constexpr int limitsaves = 2;
    static constexpr const auto& timerlist = kTimerList;

    Random& random() { return services_.random; }
    Clock& clock() { return services_.clock; }
    Log& log() { return services_.log; }
    PreferenceStore& preferences() { return services_.preferences; }
    CredentialStore& credentials() { return services_.credentials; }
    const std::string& versiontext() const { return services_.versiontext; }

private:
    WorldServices services_;
};

}  // namespace torva
