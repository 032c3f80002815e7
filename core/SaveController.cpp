// Persistence in the preference store.
#include "core/SaveController.h"

#include "core/CoreController.h"
#include "core/StateValidator.h"
#include "engine/CredentialStore.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"

namespace torva {

namespace {

// Writes the core's records as JSON text under named keys of the preference store and reads them
// back. The keys for settings, bonus and saved games are built from the current gameSettings, so
// those decide which entry a call touches. Saved games are held twice, as states in gameStateSaves
// and as ready texts in savedTexts_, and every change to one list must be made to the other. When
// a key yields no record, the loads leave the core's own record as it was.
std::string Numbered(const char* prefix, int first, int second) {
    return prefix + std::to_string(first) + "_" + std::to_string(second);
}

}  // namespace

template <class T>
std::optional<T> SaveController::ReadKey(const std::string& key) {
    return json::Read<T>(coreController.preferences().GetString(key));
}

template <class T>
void SaveController::WriteKey(const std::string& key, const T& record) {
    PreferenceStore& store = coreController.preferences();
    store.SetString(key, json::Write(record));
    store.Flush();
}

// The second number is the language here, not the game name, so each language has its own bonus
// record.
std::string SaveController::BonusKey() const {
    const GameSettings& settings = coreController.gameState.gameSettings;
    return Numbered("bonus_", ToInt(settings.indexgametype), settings.indexlanguage);
}

std::string SaveController::GameSettingsKey() const {
    const GameSettings& settings = coreController.gameState.gameSettings;
    return Numbered("gamesettings_", ToInt(settings.indexgametype), ToInt(settings.indexgamename));
}

std::string SaveController::SavesKey() const {
    const GameSettings& settings = coreController.gameState.gameSettings;
    return SavesKey(ToInt(settings.indexgametype), ToInt(settings.indexgamename));
}

// Type 1 and name 0 give "savestates_1_0".
std::string SaveController::SavesKey(int gametype, int gamename) {
    return Numbered("savestates_", gametype, gamename);
}

void SaveController::ConfigSave() {
    // The credentials never reach the preference store: they go to the credential store (an empty
    // one erases its entry), and the text is written without them.
    ConfigSystem stored = coreController.configSystem;
    CredentialStore& credentials = coreController.credentials();
    credentials.Store(kPasswordName, stored.password);
    credentials.Store(kRegtokenName, stored.regtoken);
    // Only the copy is cleared; the core's configSystem keeps both values for the running session.
    stored.password.clear();
    stored.regtoken.clear();
    WriteKey("configsystem", stored);
}

bool SaveController::ConfigLoad() {
    auto loaded = ReadKey<ConfigSystem>("configsystem");
    if (!loaded) return false;
    // Must be read before Recall fills the empty fields from the credential store. Afterwards a
    // text without credentials would look as if it had carried them, and every load would save
    // again.
    const bool carriesSecrets = !loaded->password.empty() || !loaded->regtoken.empty();
    ConfigSystem& config = coreController.configSystem;
    Recall(loaded->password, kPasswordName, config.password);
    Recall(loaded->regtoken, kRegtokenName, config.regtoken);
    // Comes after both Recall calls, since they fall back on the values the old config still
    // holds.
    config = std::move(*loaded);
    // An older text had them: they move to the credential store and the text is written without.
    if (carriesSecrets) ConfigSave();
    return true;
}

// A value found in the text wins, then the one in the credential store, then the one held in
// memory.
void SaveController::Recall(std::string& value, std::string_view name, const std::string& held) {
    if (!value.empty()) return;
    value = coreController.credentials().Read(name);
    // One set in memory and not saved yet outlives a reload.
    if (value.empty()) value = held;
}

void SaveController::ShopSave() {
    WriteKey("shop", coreController.gameShop);
}

bool SaveController::ShopLoad() {
    const auto loaded = ReadKey<GameShop>("shop");
    if (!loaded) return false;
    // Only the coins are taken over; whatever else the shop record holds keeps its current value.
    coreController.gameShop.coin = loaded->coin;
    return true;
}

void SaveController::BonusSave() {
    WriteKey(BonusKey(), coreController.gameBonus);
}

bool SaveController::BonusLoad() {
    auto loaded = ReadKey<GameBonus>(BonusKey());
    if (!loaded) return false;
    coreController.gameBonus = *loaded;
    return true;
}

void SaveController::GameSettingsSave() {
    WriteKey(GameSettingsKey(), coreController.gameState.gameSettings);
}

// The key comes from the settings about to be replaced, so the game type and name must be set
// before the call. With no stored record the current settings stay.
void SaveController::GameSettingsLoad() {
    if (auto loaded = ReadKey<GameSettings>(GameSettingsKey())) {
        coreController.gameState.gameSettings = *loaded;
    }
}

void SaveController::WriteSaves() {
    gameStateSaves.ver = coreController.versiontext();
    // Byte for byte the text json::Write(gameStateSaves) gives, but the states come from the texts
    // kept since they were added: a step writes one state, not the whole list again.
    constexpr auto fields = GameStateSaves::JsonFields();
    // A field added, removed or reordered stops the build here, before the hand-made text could
    // differ from what json::Write gives.
    static_assert(std::tuple_size_v<decltype(fields)> == 2 &&
                      std::get<0>(fields).member == &GameStateSaves::ver &&
                      std::get<1>(fields).member == &GameStateSaves::gameStatesSaveList,
                  "the list's text is put together field by field below");
    constexpr auto& verKey = json::kKeyText<GameStateSaves, 0>;
    constexpr auto& listKey = json::kKeyText<GameStateSaves, 1>;
    std::string& text = savesText_;
    text.clear();
    text.append(verKey.data(), verKey.size());
    json::AppendField(text, gameStateSaves.ver);
    text.append(listKey.data(), listKey.size());
    savedTexts_.AppendList(text);
    // Only the closing brace is added by hand; the opening one and the comma between the fields
    // come with the key texts.
    text += '}';
    PreferenceStore& store = coreController.preferences();
    store.SetString(SavesKey(), text);
    store.Flush();
}

void SaveController::GameStateAddSave(int maxload) {
    // Each entry is the state as it stood at its step, so stepping back finds the step before.
    auto& list = gameStateSaves.gameStatesSaveList;
    list.push_back(coreController.gameState);
    savedTexts_.Add(coreController.gameState);
    // With maxload 3 and three entries held, the fourth pushes out the oldest. The size is
    // compared as a signed number, so a negative maxload empties the list, and the empty test then
    // ends the loop.
    while (!list.empty() && static_cast<long long>(list.size()) > maxload) {
        list.erase(list.begin());
        savedTexts_.DropOldest();
    }
    WriteSaves();
}

// One state that fails the check refuses the whole list, and the reason goes to the log.
std::optional<SaveController::GameStateSaves> SaveController::ReadPlayableSaves() {
    auto loaded = ReadKey<GameStateSaves>(SavesKey());
    if (!loaded) return std::nullopt;
    // Every entry, not only the last: stepping back makes an older one the current state.
    std::string why;
    for (const GameState& state : loaded->gameStatesSaveList) {
        if (!StateValidator::IsPlayable(state, &why)) {
            coreController.log().Write("saved game " + SavesKey() + " refused: " + why);
            return std::nullopt;
        }
    }
    return loaded;
}

bool SaveController::GameStateLoad() {
    auto loaded = ReadPlayableSaves();
    if (!loaded) return false;
    gameStateSaves = std::move(*loaded);
    // The loaded states have no kept texts yet, and the next WriteSaves builds its list from those
    // texts alone.
    savedTexts_.Rebuild(gameStateSaves.gameStatesSaveList);
    // An empty list has by now replaced the one in memory, but the current game state is left
    // alone.
    if (gameStateSaves.gameStatesSaveList.empty()) return false;
    coreController.gameState = gameStateSaves.gameStatesSaveList.back();
    return true;
}

// Stricter than GameStateLoad, as the version must match too, and it changes neither the list in
// memory nor the current state.
bool SaveController::GameStateCheck() {
    const auto loaded = ReadPlayableSaves();
    return loaded && loaded->ver.value_or("") == coreController.versiontext() &&
           !loaded->gameStatesSaveList.empty();
}

void SaveController::GameStateBack() {
    auto& list = gameStateSaves.gameStatesSaveList;
    // The newest entry is the state now in play, so going back takes at least two: it is dropped
    // and the one before becomes current.
    if (list.size() <= 1) return;
    list.pop_back();
    savedTexts_.DropNewest();
    coreController.gameState = list.back();
    WriteSaves();
}

// The lists in memory are emptied with the key, otherwise the next added step would write the
// erased ones back. The current game state stays.
void SaveController::GameStateErase() {
    PreferenceStore& store = coreController.preferences();
    store.DeleteKey(SavesKey());
    store.Flush();
    gameStateSaves.gameStatesSaveList.clear();
    savedTexts_.Clear();
}

void SaveController::GameStateEraseAll() {
    PreferenceStore& store = coreController.preferences();
    // Covers four keys, types 0 and 1 with names 0 and 1, and flushes once after the last
    // deletion.
    for (int gametype = 0; gametype <= 1; ++gametype) {
        for (int gamename = 0; gamename <= 1; ++gamename)
            store.DeleteKey(SavesKey(gametype, gamename));
    }
    store.Flush();
    gameStateSaves.gameStatesSaveList.clear();
    savedTexts_.Clear();
}

}  // namespace torva
