// Tests of the local best-players table in the preference store: reading it, merging the players
// of a finished game by name and type, who may enter, its order, the limit of 100 entries, and the
// standing entry of the chosen variant.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/CoreController.h"
#include "engine/Json.h"
#include "engine/PreferenceStore.h"
#include "tests/support/TestWorld.h"

namespace torva::test {
namespace {

// A finished game's player with one standing entry of the variant.
Player Finished(const std::string& name, PlayerType type, int exp,
                const std::string& date = "2026/12/23 10:00:00") {
    Player player;
    player.dataplayer.playername = name;
    player.dataplayer.playertype = type;
    // The index 2 and the score 99 are marks: a player newly entered in the table must not bring
    // them along, which the merging test checks.
    player.dataplayer.playerindex = 2;
    player.datagamescore.score = 99;
    Data& data = player.datatopscore.datalist.emplace_back();
    data.exp = exp;
    // Whole-number division, so 25 gives 2 wins and 5 gives none; the wins show which standing an
    // entry was taken from.
    data.win = exp / 10;
    data.date = date;
    return player;
}

// The tests put a table into the store, let the score controller update it and read the stored
// text back, so they check what is really kept and not only what a call returns.
class BestPlayersFixture : public ::testing::Test {
protected:
    ScoreController& score() { return world.core().scoreController; }
    PreferenceStore& store() { return world.preferences(); }

    // Writes straight to the store without the controller's rules, so a test can begin with any
    // table, even one in an order the controller would not leave.
    void StoreTable(const BestPlayers& table, int variant = 0) {
        store().SetString(ScoreController::LocalScoreKey(variant), json::Write(table));
        store().Flush();
    }
    // The stored table as "name:exp" in its order.
    std::vector<std::string> StoredTable(int variant = 0) {
        const auto table =
            json::Read<BestPlayers>(store().GetString(ScoreController::LocalScoreKey(variant)));
        // A missing or damaged table becomes a single word in the result, so a comparison fails
        // with a readable message.
        if (!table) return {"unreadable"};
        std::vector<std::string> entries;
        for (const Player& player : table->players) {
            // Only the first standing is shown; at(0) throws if an entry was stored without one.
            entries.push_back(player.dataplayer.playername + ":" +
                              std::to_string(player.datatopscore.datalist.at(0).exp));
        }
        return entries;
    }
    // A stored table of `count` entries S0 ... in order, S0 the strongest.
    void StoreOrderedTable(int count) {
        BestPlayers table;
        for (int i = 0; i < count; ++i) {
            // The experience falls by one per entry: S0 has 1000, S50 has 950 and, in a table of
            // 100, S99 has 901.
            table.players.push_back(Finished("S" + std::to_string(i), PlayerType::Human, 1000 - i));
        }
        StoreTable(table);
    }

    TestWorld world;
};

TEST_F(BestPlayersFixture, AMissingOrDamagedTableReadsAsEmpty) {
    // Nothing has been stored yet, so this is the case of a missing key; the loop below covers
    // texts that are present but unusable.
    EXPECT_TRUE(score().GetLocalBestPlayers().players.empty());
    for (const char* text :
         {"", "garbage", R"({"players":5})", R"({"players":[{"dataplayer":3}]})", "[]"}) {
        store().SetString("localscore_0", text);
        // The texts fail at different depths: no JSON, a number where the list belongs, a bad
        // player inside a proper list, and a list at the top. Nothing half read may remain,
        // neither a player nor the title.
        const BestPlayers table = score().GetLocalBestPlayers();
        EXPECT_TRUE(table.players.empty()) << text;
        EXPECT_TRUE(table.title.empty()) << text;
    }
    BestPlayers stored;
    stored.title = "best";
    stored.players.push_back(Finished("Ann", PlayerType::Human, 4));
    StoreTable(stored);
    // A proper table is read back through the same call, which shows that the empty results above
    // come from the damage.
    EXPECT_EQ(score().GetLocalBestPlayers().players.size(), 1u);
    world.core().configSystem.indexgamename =
        GameName::Krevel;  // the other variant has no table yet
    EXPECT_TRUE(score().GetLocalBestPlayers().players.empty());
}

TEST_F(BestPlayersFixture, PlayersAreMergedByNameAndTypeAndSortedByExp) {
    BestPlayers stored;
    stored.players = {Finished("Ann", PlayerType::CPU, 30), Finished("Ann", PlayerType::Human, 10),
                      Finished("Old", PlayerType::Human, 8)};
    StoreTable(stored);

    // Ann the human is already stored with 10 and gets the 25 of this game, not the sum of 35; Ann
    // the robot is another entry and keeps her 30.
    score().UpdateLocalListBestPlayers({
        Finished("Ann", PlayerType::Human, 25), Finished("Bob", PlayerType::Human, 5),
        Finished("Cid", PlayerType::CPU, 7),
        Finished("Dan", PlayerType::Human, 0),  // no experience: skipped
    });

    EXPECT_EQ(StoredTable(),
              (std::vector<std::string>{"Ann:30", "Ann:25", "Old:8", "Cid:7", "Bob:5"}));
    const BestPlayers table = score().GetLocalBestPlayers();
    const Player& ann = table.players[1];
    EXPECT_EQ(ann.dataplayer.playertype, PlayerType::Human);
    // The wins came with the new standing: 25 / 10 = 2, where the stored entry had 1 and adding
    // them would give 3.
    EXPECT_EQ(ann.datatopscore.datalist[0].win, 2);
    // A new entry carries only the name, the type and the standing.
    const Player& bob = table.players[4];
    EXPECT_EQ(bob.dataplayer.playerindex, -1);
    EXPECT_EQ(bob.datagamescore.score, 0);
    EXPECT_EQ(bob.datatopscore.datalist[0].exp, 5);
}

TEST_F(BestPlayersFixture, OnlyPlayersWithAStandingEnter) {
    Player empty = Finished("Eve", PlayerType::Human, 9);
    empty.datatopscore.datalist.clear();
    Player firstEntryWeak = Finished("Fay", PlayerType::Human, 0);
    // Fay has 50 in her second entry but 0 in her first, and only the first decides whether she
    // may enter.
    firstEntryWeak.datatopscore.datalist.push_back(
        Finished("x", PlayerType::Human, 50).datatopscore.datalist[0]);
    // Gus is below zero and Hal has the least that is enough, so the border lies between 0 and 1.
    score().UpdateLocalListBestPlayers({empty, firstEntryWeak,
                                        Finished("Gus", PlayerType::Human, -4),
                                        Finished("Hal", PlayerType::Human, 1)});
    EXPECT_EQ(StoredTable(), (std::vector<std::string>{"Hal:1"}));
}

TEST_F(BestPlayersFixture, RobotsEnterOnlyWhenTheConfigurationAllows) {
    world.core().configSystem.robotistopscore = false;
    score().UpdateLocalListBestPlayers(
        {Finished("Bot", PlayerType::CPU, 40), Finished("Ann", PlayerType::Human, 3)});
    EXPECT_EQ(StoredTable(), (std::vector<std::string>{"Ann:3"}));

    // The setting is read at each update, so a robot turned away before can enter now, and Ann's
    // entry from the first update stays.
    world.core().configSystem.robotistopscore = true;
    score().UpdateLocalListBestPlayers({Finished("Bot", PlayerType::CPU, 40)});
    EXPECT_EQ(StoredTable(), (std::vector<std::string>{"Bot:40", "Ann:3"}));
}

TEST_F(BestPlayersFixture, EqualExpPutsTheEarlierDateFirst) {
    // Early and Late are tied at 12, so the date decides between them; Top has the latest date of
    // all and still leads, because experience is compared first.
    score().UpdateLocalListBestPlayers({
        Finished("Late", PlayerType::Human, 12, "2026/12/23 10:00:01"),
        Finished("Early", PlayerType::Human, 12, "2026/12/22 23:59:59"),
        Finished("Top", PlayerType::Human, 13, "2026/12/24 00:00:00"),
    });
    EXPECT_EQ(StoredTable(), (std::vector<std::string>{"Top:13", "Early:12", "Late:12"}));
}

TEST_F(BestPlayersFixture, TheTableIsStoredUnderTheChosenVariant) {
    world.core().configSystem.indexgamename = GameName::Krevel;
    score().UpdateLocalListBestPlayers({Finished("Ann", PlayerType::Human, 3)});
    // The key ends in the variant's number: Krevel is 1, and the table of variant 0 must not even
    // be created.
    EXPECT_EQ(StoredTable(1), (std::vector<std::string>{"Ann:3"}));
    EXPECT_FALSE(store().HasKey("localscore_0"));
    // Reopening leaves only what was written out, so the key is found only if the update itself
    // flushed the store.
    world.ReopenStore();  // flushed
    EXPECT_TRUE(world.preferences().HasKey("localscore_1"));
}

TEST_F(BestPlayersFixture, AFullTableDropsItsTwoWeakestStoredEntriesForTwoNewOnes) {
    StoreOrderedTable(100);
    // Both names are new, so two places are needed: 100 - 2 + 2 = 100. The places are taken from
    // the stored entries, whatever the newcomers have.
    score().UpdateLocalListBestPlayers(
        {Finished("New1", PlayerType::Human, 1), Finished("New2", PlayerType::Human, 500)});
    const std::vector<std::string> table = StoredTable();
    ASSERT_EQ(table.size(), 100u);
    auto has = [&](const std::string& entry) {
        return std::find(table.begin(), table.end(), entry) != table.end();
    };
    EXPECT_FALSE(has("S98:902"));
    EXPECT_FALSE(has("S99:901"));
    EXPECT_TRUE(has("S97:903"));
    EXPECT_TRUE(has("New1:1"));  // kept although it is the weakest now
    EXPECT_TRUE(has("New2:500"));
    EXPECT_EQ(table.back(), "New1:1");
    EXPECT_EQ(table.front(), "S0:1000");
}

TEST_F(BestPlayersFixture, ATableOfNinetyNineKeepsBothNewPlayers) {
    StoreOrderedTable(99);
    // With 99 stored, 99 + 2 = 101 is one too many, so just one stored entry goes, not one for
    // each newcomer.
    score().UpdateLocalListBestPlayers(
        {Finished("New1", PlayerType::Human, 2), Finished("New2", PlayerType::Human, 3)});
    const std::vector<std::string> table = StoredTable();
    ASSERT_EQ(table.size(), 100u);
    auto has = [&](const std::string& entry) {
        return std::find(table.begin(), table.end(), entry) != table.end();
    };
    EXPECT_TRUE(has("New1:2"));
    EXPECT_TRUE(has("New2:3"));
    EXPECT_FALSE(has("S98:902"));  // the weakest stored entry makes the room
    EXPECT_TRUE(has("S97:903"));
}

TEST_F(BestPlayersFixture, MergingIntoAFullTableDropsNothing) {
    StoreOrderedTable(100);
    // S50 is matched by name and type, so no place is needed: its 950 becomes 2000, it moves to
    // the front, and the weakest entry, S99, stays.
    score().UpdateLocalListBestPlayers({Finished("S50", PlayerType::Human, 2000)});
    const std::vector<std::string> table = StoredTable();
    ASSERT_EQ(table.size(), 100u);
    EXPECT_EQ(table.front(), "S50:2000");
    EXPECT_EQ(table.back(), "S99:901");
}

TEST_F(BestPlayersFixture, LookupByNameNeedsTheSameType) {
    BestPlayers table;
    table.players = {Finished("Ann", PlayerType::CPU, 1), Finished("Ann", PlayerType::Human, 2)};
    // The result points into the table passed in, here at its second entry: the first has the
    // right name but the wrong type.
    EXPECT_EQ(
        ScoreController::GetPlayerByNameFromTopList(Finished("Ann", PlayerType::Human, 0), table),
        &table.players[1]);
    EXPECT_EQ(
        ScoreController::GetPlayerByNameFromTopList(Finished("Ann", PlayerType::Online, 0), table),
        nullptr);
    // Upper and lower case matter in names: "ann" is not found although "Ann" with the same type
    // is there.
    EXPECT_EQ(
        ScoreController::GetPlayerByNameFromTopList(Finished("ann", PlayerType::CPU, 0), table),
        nullptr);
}

TEST_F(BestPlayersFixture, TheStandingEntryOfTheVariantIsAppendedOnce) {
    world.core().configSystem.indexgamename = GameName::Krevel;
    // A new entry is stamped with the current time, so the clock is fixed to make its date
    // predictable.
    world.clock().SetFixed(datetime::Parse("2026/12/24 08:30:00"));
    Player player = Finished("Ann", PlayerType::Human, 6);  // holds an entry of variant 0

    // The call returns a reference into the player's own list, so the 17 written through it is
    // what the later lookups must find.
    Data& entry = score().FindNetScoreOnField(player);
    entry.exp = 17;
    ASSERT_EQ(player.datatopscore.datalist.size(), 2u);
    EXPECT_EQ(player.datatopscore.datalist[1].field, 1);
    EXPECT_EQ(player.datatopscore.datalist[1].date, "2026/12/24 08:30:00");
    EXPECT_EQ(player.datatopscore.datalist[1].win, 0);

    // The second call finds the entry by its variant; had it appended another, the experience
    // would be 0 and the list would hold three.
    EXPECT_EQ(score().FindNetScoreOnField(player).exp, 17);
    EXPECT_EQ(player.datatopscore.datalist.size(), 2u);
    // Back at variant 0, the lookup returns the first entry with its 6, untouched by the write to
    // the other variant.
    world.core().configSystem.indexgamename = GameName::Torva;
    EXPECT_EQ(score().FindNetScoreOnField(player).exp, 6);
    EXPECT_EQ(player.datatopscore.datalist.size(), 2u);
}

}  // namespace
}  // namespace torva::test
