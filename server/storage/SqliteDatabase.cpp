// The SQLite back end over a pool of connections to one file.
#include "server/storage/SqliteDatabase.h"

#include <algorithm>

#include "server/storage/SqliteFileModes.h"
#include "server/storage/TransactionSession.h"

namespace torva::server {

namespace {

// Runs of a statement or a transaction's body when the database stays busy.
constexpr int kAttempts = 5;
// Enough for every thread of a busy server; a thread beyond waits for a free connection.
constexpr std::size_t kMaxConnections = 64;
// Transactions in one group at most: enough for every handler thread, and a bound on what one
// failed commit takes with it.
constexpr std::size_t kMaxGroup = 256;

}  // namespace

SqliteDatabase::SqliteDatabase(const std::string& path)
    : pool_([path](std::string& error) { return SqliteConnection::Open(path, error); },
            kMaxConnections),
      group_([this](Members members) { RunGroup(members); }, kAttempts, kMaxGroup) {}

std::unique_ptr<SqliteDatabase> SqliteDatabase::Open(const std::string& path, std::string& error) {
    SqliteFileModes::MakePrivate(path);  // before SQLite makes its files: they copy its mode
    std::unique_ptr<SqliteDatabase> database(new SqliteDatabase(path));
    if (!database->pool_.Acquire(error)) return nullptr;
    return database;
}

SqlResult SqliteDatabase::Exec(std::string_view sql, const std::vector<SqlParam>& params) {
    SqlResult result;
    Pool::Lease connection = pool_.Acquire(result.error);
    if (!connection) {
        StorageFailed(result.error);
        return result;
    }
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (attempt > 0) RetryBackoff(attempt);
        result = connection->Exec(sql, params);
        if (result.ok || !connection->Busy()) break;
    }
    Settle(*connection, result.ok);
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
    return group_.Run(body);
}

void SqliteDatabase::Settle(SqliteConnection& connection, bool succeeded) {
    const std::optional<std::string> fault = connection.TakeFault();
    if (fault && !succeeded) {
        StorageFailed(*fault);
    } else {
        StorageAnswered();
    }
}

void SqliteDatabase::RunGroup(Members members) {
    const auto settle = [members](Outcome outcome) {
        for (GroupCommit::Member* member : members) member->outcome = outcome;
    };
    std::string error;
    Pool::Lease connection = pool_.Acquire(error);
    if (!connection) {
        StorageFailed(error);
        return settle(Outcome::RolledBack);
    }
    // IMMEDIATE takes the write lock now, so no body finds it taken halfway through.
    if (!connection->Exec("BEGIN IMMEDIATE", {}).ok) {
        Settle(*connection, false);
        return settle(connection->Busy() ? Outcome::Retry : Outcome::RolledBack);
    }
    for (GroupCommit::Member* member : members) {
        // After a failure that ended the whole transaction, the rest run in a later group.
        member->outcome =
            connection->InTransaction() ? RunMember(*connection, *member->body) : Outcome::Retry;
    }
    Settle(*connection, Commit(*connection, members));
}

SqliteDatabase::Outcome SqliteDatabase::RunMember(SqliteConnection& connection,
                                                  const std::function<bool(DbSession&)>& body) {
    if (!connection.Exec("SAVEPOINT member", {}).ok) {
        return connection.Busy() ? Outcome::Retry : Outcome::RolledBack;
    }
    TransactionSession<SqliteConnection> session(connection);
    if (session.Run(body) && connection.Exec("RELEASE member", {}).ok) return Outcome::Committed;
    // Undoes this body alone. Should that fail, nothing of the group may be committed with it.
    if (connection.InTransaction() && (!connection.Exec("ROLLBACK TO member", {}).ok ||
                                       !connection.Exec("RELEASE member", {}).ok)) {
        connection.Exec("ROLLBACK", {});
    }
    return session.Retry() ? Outcome::Retry : Outcome::RolledBack;
}

bool SqliteDatabase::Commit(SqliteConnection& connection, Members members) {
    const auto asked = [](const GroupCommit::Member* member) {
        return member->outcome == Outcome::Committed;
    };
    const auto fail = [&](Outcome outcome) {
        for (GroupCommit::Member* member : members) {
            if (asked(member)) member->outcome = outcome;
        }
    };
    // A failure that SQLite answered by rolling everything back: what was kept is lost, not
    // refused, so those bodies run again.
    if (!connection.InTransaction()) {
        fail(Outcome::Retry);
        return false;
    }
    if (std::none_of(members.begin(), members.end(), asked)) {
        connection.Exec("ROLLBACK", {});
        return false;
    }
    if (connection.Exec("COMMIT", {}).ok) {
        // Before the callers wake: a read they make next must not find an answer from before.
        reads_.Changed();
        return true;
    }
    const bool busy = connection.Busy();
    if (connection.InTransaction()) connection.Exec("ROLLBACK", {});
    fail(busy ? Outcome::Retry : Outcome::RolledBack);
    return false;
}

}  // namespace torva::server
