// The configuration's start-up: default names for the seats and the language of the first start,
// with the device's locale given by the test.
#include <cctype>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/menus/MenuWorld.h"

namespace torva::test {
namespace {

using Locale = std::map<std::string, std::string>;

// The returned function holds its own copy of the map, so it stays valid after the argument is
// gone. A variable missing from the map reads as an empty string, just like one that is unset.
MenuConfigSystem::Environment LocaleOf(Locale locale) {
    return [locale](const char* name) {
        const auto found = locale.find(name);
        return found != locale.end() ? found->second : std::string();
    };
}

// Has to run before the world's Start, which reads this record.
void StoreConfig(MenuWorld& world, const ConfigSystem& config) {
    world.core().preferences().SetString("configsystem", json::Write(config));
}

TEST(MenuConfigSystemTest, AFirstStartNamesEverySeat) {
    MenuWorld world;
    world.Start();
    const std::vector<std::string> expected = {"№1", "№2", "№3", "№4"};
    // The names are checked in the running configuration and in the store, because defaults kept
    // only in memory would not count as saved.
    EXPECT_EQ(world.core().configSystem.playernames, expected);
    EXPECT_EQ(world.Stored<ConfigSystem>("configsystem")->playernames, expected);
}

TEST(MenuConfigSystemTest, StoredNamesStayAndOnlyMissingSeatsGetDefaults) {
    MenuWorld world;
    ConfigSystem config;
    // Two names for four seats: the gaps are filled by seat number, so the third seat becomes "№3"
    // and the numbering does not begin again at 1.
    config.playernames = {"Аня", "Боря"};
    StoreConfig(world, config);
    world.Start();
    EXPECT_EQ(world.core().configSystem.playernames,
              (std::vector<std::string>{"Аня", "Боря", "№3", "№4"}));
}

TEST(MenuConfigSystemTest, ADamagedSeatCountNeverMakesMoreThanTheDeviceKeeps) {
    MenuWorld world;
    ConfigSystem config;
    // Taken at its word, this count would ask for two billion names. The list stops at the
    // constant limit, whatever the record says.
    config.limitplayers = 2000000000;
    StoreConfig(world, config);
    world.Start();
    EXPECT_EQ(world.core().configSystem.playernames.size(),
              static_cast<size_t>(CoreController::limitplayers));
}

struct LocaleCase {
    Locale locale;
    int language;
};

class FirstStartLanguageTest : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(FirstStartLanguageTest, TakesTheDevicesLanguageWithoutAsking) {
    MenuWorld world(LocaleOf(GetParam().locale));
    int announced = 0;
    // Subscribed before Start, since the language is announced during it and a later listener
    // would miss that.
    world.language.GlobalChangeLang.Add([&] { ++announced; });
    world.Start();
    const int expected = GetParam().language;
    EXPECT_EQ(world.language.selectlang(), expected);
    EXPECT_GE(announced, 1);
    EXPECT_FALSE(world.ask->shown());
    const auto stored = world.Stored<ConfigSystem>("configsystem");
    // Fatal, because the lines below dereference the optional.
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->systemlanguage, expected);
    // The flag is now off in the store, which makes the next start a later one that keeps this
    // language.
    EXPECT_FALSE(stored->startselectlang);
    EXPECT_EQ(world.mainMenu().title().text, expected == Language::kRussian ? "Торва" : "Torva");
}

// Only Russian gives Russian; German, "C" and no setting at all give English. LC_MESSAGES and
// LC_ALL each win over LANG, so LC_ALL "C" yields English although LANG says Russian.
INSTANTIATE_TEST_SUITE_P(
    Locales, FirstStartLanguageTest,
    ::testing::Values(LocaleCase{{{"LANG", "ru_RU.UTF-8"}}, Language::kRussian},
                      LocaleCase{{{"LANG", "en_GB.UTF-8"}}, Language::kEnglish},
                      LocaleCase{{{"LANG", "de_DE.UTF-8"}}, Language::kEnglish},
                      LocaleCase{{}, Language::kEnglish},
                      LocaleCase{{{"LC_MESSAGES", "ru_UA"}, {"LANG", "en_US"}}, Language::kRussian},
                      LocaleCase{{{"LC_ALL", "ru_RU"}, {"LANG", "en_US"}}, Language::kRussian},
                      LocaleCase{{{"LC_ALL", "C"}, {"LANG", "ru_RU"}}, Language::kEnglish}),
    [](const auto& tc) {
        std::string name;
        // For LANG set to ru_RU.UTF-8 this gives LANG_ru_RU_UTF_8_ once the other characters are
        // replaced, as GoogleTest accepts only letters, digits and underscores. The map is sorted
        // by key, so a name does not depend on the order written in the case.
        for (const auto& [variable, value] : tc.param.locale) name += variable + "_" + value + "_";
        for (char& c : name) {
            // The cast is needed because isalnum is undefined for negative values, which a plain
            // char can hold.
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        return name.empty() ? std::string("Unset") : name;
    });

// The faces at a start: lettered in the device's language at the first, the player's own later.
struct FaceCase {
    const char* name;
    Locale locale;
    std::optional<int> storedFace;  // none: the first start
    int face;
};

class StartFacesTest : public ::testing::TestWithParam<FaceCase> {};

TEST_P(StartFacesTest, TheFirstStartLettersTheFacesInItsLanguageALaterOneKeepsTheChoice) {
    MenuWorld world(LocaleOf(GetParam().locale));
    // Without a stored face no record is written at all, and that is what makes the start a first
    // one.
    if (GetParam().storedFace) {
        ConfigSystem config;
        config.startselectlang = false;
        config.systemlanguage = Language::kRussian;
        config.selectface = *GetParam().storedFace;
        StoreConfig(world, config);
    }
    world.Start();
    EXPECT_EQ(world.core().configSystem.selectface, GetParam().face);
    const auto stored = world.Stored<ConfigSystem>("configsystem");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->selectface, GetParam().face);
}

// In the later starts the stored face contradicts the device: en_GB would give 1 at a first start
// but the stored 0 stays, and ru_RU would give 0 but 1 stays.
INSTANTIATE_TEST_SUITE_P(
    Starts, StartFacesTest,
    ::testing::Values(FaceCase{"FirstRussian", {{"LANG", "ru_RU.UTF-8"}}, std::nullopt, 0},
                      FaceCase{"FirstEnglish", {{"LANG", "en_GB.UTF-8"}}, std::nullopt, 1},
                      FaceCase{"FirstOther", {{"LANG", "de_DE.UTF-8"}}, std::nullopt, 1},
                      FaceCase{"FirstUnset", {}, std::nullopt, 1},
                      FaceCase{"LaterEnglishKeepsRussianFaces", {{"LANG", "en_GB"}}, 0, 0},
                      FaceCase{"LaterRussianKeepsEnglishFaces", {{"LANG", "ru_RU"}}, 1, 1}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(MenuConfigSystemTest, LaterStartsKeepTheChosenLanguage) {
    // The device says Russian and the record says English, so the result shows which of the two
    // wins.
    MenuWorld world(LocaleOf({{"LANG", "ru_RU.UTF-8"}}));
    ConfigSystem config;
    config.startselectlang = false;
    config.systemlanguage = Language::kEnglish;
    StoreConfig(world, config);
    int announced = 0;
    world.language.GlobalChangeLang.Add([&] { ++announced; });
    world.Start();
    EXPECT_EQ(world.language.selectlang(), Language::kEnglish);
    // Even an unchanged language is announced, exactly once, so the texts are set at each start.
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(world.mainMenu().ButFriend().label().text, "With friends");
}

}  // namespace
}  // namespace torva::test
