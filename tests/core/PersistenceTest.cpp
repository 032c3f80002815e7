// Tests of what the application remembers in the preference store: every key it writes, the saved
// steps of a local game (adding, trimming, stepping back, checking, loading, erasing), the settings
// per mode and variant, the coins, the configuration with its credentials, and a restart.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/CoreController.h"
#include "engine/CredentialStore.h"
#include "engine/DateTime.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Random.h"
#include "engine/TempFolder.h"
#include "tests/support/EnumStateSample.h"
#include "tests/support/TestWorld.h"

namespace torva::test {
namespace {

using Saves = SaveController::GameStateSaves;

// Gives the tests a world with a running three-seat game, together with helpers that look at the
// saves from two sides: the text in the preference store and the list the controller keeps in
// memory. The accessors go through the world at each call, because ReopenStore starts the
// controller afresh and a reference taken earlier would belong to the old one.
class PersistenceFixture : public ::testing::Test {
protected:
    // A real game in the middle of its first trick, so that saved states are playable; the steps
    // are counted from 0 again.
    void SetUp() override {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs on a game that
        // was not set up.
        ASSERT_TRUE(PlayToMidTrick(core(), 3));
        // With the count at 0 the first Step saves number 1, the second number 2, which is what
        // the expected lists below rely on.
        world.state().gameTurn.gameturnindex = 0;
    }

    CoreController& core() { return world.core(); }
    SaveController& saves() { return world.core().saveController; }
    PreferenceStore& store() { return world.preferences(); }
    GameSettings& settings() { return world.state().gameSettings; }

    std::string Stored(const std::string& key) { return store().GetString(key); }
    json::Value StoredJson(const std::string& key) {
        // With these arguments malformed text yields a discarded value instead of a parse
        // exception.
        return json::Value::parse(Stored(key), nullptr, false);
    }
    // One committed step of a local game, as the turn authority makes it.
    void Step() {
        // The number is raised before the save, so the saved state carries the number of its own
        // step.
        ++world.state().gameTurn.gameturnindex;
        saves().GameStateAddSave(CoreController::limitsaves);
    }
    std::vector<int> StoredSteps(const std::string& key) {
        std::vector<int> steps;
        const auto list = json::Read<Saves>(Stored(key));
        // No step has the number -1, so an unreadable list cannot be mistaken for a readable one
        // without states.
        if (!list) return {-1};
        for (const GameState& state : list->gameStatesSaveList)
            steps.push_back(state.gameTurn.gameturnindex);
        return steps;
    }
    // The counterpart of StoredSteps for the list in memory; comparing both shows whether a change
    // reached the store as well.
    std::vector<int> MemorySteps() {
        std::vector<int> steps;
        for (const GameState& state : saves().gameStateSaves.gameStatesSaveList) {
            steps.push_back(state.gameTurn.gameturnindex);
        }
        return steps;
    }
    // Writes a list straight into the store, past the controller, whose list in memory stays as it
    // was. The states are copies of the live one, numbered from 40: two states give 40 and 41, so
    // a loaded state is easy to tell from the live one.
    void StoreSaves(const std::string& key, const std::optional<std::string>& ver, int states) {
        Saves list;
        list.ver = ver;
        for (int i = 0; i < states; ++i) {
            GameState& state = list.gameStatesSaveList.emplace_back(world.state());
            state.gameTurn.gameturnindex = 40 + i;
        }
        store().SetString(key, json::Write(list));
        store().Flush();
    }
    // A credit of coins as the coin screen makes it: load both records, change, save both.
    void Credit(int coins) {
        // Both records are loaded before the coins change; a later load would replace the sum with
        // the stored amount. A load that finds nothing leaves the record alone, so the first
        // credit counts from the coins in memory.
        saves().ShopLoad();
        saves().BonusLoad();
        core().gameShop.coin += coins;
        saves().ShopSave();
        saves().BonusSave();
    }

    TestWorld world;
};

TEST_F(PersistenceFixture, EveryRecordIsWrittenUnderItsKey) {
    // Friend and Krevel both have the number 1 and the language is 3, so the keys expected below
    // differ from those that default settings would give.
    settings().indexgametype = GameType::Friend;
    settings().indexgamename = GameName::Krevel;
    settings().indexlanguage = 3;
    core().configSystem.indexgamename = GameName::Krevel;
    core().configSystem.boardbgcolor = 4;
    core().gameShop.coin = 12;
    core().gameBonus.bonuscoin = 2;
    settings().indexrubber = 1;

    saves().ConfigSave();
    saves().ShopSave();
    saves().BonusSave();
    saves().GameSettingsSave();
    Step();
    Player best;
    best.dataplayer.playername = "Ann";
    best.datatopscore.datalist.emplace_back().exp = 3;
    core().scoreController.UpdateLocalListBestPlayers({best});

    EXPECT_EQ(StoredJson("configsystem")["boardbgcolor"], 4);
    // The whole object is compared, not just the field, so an additional field in the record would
    // fail here.
    EXPECT_EQ(StoredJson("shop"), json::Value::parse(R"({"coin":12})"));
    EXPECT_EQ(StoredJson("bonus_1_3"), json::Value::parse(R"({"bonuscoin":2})"));
    EXPECT_EQ(StoredJson("gamesettings_1_1")["indexrubber"], 1);
    EXPECT_EQ(StoredSteps("savestates_1_1"), (std::vector<int>{1}));
    EXPECT_EQ(StoredJson("localscore_1")["players"][0]["dataplayer"]["playername"], "Ann");
    // The keys use decimal numbers without padding, so nothing else was written.
    for (const char* other :
         {"bonus_1_0", "gamesettings_0_0", "savestates_0_0", "localscore_0", "bonus_01_03"}) {
        // These are the names that default numbers or a padded number would have produced.
        EXPECT_FALSE(store().HasKey(other)) << other;
    }
    EXPECT_EQ(saves().BonusKey(), "bonus_1_3");
    EXPECT_EQ(saves().GameSettingsKey(), "gamesettings_1_1");
    // SavesKey takes the mode and the variant as arguments, so it can name the save of a game
    // other than the current one.
    EXPECT_EQ(SaveController::SavesKey(2, 0), "savestates_2_0");
}

TEST_F(PersistenceFixture, TwoStepsOfASingleTorvaGameKeepTwoStatesAndTheVersion) {
    SetUpTable(world.state(), 2, ParseCards("6T")[0]);
    Step();
    // The score changes between the two steps. If the list referred to the live state instead of
    // copying it, the first entry would show 5 as well.
    world.state().players.playerslist[0].datagamescore.score = 5;
    Step();
    const auto list = json::Read<Saves>(Stored("savestates_0_0"));
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(list->ver, "test-1");
    ASSERT_EQ(list->gameStatesSaveList.size(), 2u);
    // Each entry holds the state as it stood at its step.
    EXPECT_EQ(list->gameStatesSaveList[0].gameTurn.gameturnindex, 1);
    EXPECT_EQ(list->gameStatesSaveList[0].players.playerslist[0].datagamescore.score, 0);
    EXPECT_EQ(list->gameStatesSaveList[1].gameTurn.gameturnindex, 2);
    EXPECT_EQ(list->gameStatesSaveList[1].players.playerslist[0].datagamescore.score, 5);

    Step();
    // The depth is two, so the third step pushes out the oldest entry and leaves 2 and 3, in the
    // store and in memory alike.
    EXPECT_EQ(StoredSteps("savestates_0_0"), (std::vector<int>{2, 3}));
    EXPECT_EQ(MemorySteps(), (std::vector<int>{2, 3}));
}

TEST_F(PersistenceFixture, AddSaveTrimsToTheDepthAsked) {
    // Five steps at a depth of 3 lose 1 and 2 from the front and keep 3, 4 and 5.
    for (int i = 0; i < 5; ++i) {
        ++world.state().gameTurn.gameturnindex;
        saves().GameStateAddSave(3);
    }
    EXPECT_EQ(StoredSteps("savestates_0_0"), (std::vector<int>{3, 4, 5}));
    // The number is not raised here, so step 5 is added a second time; trimming to one entry then
    // drops the older ones and leaves a single 5.
    saves().GameStateAddSave(1);
    EXPECT_EQ(MemorySteps(), (std::vector<int>{5}));
}

TEST_F(PersistenceFixture, StepBackRestoresTheStepBeforeAndRewrites) {
    Step();
    Step();
    // The live state moves on after the save.
    world.state().gameTurn.gameturnevent = GameTurnEvent::preparecards;
    // A step back needs two entries: the latest, which is dropped, and the one below it, which
    // becomes the live state.
    ASSERT_TRUE(saves().GameStateCheckBack());

    saves().GameStateBack();

    EXPECT_EQ(world.state().gameTurn.gameturnindex, 1);
    // The event set after the save is gone, because the live state is replaced by entry 1 and not
    // merely renumbered.
    EXPECT_EQ(world.state().gameTurn.gameturnevent, GameTurnEvent::turnplayers);
    EXPECT_EQ(MemorySteps(), (std::vector<int>{1}));
    EXPECT_EQ(StoredSteps("savestates_0_0"), (std::vector<int>{1}));
    EXPECT_FALSE(saves().GameStateCheckBack());

    world.state().gameTurn.gameturnindex = 9;
    saves().GameStateBack();  // one state only: nothing happens
    EXPECT_EQ(world.state().gameTurn.gameturnindex, 9);
    EXPECT_EQ(StoredSteps("savestates_0_0"), (std::vector<int>{1}));
}

TEST_F(PersistenceFixture, CheckAcceptsOnlyAReadableListOfThisVersionWithStates) {
    EXPECT_FALSE(saves().GameStateCheck());  // nothing stored
    Step();
    EXPECT_TRUE(saves().GameStateCheck());

    struct Case {
        const char* name;
        std::optional<std::string> ver;
        int states;
    };
    // The world's own version is test-1, so the first list fails by its version alone and the
    // second by having no states. The third has a state but no version, which counts as a
    // mismatch.
    for (const Case& c : {Case{"other version", "test-0", 2}, Case{"empty list", "test-1", 0},
                          Case{"no version", std::nullopt, 1}}) {
        StoreSaves("savestates_0_0", c.ver, c.states);
        EXPECT_FALSE(saves().GameStateCheck()) << c.name;
    }
    // Four unreadable forms: no text at all, an array broken off inside, a list where an object
    // belongs, and a number where the states belong.
    for (const char* text : {"", "{\"ver\":\"test-1\",\"gameStatesSaveList\":[{]", "[]",
                             "{\"ver\":\"test-1\",\"gameStatesSaveList\":7}"}) {
        store().SetString("savestates_0_0", text);
        EXPECT_FALSE(saves().GameStateCheck()) << text;
    }
    // A good list is accepted again after the refusals, so an earlier bad text leaves no trace in
    // the check.
    StoreSaves("savestates_0_0", "test-1", 1);
    EXPECT_TRUE(saves().GameStateCheck());
    settings().indexgamename =
        GameName::Krevel;  // the check looks under the key of the current settings
    EXPECT_FALSE(saves().GameStateCheck());
}

TEST_F(PersistenceFixture, LoadReplacesTheStateOnlyWithANonEmptyList) {
    world.state().gameTurn.gameturnindex = 7;
    // This list is readable and of the right version, yet it has no state that could replace the
    // live one, so step 7 must stay.
    StoreSaves("savestates_0_0", "test-1", 0);
    saves().GameStateLoad();
    EXPECT_EQ(world.state().gameTurn.gameturnindex, 7);

    store().SetString("savestates_0_0", "not a list");
    saves().GameStateLoad();
    EXPECT_EQ(world.state().gameTurn.gameturnindex, 7);

    StoreSaves("savestates_0_0", "test-1", 2);
    saves().GameStateLoad();
    // The latest of the two entries, 41, becomes the live state. Both entries also enter the
    // memory list, which is why a step back to 40 works right after a load.
    EXPECT_EQ(world.state().gameTurn.gameturnindex, 41);
    EXPECT_EQ(MemorySteps(), (std::vector<int>{40, 41}));
    ASSERT_TRUE(saves().GameStateCheckBack());
    saves().GameStateBack();
    EXPECT_EQ(world.state().gameTurn.gameturnindex, 40);
}

// A saved game of two real steps, changed in the file; every change must make the save count as
// none and leave the running game as it is.
TEST_F(PersistenceFixture, ADamagedOrImpossibleSaveIsNeitherOfferedNorLoaded) {
    // One way to spoil a sound save: apply receives the stored text and returns the text to be
    // stored in its place.
    struct Damage {
        const char* name;
        std::function<std::string(const std::string&)> apply;
        const char* logged;  // a part of the log line, empty when nothing is logged
    };
    // Builds a damage that reads the list, changes one entry and writes it again. The result is
    // still well-formed JSON, so it must be refused for what the state says and not for how it
    // reads. The change is captured by value because the returned function outlives this call.
    auto impossible = [](size_t entry, std::function<void(GameState&)> breakIt) {
        return [entry, breakIt](const std::string& text) {
            auto list = json::Read<Saves>(text);
            breakIt(list->gameStatesSaveList.at(entry));
            return json::Write(*list);
        };
    };
    const std::vector<Damage> damages = {
        {"cut short", [](const std::string& text) { return text.substr(0, text.size() / 2); }, ""},
        {"a card doubled in the latest state",
         impossible(1,
                    [](GameState& s) {
                        // The card stays in the deck and also enters a hand, so the state holds it
                        // twice.
                        Cards& hand = s.cardsonfield.cardshandlist[0];
                        hand.cardslist.push_back(s.cardsonfield.deck.cardslist.front());
                    }),
         "refused: card"},
        {"a seat too few in the older state",
         impossible(0, [](GameState& s) { s.gameTurn.turnPlayers.pop_back(); }),
         "refused: 2 turn entries for 3 seats"},
    };
    Step();
    Step();
    // Keeps the intact text, so that each damage is applied to the same good save and not to the
    // result of the damage before.
    const std::string sound = Stored("savestates_0_0");
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        store().SetString("savestates_0_0", damage.apply(sound));
        ASSERT_TRUE(store().Flush());
        world.ReopenStore();  // the damage is in the file, and the controller starts afresh
        // A number that no saved step has: if the load touched the live state, 99 would be gone.
        world.state().gameTurn.gameturnindex = 99;

        EXPECT_FALSE(world.core().saveController.GameStateCheck());
        EXPECT_FALSE(world.core().saveController.GameStateLoad());

        EXPECT_EQ(world.state().gameTurn.gameturnindex, 99);
        // The memory list must stay empty too; otherwise a step back or the next save could bring
        // the refused states into the game.
        EXPECT_TRUE(world.core().saveController.gameStateSaves.gameStatesSaveList.empty());
        // The text cut in half names no log line, so the search is skipped for it. For the others
        // a part of the line is enough, whatever surrounds it.
        if (*damage.logged != '\0') {
            EXPECT_TRUE(std::any_of(world.log().Lines().begin(), world.log().Lines().end(),
                                    [&](const std::string& line) {
                                        return line.find(damage.logged) != std::string::npos;
                                    }));
        }
    }
    // The sound save still loads: it is the change that was refused.
    store().SetString("savestates_0_0", sound);
    ASSERT_TRUE(store().Flush());
    world.ReopenStore();
    EXPECT_TRUE(world.core().saveController.GameStateCheck());
    EXPECT_TRUE(world.core().saveController.GameStateLoad());
    EXPECT_EQ(world.state().gameTurn.gameturnindex, 2);
}

TEST_F(PersistenceFixture, EraseAllRemovesExactlyTheFourLocalKeys) {
    // The modes 0 and 1 combined with the variants 0 and 1 make up the local saves.
    const std::vector<std::string> local = {"savestates_0_0", "savestates_0_1", "savestates_1_0",
                                            "savestates_1_1"};
    // These keys lie just outside that set: the modes 2 and 3, a variant 2, and records of other
    // kinds. An erase that went by the prefix savestates_ would take the first three with it.
    const std::vector<std::string> kept = {"savestates_2_0", "savestates_3_1", "savestates_0_2",
                                           "configsystem",   "shop",           "gamesettings_0_0",
                                           "localscore_0"};
    for (const auto& key : local) StoreSaves(key, "test-1", 1);
    // Only the presence of these keys is checked later, so an empty object is content enough.
    for (const auto& key : kept) store().SetString(key, "{}");
    store().Flush();
    // This step also fills the list in memory, so that its clearing can be seen.
    Step();

    saves().GameStateEraseAll();

    for (const auto& key : local) EXPECT_FALSE(store().HasKey(key)) << key;
    for (const auto& key : kept) EXPECT_TRUE(store().HasKey(key)) << key;
    EXPECT_TRUE(MemorySteps().empty());
    world.ReopenStore();  // the deletion was flushed
    EXPECT_FALSE(world.preferences().HasKey("savestates_1_1"));
    EXPECT_TRUE(world.preferences().HasKey("savestates_2_0"));
}

TEST_F(PersistenceFixture, EraseRemovesOnlyTheCurrentGamesKey) {
    // A save of the other variant in the same mode, which must outlive the erasing of the current
    // one.
    StoreSaves("savestates_0_1", "test-1", 1);
    Step();
    saves().GameStateErase();
    EXPECT_FALSE(store().HasKey("savestates_0_0"));
    EXPECT_TRUE(store().HasKey("savestates_0_1"));
    EXPECT_TRUE(MemorySteps().empty());
    EXPECT_FALSE(saves().GameStateCheck());
}

TEST_F(PersistenceFixture, SettingsOfFriendKrevelAreKeptApartFromSingleKrevel) {
    settings().indexgamename = GameName::Krevel;
    settings().indexgametype = GameType::Friend;
    settings().indexmaxplayers = 2;
    settings().maxcardsinhand = 4;
    saves().GameSettingsSave();
    // Default settings have the mode Single, so after choosing Krevel the next save goes to
    // gamesettings_0_1 and leaves the Friend record alone.
    settings() = GameSettings{};
    settings().indexgamename = GameName::Krevel;
    settings().indextimerstarted = 5;
    saves().GameSettingsSave();

    ASSERT_TRUE(store().HasKey("gamesettings_1_1"));
    ASSERT_TRUE(store().HasKey("gamesettings_0_1"));

    settings() = GameSettings{};
    // The mode and variant are set before the load because the key is built from them; with
    // default settings the load would look under gamesettings_0_0.
    settings().indexgamename = GameName::Krevel;
    settings().indexgametype = GameType::Friend;
    saves().GameSettingsLoad();
    EXPECT_EQ(settings().indexmaxplayers, 2);
    EXPECT_EQ(settings().maxcardsinhand, 4);
    EXPECT_EQ(settings().indextimerstarted, 0);

    settings().indexgametype = GameType::Single;
    saves().GameSettingsLoad();
    // The 2 loaded for Friend is replaced by the stored 0: a load takes over the whole record and
    // leaves no value of the other mode behind.
    EXPECT_EQ(settings().indexmaxplayers, 0);
    EXPECT_EQ(settings().indextimerstarted, 5);
}

TEST_F(PersistenceFixture, SettingsLoadKeepsTheCurrentOnesWhenNothingUsableIsStored) {
    settings().indexrubber = 1;
    saves().GameSettingsLoad();  // absent
    EXPECT_EQ(settings().indexrubber, 1);
    // The text is valid JSON but the field has the wrong type, and that is enough to discard the
    // record.
    store().SetString("gamesettings_0_0", R"({"indexrubber":"one"})");
    saves().GameSettingsLoad();
    EXPECT_EQ(settings().indexrubber, 1);
}

TEST_F(PersistenceFixture, CoinCreditsAccumulateAcrossLoads) {
    Credit(5);
    world.ReopenStore();  // the next credit starts from a fresh record and must load the stored one
    // The fresh record holds no coins, so the 8 expected below can only come from loading 5 and
    // adding 3; without the load the store would end up with 3.
    EXPECT_EQ(world.core().gameShop.coin, 0);
    Credit(3);
    EXPECT_EQ(StoredJson("shop")["coin"], 8);
    // The credit saves the bonus record too, although its amount did not change.
    EXPECT_TRUE(store().HasKey("bonus_0_0"));
}

TEST_F(PersistenceFixture, CoinLoadsKeepTheRecordWhenNothingUsableIsStored) {
    core().gameShop.coin = 4;
    core().gameBonus.bonuscoin = 2;
    EXPECT_FALSE(saves().ShopLoad());
    EXPECT_FALSE(saves().BonusLoad());
    // A fraction is no valid amount: it is refused, not rounded, and the 4 coins stay.
    store().SetString("shop", R"({"coin":1.5})");
    store().SetString("bonus_0_0", "{");
    EXPECT_FALSE(saves().ShopLoad());
    EXPECT_FALSE(saves().BonusLoad());
    EXPECT_EQ(core().gameShop.coin, 4);
    EXPECT_EQ(core().gameBonus.bonuscoin, 2);
    store().SetString("bonus_0_0", R"({"bonuscoin":6})");
    EXPECT_TRUE(saves().BonusLoad());
    EXPECT_EQ(core().gameBonus.bonuscoin, 6);
}

TEST_F(PersistenceFixture, FirstStartFindsNoConfigurationAndKeepsTheDefaults) {
    EXPECT_FALSE(saves().ConfigLoad());
    EXPECT_EQ(json::Write(core().configSystem), json::Write(ConfigSystem{}));
    EXPECT_TRUE(core().configSystem.startselectlang);
    EXPECT_EQ(core().configSystem.limitplayers, 4);
    // A failed load writes nothing, so the next start is still recognised as a first one.
    EXPECT_FALSE(store().HasKey("configsystem"));
}

TEST_F(PersistenceFixture, CredentialsNeverReachTheStore) {
    ConfigSystem& config = core().configSystem;
    config.login = "me@example.org";
    config.password = "secret";
    config.regtoken = "token-1";
    config.sfx = true;
    saves().ConfigSave();

    const std::string text = Stored("configsystem");
    // The raw text is searched, so a credential would be found under whatever field it was
    // written.
    EXPECT_EQ(text.find("secret"), std::string::npos);
    EXPECT_EQ(text.find("token-1"), std::string::npos);
    const json::Value stored = json::Value::parse(text);
    // The two fields stay in the record with empty values, while the login is stored as it is.
    EXPECT_EQ(stored["password"], "");
    EXPECT_EQ(stored["regtoken"], "");
    EXPECT_EQ(stored["login"], "me@example.org");
    EXPECT_EQ(stored["sfx"], true);
    // They stay in memory.
    EXPECT_EQ(config.password, "secret");
    EXPECT_EQ(config.regtoken, "token-1");
}

TEST_F(PersistenceFixture, ReloadingTheConfigurationKeepsTheCredentialsHeldInMemory) {
    ConfigSystem& config = core().configSystem;
    config.password = "secret";
    config.regtoken = "token-1";
    config.vibro = true;
    saves().ConfigSave();
    // Turned back after the save, so that the true expected below proves the record was really
    // read again.
    config.vibro = false;

    ASSERT_TRUE(saves().ConfigLoad());

    EXPECT_TRUE(core().configSystem.vibro);
    // The stored password is empty, so a load that simply took over the record would wipe the one
    // in memory.
    EXPECT_EQ(core().configSystem.password, "secret");
    EXPECT_EQ(core().configSystem.regtoken, "token-1");
}

TEST_F(PersistenceFixture, AnOlderConfigurationWithCredentialsIsStoredAgainWithout) {
    ConfigSystem old;
    old.login = "me@example.org";
    old.password = "old-secret";
    old.regtoken = "old-token";
    old.music = true;
    old.systemlanguage = 1;
    // The record is written directly, because ConfigSave would leave the credentials empty and the
    // old form could not arise.
    store().SetString("configsystem", json::Write(old));
    store().Flush();

    ASSERT_TRUE(saves().ConfigLoad());

    EXPECT_EQ(core().configSystem.password, "old-secret");
    EXPECT_EQ(core().configSystem.regtoken, "old-token");
    EXPECT_TRUE(core().configSystem.music);
    // Loading alone has rewritten the record: the credentials are blank and the other fields
    // carried over.
    const json::Value stored = StoredJson("configsystem");
    EXPECT_EQ(stored["password"], "");
    EXPECT_EQ(stored["regtoken"], "");
    EXPECT_EQ(stored["login"], "me@example.org");
    EXPECT_EQ(stored["music"], true);
    EXPECT_EQ(stored["systemlanguage"], 1);
    world.ReopenStore();  // the re-save was flushed
    EXPECT_EQ(world.preferences().GetString("configsystem").find("old-secret"), std::string::npos);
    // They moved to the credential store, so the next start reads them from there.
    EXPECT_EQ(world.credentials().Read(SaveController::kPasswordName), "old-secret");
    EXPECT_EQ(world.credentials().Read(SaveController::kRegtokenName), "old-token");
    // The reopened store has no password left in its text, so the value can only come from the
    // credential store.
    ASSERT_TRUE(world.core().saveController.ConfigLoad());
    EXPECT_EQ(world.core().configSystem.password, "old-secret");
}

// What a restart of the program gives: a fresh record read from the stores.
TEST_F(PersistenceFixture, TheCredentialsComeBackFromTheCredentialStoreAtLoad) {
    struct Case {
        const char* name;
        std::string password;
        std::string regtoken;
    };
    const Case cases[] = {
        {"both", "secret", "token-1"},
        {"a token without a password, as after a logout", "", "token-2"},
        {"neither", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Credentials are saved first so that the second save has something to replace. In the
        // cases with empty values, a save that skipped empty ones would leave the word before in
        // the credential store.
        core().configSystem.password = "before";
        core().configSystem.regtoken = "before";
        saves().ConfigSave();
        core().configSystem.password = c.password;
        core().configSystem.regtoken = c.regtoken;
        saves().ConfigSave();
        EXPECT_EQ(world.credentials().Read(SaveController::kPasswordName), c.password);
        EXPECT_EQ(world.credentials().Read(SaveController::kRegtokenName), c.regtoken);

        world.ReopenStore();
        ASSERT_TRUE(world.core().saveController.ConfigLoad());
        EXPECT_EQ(world.core().configSystem.password, c.password);
        EXPECT_EQ(world.core().configSystem.regtoken, c.regtoken);
        EXPECT_EQ(world.preferences().GetString("configsystem").find("before"), std::string::npos);
    }
}

TEST_F(PersistenceFixture, ADamagedConfigurationKeepsTheCurrentRecord) {
    core().configSystem.boardbgcolor = 3;
    core().configSystem.login = "kept@example.org";
    // The texts are broken off, carry a wrong field type, are an array, are null, are not JSON at
    // all, or have a number where a name belongs. After each one the old colour and login must
    // still be there.
    for (const char* text : {"{\"sfx\":true", "{\"sfx\":\"yes\"}", "[1,2]", "null", "garbage",
                             "{\"playernames\":[1]}"}) {
        store().SetString("configsystem", text);
        EXPECT_FALSE(saves().ConfigLoad()) << text;
        EXPECT_EQ(core().configSystem.boardbgcolor, 3) << text;
        EXPECT_EQ(core().configSystem.login, "kept@example.org") << text;
    }
    // A readable record lacking fields replaces it, with defaults for what is missing.
    store().SetString("configsystem", R"({"music":true,"unknown":5})");
    EXPECT_TRUE(saves().ConfigLoad());
    EXPECT_TRUE(core().configSystem.music);
    // The colour was 3 before the load and is missing from the new record, so it falls back to its
    // default and is not kept from memory.
    EXPECT_EQ(core().configSystem.boardbgcolor, 0);
}

TEST_F(PersistenceFixture, EverythingSurvivesARestart) {
    core().configSystem.systemlanguage = 1;
    core().configSystem.playernames = {"Ann", "Bob"};
    saves().ConfigSave();
    core().gameShop.coin = 9;
    saves().ShopSave();
    settings().indexrubber = 1;
    saves().GameSettingsSave();
    // The hand is noted as text before the restart, since the live state it comes from is replaced
    // by the load.
    const std::string hand = CardsText(world.state().cardsonfield.cardshandlist[2].cardslist);
    Step();
    Step();

    world.ReopenStore();
    SaveController& fresh = world.core().saveController;

    ASSERT_TRUE(fresh.ConfigLoad());
    EXPECT_EQ(world.core().configSystem.systemlanguage, 1);
    EXPECT_EQ(world.core().configSystem.playernames, (std::vector<std::string>{"Ann", "Bob"}));
    ASSERT_TRUE(fresh.ShopLoad());
    EXPECT_EQ(world.core().gameShop.coin, 9);
    // The settings are loaded before the saved game because the key of the save depends on the
    // mode and variant in them.
    fresh.GameSettingsLoad();
    EXPECT_EQ(world.state().gameSettings.indexrubber, 1);
    ASSERT_TRUE(fresh.GameStateCheck());
    fresh.GameStateLoad();
    EXPECT_EQ(world.state().gameTurn.gameturnindex, 2);
    // Fatal, because the next check reads the hand of the third seat.
    ASSERT_EQ(world.state().players.Count(), 3);
    EXPECT_EQ(CardsText(world.state().cardsonfield.cardshandlist[2].cardslist), hand);
    EXPECT_TRUE(fresh.GameStateCheckBack());
}

// The store must hold, byte for byte, the text the JSON library itself gives for the saved list,
// whatever the steps did: trimming, stepping back, a load, texts that need escaping.
TEST(PersistenceText, TheStoredListIsTheLibrarysTextOfTheWholeList) {
    // The version text holds quotes, a tab and a letter outside ASCII, so the start of the stored
    // list needs escaping as well as the states in it.
    TestWorld world(3, "1.0 \"β\"\t");
    ASSERT_TRUE(PlayToMidTrick(world.core(), 3));
    SaveController& saves = world.core().saveController;
    GameState& state = world.state();
    const std::string key = "savestates_0_0";
    // Builds the expected text from the list in memory with the JSON library and compares it with
    // the stored one. It is compact, leaves letters outside ASCII as they are and puts the
    // replacement character in place of invalid UTF-8, where the strict mode would throw.
    // LatestSavedText must match the last entry, or be empty when the list is.
    auto expectStoredIsTheList = [&](const char* after) {
        SCOPED_TRACE(after);
        const std::string expected =
            json::ToValue(saves.gameStateSaves)
                .dump(-1, ' ', false, json::Value::error_handler_t::replace);
        EXPECT_EQ(world.preferences().GetString(key), expected);
        const auto& list = saves.gameStateSaves.gameStatesSaveList;
        EXPECT_EQ(saves.LatestSavedText(), list.empty() ? "" : json::Write(list.back()));
    };
    auto step = [&](const char* name) {
        ++state.gameTurn.gameturnindex;
        // Each step carries a different name, so a text kept from an earlier step would not match.
        state.players.playerslist[1].dataplayer.playername = name;
        saves.GameStateAddSave(CoreController::limitsaves);
    };
    step("first");
    expectStoredIsTheList("one step");
    step("Игрок \"2\"\n");
    expectStoredIsTheList("two steps");
    // The card is moved, not copied, so the saved state still holds it once while two of its card
    // lists change.
    state.cardsonfield.beatoff.cardslist.push_back(state.cardsonfield.deck.cardslist.back());
    state.cardsonfield.deck.cardslist.pop_back();
    // The byte ff can never occur in UTF-8, so this name forces the replacement. The space after
    // it also ends the hex escape.
    step("broken \xff name");
    expectStoredIsTheList("three steps, the oldest dropped");
    // The entry with the broken name is dropped here, so the list that is loaded later holds the
    // second step and the one after the step back.
    saves.GameStateBack();
    expectStoredIsTheList("a step back");
    step("after the step back");
    world.ReopenStore();
    ASSERT_TRUE(world.core().saveController.GameStateLoad());
    world.state().gameTurn.gameturnindex += 1;
    world.core().saveController.GameStateAddSave(CoreController::limitsaves);
    // The helpers above hold references to the controller from before the reopening, so from here
    // on the new one is used and the comparison is written out.
    SaveController& reloaded = world.core().saveController;
    EXPECT_EQ(world.preferences().GetString(key),
              json::ToValue(reloaded.gameStateSaves)
                  .dump(-1, ' ', false, json::Value::error_handler_t::replace))
        << "a step after a load";
    reloaded.GameStateErase();
    EXPECT_EQ(reloaded.LatestSavedText(), "");
}

// The enum fields are saved as the numbers they always were, and read back as the same values:
// the saved game, the settings of its mode and variant (also in the key) and the configuration.
TEST(PersistenceText, EnumFieldsAreStoredAsTheirNumbersAndReadBack) {
    TestWorld world(1, "test-1");
    // The sample brings its own mode, Net with the number 2, and the variant Krevel with 1, which
    // is why the keys below end in 2_1.
    world.state() = EnumStateSample();
    world.core().configSystem.sortplayercards = GameSortPlayerCards::suitdecrease;
    world.core().configSystem.gamespeed = GameSpeed::Fast;
    // The default is true, so false shows after the load that the stored value was read and not
    // merely defaulted.
    world.core().configSystem.hidehands = false;
    SaveController& saves = world.core().saveController;
    saves.GameStateAddSave(CoreController::limitsaves);
    saves.GameSettingsSave();
    saves.ConfigSave();

    EXPECT_EQ(saves.LatestSavedText(), kEnumStateSampleText);
    EXPECT_EQ(
        world.preferences().GetString("savestates_2_1"),
        R"({"ver":"test-1","gameStatesSaveList":[)" + std::string(kEnumStateSampleText) + "]}");
    // Whole texts are compared, so the order of the fields, their names and the numbers of the
    // enums are all fixed. Renumbering an enum or renaming a field would break records that are
    // already stored, and fails here first.
    EXPECT_EQ(world.preferences().GetString("gamesettings_2_1"),
              R"({"version":0,"onlyfriends":false,"indexgametype":2,"indexlanguage":0,)"
              R"("indexlevelbot":0,"indexmaxplayers":0,"indextimerstarted":0,"indexrubber":0,)"
              R"("indexpenaltyscore":2,"maxscore":31,"maxcardsindeck":4,"maxcardsinhand":1,)"
              R"("maxcardsdistribution":1,"trumpcount":1,"indexgamename":1})");
    EXPECT_EQ(world.preferences().GetString("configsystem"),
              R"({"sfx":false,"music":false,"vibro":false,"robotistopscore":true,)"
              R"("myturnfx":true,"markcards":true,"sortplayercards":1,"boardbgcolor":0,)"
              R"("playernames":[],"limitplayers":4,"limitsaves":2,"startselectlang":true,)"
              R"("systemlanguage":0,"indexgamename":0,"regtoken":"","login":"","password":"",)"
              R"("selectshirt":0,"selectface":0,"gamespeed":1,"hidehands":false})");

    world.ReopenStore();
    CoreController& core = world.core();
    // After the reopening the settings are at their defaults again, so the mode and variant have
    // to be set for the load to find savestates_2_1.
    core.gameState.gameSettings.indexgametype = GameType::Net;
    core.gameState.gameSettings.indexgamename = GameName::Krevel;
    ASSERT_TRUE(core.saveController.GameStateLoad());
    ASSERT_TRUE(core.saveController.ConfigLoad());
    EXPECT_EQ(json::Write(core.gameState), kEnumStateSampleText);
    const GameState& loaded = core.gameState;
    // The text comparison proves the numbers; these checks tie the numbers to the enum names the
    // code works with.
    EXPECT_EQ(loaded.gameSettings.indexgametype, GameType::Net);
    EXPECT_EQ(loaded.players.playerslist.at(1).dataplayer.playertype, PlayerType::Online);
    EXPECT_EQ(loaded.players.playerslist.at(1).netdatalogin.status, PlayerNetStatus::leftgame);
    EXPECT_EQ(loaded.players.playerslist.at(1).datagamescore.resultat, ScoreResultat::outgame);
    EXPECT_EQ(loaded.gameTurn.gameturnevent, GameTurnEvent::preturn);
    EXPECT_EQ(loaded.gameTurn.gameHistory.anyeventcards, GameHistoryEnyEvent::prepare);
    EXPECT_EQ(loaded.gameTurn.turnPlayers.at(1).turnevent, PlayerTurnEvent::Trick);
    EXPECT_EQ(core.configSystem.sortplayercards, GameSortPlayerCards::suitdecrease);
    EXPECT_EQ(core.configSystem.gamespeed, GameSpeed::Fast);
    EXPECT_FALSE(core.configSystem.hidehands);

    // A record stored before the game speed existed still reads, at the default pace.
    world.preferences().SetString("configsystem", R"({"sfx":true,"selectface":1})");
    ASSERT_TRUE(core.saveController.ConfigLoad());
    EXPECT_TRUE(core.configSystem.sfx);
    EXPECT_EQ(core.configSystem.selectface, 1);
    EXPECT_EQ(core.configSystem.gamespeed, GameSpeed::Relaxed);
    // ... and, before the hands were hidden, hides them: the setting's default is on.
    EXPECT_TRUE(core.configSystem.hidehands);
}

// A committed step must be in the file however the program ends right after it: a child process
// saves steps and is killed while its store is still open; the file then resumes at the last one.
TEST(PersistenceDurability, TheLastCommittedStepSurvivesTheProgramBeingKilled) {
    constexpr int kSteps = 5;
    // Created before the fork, so that parent and child use the same path. The stores are opened
    // after it, each process having its own, because an SQLite connection must not be carried
    // across a fork.
    TempFolder folder("torva-kill");
    // The child reports through this pipe that its saves are done. Without it the kill could come
    // before the last step.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Log log;
        Random random(7);
        Clock clock;
        PreferenceStore store(folder.path(), log);
        CredentialStore credentials(log, nullptr);
        CoreController core(WorldServices{random, clock, log, store, credentials, "test-1"});
        // The child leaves by _exit, which runs no destructors and no exit handlers; a normal
        // return would carry on with the test program in a second process. The exit closes the
        // child's end of the pipe, so the parent's read returns 0 and the test fails instead of
        // waiting.
        if (!PlayToMidTrick(core, 3)) _exit(3);
        for (int step = 1; step <= kSteps; ++step) {
            core.gameState.gameTurn.gameturnindex = step;
            core.saveController.GameStateAddSave(CoreController::limitsaves);
        }
        store.SetString("unflushed", "lost");  // never committed: the kill takes it away
        const char done = 'k';
        if (write(ready[1], &done, 1) != 1) _exit(4);
        // A loop, because pause returns after a signal that was handled.
        for (;;) pause();  // killed here, with the store open and nothing closed
    }
    // The parent gives up its own writing end; while it stayed open, the read below would never
    // see the end of the pipe if the child left early.
    close(ready[1]);
    char done = 0;
    ASSERT_EQ(read(ready[0], &done, 1), 1);
    close(ready[0]);
    // SIGKILL cannot be caught, so the child has no chance to flush or close its store.
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    // Waiting makes sure the child is gone, and its file locks with it, before the parent opens
    // the same store. The status must show a signal: a child that had exited by itself would prove
    // nothing.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    // The steps sit in the write-ahead log that the killed program left behind.
    const std::filesystem::path wal = folder.path() / "preferences.sqlite-wal";
    // This is checked before the store is opened again, since SQLite normally removes the log when
    // the last connection closes. Its presence shows that no orderly close took place.
    ASSERT_TRUE(std::filesystem::exists(wal));
    EXPECT_GT(std::filesystem::file_size(wal), 0u);

    Log log;
    Random random(1);
    Clock clock;
    PreferenceStore store(folder.path(), log);
    CredentialStore credentials(log, nullptr);
    CoreController core(WorldServices{random, clock, log, store, credentials, "test-1"});
    ASSERT_TRUE(core.saveController.GameStateCheck());
    ASSERT_TRUE(core.saveController.GameStateLoad());
    // The child saved steps 1 to 5 at a depth of two, so the file resumes at 5 and has 4 below it
    // for a step back.
    EXPECT_EQ(core.gameState.gameTurn.gameturnindex, kSteps);
    ASSERT_EQ(core.saveController.gameStateSaves.gameStatesSaveList.size(), 2u);
    EXPECT_EQ(core.saveController.gameStateSaves.gameStatesSaveList[0].gameTurn.gameturnindex,
              kSteps - 1);
    EXPECT_FALSE(store.HasKey("unflushed"));
}

TEST(PersistenceVersions, AListOfAnotherVersionIsNotOffered) {
    TestWorld world(1, "2.0.0");
    ASSERT_TRUE(PlayToMidTrick(world.core(), 2));
    Saves list;
    list.ver = "1.9.9";
    list.gameStatesSaveList.push_back(world.state());
    // Both lists hold the same playable state and differ in the version alone, so the refusal here
    // and the acceptance below can have no other cause.
    world.preferences().SetString("savestates_0_0", json::Write(list));
    EXPECT_FALSE(world.core().saveController.GameStateCheck());
    list.ver = "2.0.0";
    world.preferences().SetString("savestates_0_0", json::Write(list));
    EXPECT_TRUE(world.core().saveController.GameStateCheck());
}

}  // namespace
}  // namespace torva::test
