// Integration tests of the preference store on a real SQLite file in a temporary folder: values,
// commits and reopening, damaged or unusable files, size and untrusted keys.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "tests/support/TestWorld.h"

namespace torva::test {
namespace {

namespace fs = std::filesystem;

// Runs the preference store against real files in a temporary folder and checks which values
// outlive it and when it falls back to memory. Tests usually write through one store, end it with
// reset or a scope, then open another on the same folder to see what reached the disk. That order
// matters, because a live store keeps its file to itself and a second one would hold its values in
// memory. The helpers write and read raw bytes beside the store, list files that were moved aside
// and search the log, which collects messages from each store a test opens.
class PreferenceStoreTest : public ::testing::Test {
protected:
    // The store lives on the heap so that a test can end it at a chosen moment with reset, which
    // commits and releases the file.
    std::unique_ptr<PreferenceStore> Open(const fs::path& folder) {
        return std::make_unique<PreferenceStore>(folder, log_);
    }
    std::unique_ptr<PreferenceStore> Open() { return Open(temp_.path()); }

    fs::path StorePath() const { return temp_.path() / "preferences.sqlite"; }

    // Binary mode keeps the bytes exact, and truncation replaces whatever was there, including a
    // healthy database. The stream closes at return, so the store finds the complete file.
    void WriteFile(const fs::path& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    std::string ReadFile(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // SQLite may keep "-wal" and "-shm" companions beside a database. They are left out so that
    // one damaged database counts as one file.
    std::vector<fs::path> DamagedFiles() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(temp_.path())) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("preferences.sqlite.damaged-") && !name.ends_with("-wal") &&
                !name.ends_with("-shm")) {
                found.push_back(entry.path());
            }
        }
        return found;
    }

    // Looks for a part of a line and covers the whole test so far, so a negative check also speaks
    // for stores opened earlier in it.
    bool LogMentions(const std::string& part) const {
        return std::any_of(log_.Lines().begin(), log_.Lines().end(),
                           [&](const std::string& line) { return line.find(part) != line.npos; });
    }

    // The stores are locals of the tests, so they close before the folder and the log they were
    // given are destroyed.
    TempFolder temp_;
    Log log_;
};

TEST_F(PreferenceStoreTest, KeepsTextAndIntegerValues) {
    auto store = Open();
    ASSERT_TRUE(store->Persistent());
    EXPECT_EQ(store->FilePath(), StorePath());
    EXPECT_TRUE(store->SetString("configsystem", R"({"sfx":true})"));
    EXPECT_TRUE(store->SetInt("add_try", 5));
    // This value does not fit in 32 bits, so it shows that integers keep a 64-bit range.
    EXPECT_TRUE(store->SetInt("big", -9000000000LL));
    EXPECT_TRUE(store->SetString("empty", ""));
    EXPECT_EQ(store->GetString("configsystem"), R"({"sfx":true})");
    EXPECT_EQ(store->GetInt("add_try"), 5);
    EXPECT_EQ(store->GetInt("big"), -9000000000LL);
    // An empty text is a stored value and not an absent one, so the fallback must not replace it.
    EXPECT_TRUE(store->HasKey("empty"));
    EXPECT_EQ(store->GetString("empty", "fallback"), "");
    // A later write replaces the value, also with a value of the other kind.
    EXPECT_TRUE(store->SetInt("add_try", 0));
    EXPECT_EQ(store->GetInt("add_try", 9), 0);
    EXPECT_TRUE(store->SetString("add_try", "now text"));
    EXPECT_EQ(store->GetString("add_try"), "now text");
}

// The two kinds are never converted into each other: the text "12" does not read as the number 12,
// nor the number as text. HasKey ignores the kind.
TEST_F(PreferenceStoreTest, AbsentKeyOrValueOfTheOtherKindGivesTheFallback) {
    auto store = Open();
    store->SetInt("number", 12);
    store->SetString("text", "12");
    EXPECT_EQ(store->GetString("number", "0"), "0");
    EXPECT_EQ(store->GetInt("text", -1), -1);
    EXPECT_EQ(store->GetString("missing", "0"), "0");
    EXPECT_EQ(store->GetInt("missing", 7), 7);
    EXPECT_FALSE(store->HasKey("missing"));
    EXPECT_TRUE(store->HasKey("number"));
}

TEST_F(PreferenceStoreTest, DeleteRemovesOnlyThatKey) {
    auto store = Open();
    store->SetString("savestates_0_0", "a");
    store->SetString("savestates_0_1", "b");
    // Commits both values first, so the deletion has to remove a row that is already on disk and
    // not just a pending write.
    store->Flush();
    EXPECT_TRUE(store->DeleteKey("savestates_0_0"));
    // Deleting a key that does not exist counts as success.
    EXPECT_TRUE(store->DeleteKey("never_there"));
    ASSERT_TRUE(store->Flush());
    store.reset();
    store = Open();
    EXPECT_FALSE(store->HasKey("savestates_0_0"));
    EXPECT_EQ(store->GetString("savestates_0_1"), "b");
}

TEST_F(PreferenceStoreTest, FlushedValuesSurviveReopening) {
    auto store = Open();
    store->SetString("shop", R"({"coin":8})");
    store->SetInt("themsindexbg", 3);
    ASSERT_TRUE(store->Flush());
    EXPECT_TRUE(store->Flush());  // nothing pending is still a success
    // The first store must let go of the file before the next one opens it; otherwise the new
    // store would not be persistent.
    store.reset();
    store = Open();
    EXPECT_TRUE(store->Persistent());
    EXPECT_EQ(store->GetString("shop"), R"({"coin":8})");
    EXPECT_EQ(store->GetInt("themsindexbg"), 3);
}

TEST_F(PreferenceStoreTest, AnOpenStoreKeepsItsFileToItself) {
    auto owner = Open();
    owner->SetString("before", "1");
    ASSERT_TRUE(owner->Flush());
    // A second connection on the same file waits out its busy time and keeps values in memory.
    auto second = Open();
    EXPECT_FALSE(second->Persistent());
    EXPECT_FALSE(second->HasKey("before"));
    EXPECT_TRUE(second->SetString("later", "2"));
    EXPECT_EQ(second->GetString("later"), "2");
    // Ending the second store must not disturb the owner's file, and its value "later" is lost
    // with it.
    second.reset();
    owner->SetString("pending", "3");
    owner.reset();  // closing commits and lets the file go
    auto reopened = Open();
    EXPECT_TRUE(reopened->Persistent());
    EXPECT_EQ(reopened->GetString("before"), "1");
    EXPECT_EQ(reopened->GetString("pending"), "3");
    EXPECT_FALSE(reopened->HasKey("later"));
    // A file that is merely in use must not be taken for a damaged one, or it would be moved away
    // from under its owner.
    EXPECT_TRUE(DamagedFiles().empty());
    EXPECT_FALSE(LogMentions("damaged"));
}

// No Flush is called here: leaving the scope has to commit the pending writes.
TEST_F(PreferenceStoreTest, DestroyingTheStoreCommitsPendingWrites) {
    {
        auto store = Open();
        store->SetString("enterlogin", "0");
        store->SetInt("add_try", 2);
        store->DeleteKey("nothing");
    }
    auto store = Open();
    EXPECT_EQ(store->GetString("enterlogin"), "0");
    EXPECT_EQ(store->GetInt("add_try"), 2);
}

TEST_F(PreferenceStoreTest, GarbageFileIsMovedAsideAndAFreshStoreStarts) {
    const std::string garbage(4096, '\x5a');
    // The file does not begin with SQLite's header, so it is refused as a database and not just
    // found empty.
    WriteFile(StorePath(), "not a database\n" + garbage);
    auto store = Open();
    EXPECT_TRUE(store->Persistent());
    EXPECT_FALSE(store->HasKey("configsystem"));
    EXPECT_TRUE(store->SetString("configsystem", "{}"));
    ASSERT_TRUE(store->Flush());
    store.reset();

    const auto damaged = DamagedFiles();
    ASSERT_EQ(damaged.size(), 1u);
    // The damaged bytes are kept unchanged, so someone could still try to recover them.
    EXPECT_EQ(ReadFile(damaged[0]), "not a database\n" + garbage);
    EXPECT_TRUE(LogMentions("damaged file moved aside to " + damaged[0].string()));

    // Opening again must accept the fresh file as healthy, so the count of moved files stays at
    // one.
    store = Open();
    EXPECT_EQ(store->GetString("configsystem"), "{}");
    EXPECT_EQ(DamagedFiles().size(), 1u);
}

TEST_F(PreferenceStoreTest, EveryDamagedFileIsKeptApart) {
    // Two damages within the same second must not overwrite the first file moved aside.
    WriteFile(StorePath(), "first garbage");
    // Opens and closes at once: the garbage is moved aside and a fresh database takes its place,
    // which the next write then overwrites with different garbage.
    Open().reset();
    WriteFile(StorePath(), "second garbage");
    auto store = Open();
    EXPECT_TRUE(store->Persistent());
    std::vector<std::string> contents;
    for (const auto& path : DamagedFiles()) contents.push_back(ReadFile(path));
    // Directory order is unspecified, so the contents are sorted before they are compared.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"first garbage", "second garbage"}));
}

TEST_F(PreferenceStoreTest, HealthyFileLockedByAnotherProgramIsNotMovedAside) {
    {
        auto first = Open();
        first->SetString("configsystem", "{\"sfx\":true}");
        ASSERT_TRUE(first->Flush());
    }
    // A raw SQLite connection plays the other program. The block above has closed the store first,
    // as the store would otherwise hold the file.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(StorePath().c_str(), &other), SQLITE_OK);
    // In rollback-journal mode an exclusive transaction keeps every other connection out.
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    auto store = Open();  // waits out its busy time, then gives up on the file
    EXPECT_FALSE(store->Persistent());
    EXPECT_TRUE(DamagedFiles().empty());
    EXPECT_FALSE(LogMentions("damaged"));
    // Ends the lock so that the last line can show the value intact. The store that gave up is
    // dropped first, and a new one opens the file.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    store.reset();
    EXPECT_EQ(Open()->GetString("configsystem"), "{\"sfx\":true}");
}

TEST_F(PreferenceStoreTest, FolderThatCannotBeCreatedKeepsValuesInMemory) {
    // A plain file stands where a folder is needed, so creating "data" below it has to fail.
    WriteFile(temp_.path() / "plain-file", "x");
    auto store = Open(temp_.path() / "plain-file" / "data");
    EXPECT_FALSE(store->Persistent());
    EXPECT_TRUE(store->SetString("configsystem", "{}"));
    EXPECT_TRUE(store->SetInt("add_try", 4));
    // Flush succeeds although nothing can reach the disk, so callers need no special case for a
    // store held in memory.
    EXPECT_TRUE(store->Flush());
    EXPECT_EQ(store->GetString("configsystem"), "{}");
    EXPECT_EQ(store->GetInt("add_try"), 4);
    EXPECT_TRUE(LogMentions("in memory only"));
    EXPECT_FALSE(LogMentions("damaged"));
    EXPECT_EQ(ReadFile(temp_.path() / "plain-file"), "x");
}

TEST_F(PreferenceStoreTest, PathThatIsAFolderIsLeftAloneAndValuesStayInMemory) {
    // The folder has something in it, which makes any attempt to move or replace it visible in the
    // checks below.
    fs::create_directories(StorePath() / "inside");
    auto store = Open();
    EXPECT_FALSE(store->Persistent());
    EXPECT_TRUE(store->SetString("shop", "{}"));
    EXPECT_EQ(store->GetString("shop"), "{}");
    EXPECT_TRUE(fs::is_directory(StorePath() / "inside"));
    EXPECT_TRUE(DamagedFiles().empty());
    EXPECT_TRUE(LogMentions("in memory only"));
}

TEST_F(PreferenceStoreTest, ManyValuesAndALargeValueAreWrittenWhole) {
    // One mebibyte, filled with a repeating alphabet so that lost or shifted parts would show up
    // in the comparison.
    std::string large(1 << 20, '\0');
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>('a' + i % 26);
    large[12345] = '\0';  // an embedded zero byte must not cut the text
    {
        auto store = Open();
        for (int i = 0; i < 2000; ++i) {
            // These writes stay pending together and are committed by the single Flush below.
            ASSERT_TRUE(store->SetString("key" + std::to_string(i), "value" + std::to_string(i)));
        }
        ASSERT_TRUE(store->SetString("large", large));
        ASSERT_TRUE(store->Flush());
    }
    auto store = Open();
    for (int i = 0; i < 2000; ++i) {
        ASSERT_EQ(store->GetString("key" + std::to_string(i)), "value" + std::to_string(i));
    }
    const std::string back = store->GetString("large");
    EXPECT_EQ(back.size(), large.size());
    // Compared inside EXPECT_TRUE so that a failure does not print two texts of a megabyte each.
    EXPECT_TRUE(back == large);
}

// Both stores are open at once and use the same key, so any state shared between them would mix
// the values.
TEST_F(PreferenceStoreTest, StoresOnTwoFilesAreIndependent) {
    TempFolder other;
    auto first = Open();
    auto second = Open(other.path());
    first->SetString("shared", "first");
    second->SetString("shared", "second");
    first->SetInt("only_first", 1);
    first->Flush();
    second->Flush();
    EXPECT_EQ(first->GetString("shared"), "first");
    EXPECT_EQ(second->GetString("shared"), "second");
    EXPECT_FALSE(second->HasKey("only_first"));
    second.reset();
    second = Open(other.path());
    EXPECT_EQ(second->GetString("shared"), "second");
    EXPECT_FALSE(second->HasKey("only_first"));
}

TEST_F(PreferenceStoreTest, KeysAndValuesAreStoredLiterally) {
    // Keys with quotes, SQL text, pattern signs and a placeholder must be treated as plain data.
    // The last key is given its length of 10 because a plain C string would end at the zero byte.
    // Each value carries its index, so mixed-up rows are noticed.
    const std::vector<std::string> keys = {"it's", "\"quoted\"",  "x'); DROP TABLE prefs; --",
                                           "a%",   "a_",          "?1",
                                           "",     "ключ пробел", std::string("nul\0inside", 10)};
    {
        auto store = Open();
        for (std::size_t i = 0; i < keys.size(); ++i) {
            ASSERT_TRUE(store->SetString(keys[i], keys[i] + "=" + std::to_string(i)));
        }
        store->SetString("a", "plain");
        ASSERT_TRUE(store->Flush());
    }
    auto store = Open();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(store->GetString(keys[i]), keys[i] + "=" + std::to_string(i)) << i;
    }
    EXPECT_EQ(store->GetString("a"), "plain");
    // Finding "nul" would mean that the key had been cut at its zero byte.
    EXPECT_FALSE(store->HasKey("nul"));
    // As a pattern, "a%" would also match "a_" and "a", so the survival of "a_" shows an exact
    // comparison.
    EXPECT_TRUE(store->DeleteKey("a%"));
    EXPECT_EQ(store->GetString("a_"), "a_=4");  // no pattern matching on delete
    EXPECT_FALSE(store->HasKey("a%"));
}

}  // namespace
}  // namespace torva::test
