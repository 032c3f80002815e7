// The SQLite back end: one file, shared by every thread of one server process through a pool of
// connections. Writers take the file's write lock at the start of a transaction, so two writers
// wait for each other instead of failing halfway.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "server/storage/ConnectionPool.h"
#include "server/storage/Database.h"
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

private:
    using Pool = ConnectionPool<SqliteConnection>;
    // What one run of a transaction's body came to.
    enum class Outcome { Committed, RolledBack, Busy };

    explicit SqliteDatabase(const std::string& path);
    Outcome RunOnce(SqliteConnection& connection, const std::function<bool(DbSession&)>& body);
    // Tells the health what an operation on `connection` came to: a failure with a storage fault
    // counts; anything else shows that storage answers.
    void Settle(SqliteConnection& connection, bool succeeded);

    Pool pool_;
    ReadCache reads_;
    std::atomic<bool> soleWriter_{false};
};

}  // namespace torva::server
