// Persistence: the configuration, the coin records, the game settings per mode and variant and the
// saved states of a local game, as JSON texts in the preference store.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/GameState.h"
#include "core/SavedStateTexts.h"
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
    // Replaces the in-memory list and the current state with the saved game; false (and nothing
    // changed) when none is stored or it holds an impossible state, false with the list replaced
    // when it holds no state.
    bool GameStateLoad();
    // Whether a saved game of this version with at least one state is stored and every state of it
    // is playable.
    bool GameStateCheck();
    void GameStateBack();
    bool GameStateCheckBack() const { return gameStateSaves.gameStatesSaveList.size() > 1; }
    void GameStateErase();
    void GameStateEraseAll();

    // The names of the account's password and token in the credential store.
    static constexpr std::string_view kPasswordName = "password";
    static constexpr std::string_view kRegtokenName = "regtoken";

    // Keys of the store.
    std::string BonusKey() const;
    std::string GameSettingsKey() const;
    std::string SavesKey() const;
    static std::string SavesKey(int gametype, int gamename);

    // The JSON text of the newest saved state, as it went into the store; empty when none is
    // saved.
    std::string_view LatestSavedText() const { return savedTexts_.Newest(); }

    CoreController& coreController;
    // Changed only through the operations above: the stored text is made from the texts kept for
    // its entries.
    GameStateSaves gameStateSaves;

private:
    // Fills an empty credential read from the preference store from the credential store, else
    // from the value held in memory.
    void Recall(std::string& value, std::string_view name, const std::string& held);
    // Writes the list under the key of the current game and commits it.
    void WriteSaves();
    // The stored list when it reads and every state in it is playable; an impossible one is noted
    // in the log.
    std::optional<GameStateSaves> ReadPlayableSaves();
    template <class T>
    std::optional<T> ReadKey(const std::string& key);
    template <class T>
    void WriteKey(const std::string& key, const T& record);

    SavedStateTexts savedTexts_;
    // The text of the whole list, its storage kept from step to step.
    std::string savesText_;
};

}  // namespace torva
