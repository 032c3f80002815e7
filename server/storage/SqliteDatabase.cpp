// The SQLite back end over a pool of connections to one file.
#include "server/storage/SqliteDatabase.h"

#include "server/storage/SqliteFileModes.h"
#include "server/storage/TransactionSession.h"

namespace torva::server {

namespace {

// Runs of a statement or a transaction's body when the database stays busy.
constexpr int kAttempts = 5;
// Enough for every thread of a busy server; a thread beyond waits for a free connection.
constexpr std::size_t kMaxConnections = 64;

}  // namespace

SqliteDatabase::SqliteDatabase(const std::string& path)
    : pool_([path](std::string& error) { return SqliteConnection::Open(path, error); },
            kMaxConnections) {}

std::unique_ptr<SqliteDatabase> SqliteDatabase::Open(const std::string& path, std::string& error) {
    SqliteFileModes::MakePrivate(path);  // before SQLite makes its files: they copy its mode
    std::unique_ptr<SqliteDatabase> database(new SqliteDatabase(path));
    if (!database->pool_.Acquire(error)) return nullptr;
    return database;
}

SqlResult SqliteDatabase::Exec(std::string_view sql, const std::vector<SqlParam>& params) {
    SqlResult result;
    Pool::Lease connection = pool_.Acquire(result.error);
    if (!connection) return result;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (attempt > 0) RetryBackoff(attempt);
        result = connection->Exec(sql, params);
        if (result.ok || !connection->Busy()) break;
    }
    if (result.ok && result.affected > 0) reads_.Changed();
    return result;
}

SqlResult SqliteDatabase::ExecRead(std::string_view sql, const std::vector<SqlParam>& params) {
    if (!soleWriter_) return Exec(sql, params);
    const std::string key = ReadCache::Key(sql, params);
    if (const auto remembered = reads_.Find(key)) return *remembered;
    const std::uint64_t generation = reads_.Generation();
    SqlResult result = Exec(sql, params);
    if (result.ok) reads_.Store(key, generation, result);
    return result;
}

bool SqliteDatabase::Transaction(const std::function<bool(DbSession&)>& body) {
    std::string error;
    Pool::Lease connection = pool_.Acquire(error);
    if (!connection) return false;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (attempt > 0) RetryBackoff(attempt);
        const Outcome outcome = RunOnce(*connection, body);
        if (outcome == Outcome::Committed) reads_.Changed();
        if (outcome != Outcome::Busy) return outcome == Outcome::Committed;
    }
    return false;
}

SqliteDatabase::Outcome SqliteDatabase::RunOnce(SqliteConnection& connection,
                                                const std::function<bool(DbSession&)>& body) {
    // IMMEDIATE takes the write lock now, so the body never finds it taken halfway through.
    if (!connection.Exec("BEGIN IMMEDIATE", {}).ok) {
        return connection.Busy() ? Outcome::Busy : Outcome::RolledBack;
    }
    TransactionSession<SqliteConnection> session(connection);
    if (session.Run(body)) {
        if (connection.Exec("COMMIT", {}).ok) return Outcome::Committed;
        const bool busy = connection.Busy();
        if (connection.InTransaction()) connection.Exec("ROLLBACK", {});
        return busy ? Outcome::Busy : Outcome::RolledBack;
    }
    if (connection.InTransaction()) connection.Exec("ROLLBACK", {});
    return session.Retry() ? Outcome::Busy : Outcome::RolledBack;
}

}  // namespace torva::server
