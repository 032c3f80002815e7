// Persistence: the configuration, the coin records, the game settings per mode and variant and the
// saved states of a local game, as JSON texts in the preference store.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/GameState.h"
#include "engine/FieldList.h"

namespace torva {

class CoreController;

class SaveController {
public:
    // The saved states of one local game, oldest first; the last is the state to resume.
    struct GameStateSaves {
        std::optional<std::string> ver;
        std::vector<GameState> gameStatesSaveList;

        TORVA_FIELDS(GameStateSaves, ver, gameStatesSaveList)
    };

    explicit SaveController(CoreController& core) : coreController(core) {}

    void ConfigSave();
    bool ConfigLoad();
    void ShopSave();
    bool ShopLoad();
    void BonusSave();
    bool BonusLoad();
    void GameSettingsSave();
    void GameSettingsLoad();
    void GameStateAddSave(int maxload);
    void GameStateLoad();
    bool GameStateCheck();
    void GameStateBack();
    bool GameStateCheckBack() const { return gameStateSaves.gameStatesSaveList.size() > 1; }
    void GameStateErase();
    void GameStateEraseAll();

    // Keys of the store.
    std::string BonusKey() const;
    std::string GameSettingsKey() const;
    std::string SavesKey() const;
    static std::string SavesKey(int gametype, int gamename);

    CoreController& coreController;
    GameStateSaves gameStateSaves;

private:
    void WriteSaves();
    template <class T>
    std::optional<T> ReadKey(const std::string& key);
    template <class T>
    void WriteKey(const std::string& key, const T& record);
};

}  // namespace torva
