// The SQLite back end: one file, shared by every thread of one server process through a pool of
// connections. Writers take the file's write lock at the start of a transaction, so two writers
// wait for each other instead of failing halfway. Transactions that arrive together share one
// transaction of the file, each body in a savepoint of its own, and one sync to the disk.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "server/storage/ConnectionPool.h"
#include "server/storage/Database.h"
#include "server/storage/GroupCommit.h"
#include "server/storage/ReadCache.h"
#include "server/storage/SqliteConnection.h"

namespace torva::server {

class SqliteDatabase final : public Database {
public:
    // Opens (creating) the file, without touching the schema; none, with `error` set, when the
    // first connection fails.
    static std::unique_ptr<SqliteDatabase> Open(const std::string& path, std::string& error);

    Dialect dialect() const override { return Dialect::Sqlite; }
    SqlResult Exec(std::string_view sql, const std::vector<SqlParam>& params = {}) override;
    // Remembered until the next committed change, once this is the sole writer.
    SqlResult ExecRead(std::string_view sql, const std::vector<SqlParam>& params = {}) override;
    void SoleWriter() override { soleWriter_ = true; }
    bool Transaction(const std::function<bool(DbSession&)>& body) override;
    // Transactions waiting for the next group's commit, not yet begun.
    std::size_t QueuedTransactions() const { return group_.Queued(); }
    // A transaction begun now would wait for a group's commit first.
    bool Committing() const { return group_.Busy(); }

private:
    using Pool = ConnectionPool<SqliteConnection>;
    using Outcome = GroupCommit::Outcome;
    using Members = std::span<GroupCommit::Member* const>;

    explicit SqliteDatabase(const std::string& path);
    // One group's transaction: every member's body in its own savepoint, then one commit.
    void RunGroup(Members members);
    static Outcome RunMember(SqliteConnection& connection,
                             const std::function<bool(DbSession&)>& body);
    // Whether the group's changes were committed; sets each member's outcome.
    bool Commit(SqliteConnection& connection, Members members);
    // Tells the health what an operation on `connection` came to: a failure with a storage fault
    // counts; anything else shows that storage answers.
    void Settle(SqliteConnection& connection, bool succeeded);

    Pool pool_;
    ReadCache reads_;
    GroupCommit group_;
    std::atomic<bool> soleWriter_{false};
};

}  // namespace torva::server
