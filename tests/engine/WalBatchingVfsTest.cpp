// Integration tests of the file layer that gathers a commit's log frames into one write, on real
// SQLite files: a commit is in the file the moment it returns (the program killed right after it
// loses nothing), a commit is one write, pages spilled before a commit read back, large
// transactions and the largest pages go through whole.
#include <csignal>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/TempFolder.h"
#include "engine/WalBatchingVfs.h"

namespace torva::test {
namespace {

namespace fs = std::filesystem;

// A text of `size` bytes that differs with `seed`, as successive saved lists do.
std::string Text(size_t size, int seed) {
    std::string text(size, ' ');
    for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + (i * 7 + seed) % 26);
    return text;
}

// A connection set up as the preference store sets up its own, through a given layer.
class Connection {
public:
    Connection(const fs::path& file, const char* layer, int pageSize = 0) {
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        ok_ = sqlite3_open_v2(file.c_str(), &db_, flags, layer) == SQLITE_OK;
        if (pageSize > 0) Exec("PRAGMA page_size=" + std::to_string(pageSize));
        for (const char* sql : {"PRAGMA locking_mode=EXCLUSIVE", "PRAGMA journal_mode=WAL",
                                "PRAGMA synchronous=NORMAL",
                                "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, "
                                "value) WITHOUT ROWID"}) {
            Exec(sql);
        }
    }
    ~Connection() { sqlite3_close_v2(db_); }

    bool ok() const { return ok_; }
    void Exec(const std::string& sql) {
        ok_ = ok_ && sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    void Put(const std::string& key, const std::string& value) {
        sqlite3_stmt* put = nullptr;
        sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO prefs VALUES(?1, ?2)", -1, &put, nullptr);
        sqlite3_bind_text(put, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(put, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        ok_ = ok_ && sqlite3_step(put) == SQLITE_DONE;
        sqlite3_finalize(put);
    }
    std::string Get(const std::string& key) {
        sqlite3_stmt* get = nullptr;
        sqlite3_prepare_v2(db_, "SELECT value FROM prefs WHERE key = ?1", -1, &get, nullptr);
        sqlite3_bind_text(get, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        std::string value;
        if (sqlite3_step(get) == SQLITE_ROW) {
            value.assign(reinterpret_cast<const char*>(sqlite3_column_text(get, 0)),
                         static_cast<size_t>(sqlite3_column_bytes(get, 0)));
        }
        sqlite3_finalize(get);
        return value;
    }
    void Commit(const std::string& key, const std::string& value) {
        Exec("BEGIN IMMEDIATE");
        Put(key, value);
        Exec("COMMIT");
    }

private:
    sqlite3* db_ = nullptr;
    bool ok_ = false;
};

class WalBatchingVfsTest : public ::testing::Test {
protected:
    fs::path File() const { return folder_.path() / "store.sqlite"; }
    TempFolder folder_{"torva-walbatch"};
};

TEST_F(WalBatchingVfsTest, ACommitIsOneWriteToTheLog) {
    WalBatchingVfs layer;
    ASSERT_NE(layer.Name(), nullptr);
    Connection db(File(), layer.Name());
    ASSERT_TRUE(db.ok());
    // About the saved list of a game: a leaf and overflow pages, of changing lengths.
    for (int step = 0; step < 20; ++step) {
        const long long before = layer.LogWrites();
        db.Commit("savestates_0_0", Text(8100 + static_cast<size_t>(step % 5) * 40, step));
        ASSERT_TRUE(db.ok()) << "step " << step;
        EXPECT_EQ(layer.LogWrites() - before, 1) << "step " << step;
        EXPECT_TRUE(layer.Drain());
        EXPECT_EQ(layer.LogWrites() - before, 1) << "a finished commit leaves nothing gathered";
    }
    EXPECT_EQ(db.Get("savestates_0_0"), Text(8100 + 4 * 40, 19));
}

TEST_F(WalBatchingVfsTest, ACommitThatReturnedSurvivesTheProgramKilledRightAfter) {
    // The commits of the child never reach a close, a checkpoint or a drain: it dies at once.
    EXPECT_EXIT(
        {
            WalBatchingVfs layer;
            Connection db(File(), layer.Name());
            for (int step = 0; step < 30; ++step) db.Commit("step", Text(8200, step));
            db.Commit("small", "last");
            if (db.ok()) std::raise(SIGKILL);
            std::_Exit(1);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    Connection reopened(File(), nullptr);
    ASSERT_TRUE(reopened.ok());
    EXPECT_EQ(reopened.Get("step"), Text(8200, 29));
    EXPECT_EQ(reopened.Get("small"), "last");
}

TEST_F(WalBatchingVfsTest, TheStoreKeepsAFlushedStepThroughAKill) {
    EXPECT_EXIT(
        {
            Log log;
            PreferenceStore store(folder_.path(), log);
            store.SetString("savestates_0_0", Text(8150, 1));
            store.Flush();
            store.SetString("savestates_0_0", Text(8190, 2));
            if (store.Flush() && store.Persistent()) std::raise(SIGKILL);
            std::_Exit(1);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    Log log;
    PreferenceStore store(folder_.path(), log);
    ASSERT_TRUE(store.Persistent());
    EXPECT_EQ(store.GetString("savestates_0_0"), Text(8190, 2));
}

TEST_F(WalBatchingVfsTest, PagesSpilledBeforeTheCommitReadBack) {
    WalBatchingVfs layer;
    {
        Connection db(File(), layer.Name());
        // A cache of a few pages: the transaction spills pages to the log and reads them again
        // before it commits, while frames may still be gathered.
        db.Exec("PRAGMA cache_size=4");
        db.Exec("BEGIN IMMEDIATE");
        for (int i = 0; i < 300; ++i) db.Put("key" + std::to_string(i), Text(900, i));
        for (int i = 0; i < 300; ++i) {
            ASSERT_EQ(db.Get("key" + std::to_string(i)), Text(900, i)) << i;
        }
        db.Exec("COMMIT");
        db.Exec("PRAGMA wal_checkpoint(TRUNCATE)");
        ASSERT_TRUE(db.ok());
    }
    Connection reopened(File(), nullptr);
    for (int i = 0; i < 300; i += 37)
        EXPECT_EQ(reopened.Get("key" + std::to_string(i)), Text(900, i));
}

TEST_F(WalBatchingVfsTest, LargeTransactionsAndTheLargestPagesGoThroughWhole) {
    struct Case {
        int pageSize;
        size_t valueSize;
    };
    for (const Case c : {Case{4096, 3u << 20}, Case{65536, 1u << 20}, Case{512, 200000}}) {
        SCOPED_TRACE("page " + std::to_string(c.pageSize));
        fs::remove(File());
        WalBatchingVfs layer;
        {
            Connection db(File(), layer.Name(), c.pageSize);
            db.Commit("large", Text(c.valueSize, c.pageSize));
            db.Commit("large", Text(c.valueSize - 1, c.pageSize + 1));
            ASSERT_TRUE(db.ok());
        }
        Connection reopened(File(), nullptr);
        EXPECT_TRUE(reopened.Get("large") == Text(c.valueSize - 1, c.pageSize + 1));
    }
}

TEST_F(WalBatchingVfsTest, EveryLayerHasItsOwnNameAndLetsItGo) {
    std::string first;
    {
        WalBatchingVfs a;
        WalBatchingVfs b;
        ASSERT_NE(a.Name(), nullptr);
        ASSERT_NE(b.Name(), nullptr);
        EXPECT_NE(std::string(a.Name()), std::string(b.Name()));
        EXPECT_NE(sqlite3_vfs_find(a.Name()), nullptr);
        first = a.Name();
    }
    EXPECT_EQ(sqlite3_vfs_find(first.c_str()), nullptr);
}

}  // namespace
}  // namespace torva::test
