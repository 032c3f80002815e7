// The PostgreSQL back end over a pool of connections.
#include "server/storage/PostgresDatabase.h"

#include "server/storage/TransactionSession.h"

namespace torva::server {

namespace {

// Runs of a statement or a transaction's body when another transaction keeps getting in the way.
constexpr int kAttempts = 5;
// Connections one process holds at most; a server has many more clients than this, but each
// statement holds its connection only briefly.
constexpr std::size_t kMaxConnections = 16;

}  // namespace

PostgresDatabase::PostgresDatabase(const std::string& target)
    : pool_([target](std::string& error) { return PostgresConnection::Open(target, error); },
            kMaxConnections) {}

std::unique_ptr<PostgresDatabase> PostgresDatabase::Open(const std::string& target,
                                                         std::string& error) {
    std::unique_ptr<PostgresDatabase> database(new PostgresDatabase(target));
    if (!database->pool_.Acquire(error)) return nullptr;
    return database;
}

SqlResult PostgresDatabase::Exec(std::string_view sql, const std::vector<SqlParam>& params) {
    SqlResult result;
    Pool::Lease connection = pool_.Acquire(result.error);
    if (!connection) {
        StorageFailed(result.error);
        return result;
    }
    bool reset = false;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (attempt > 0) RetryBackoff(attempt);
        result = connection->Exec(sql, params);
        if (result.ok) break;
        if (connection->Broken()) {
            // Once: a server that went away for good should fail the request, not hold it.
            if (reset || !connection->Reset()) break;
            reset = true;
        } else if (!connection->Conflict()) {
            break;
        }
    }
    Settle(*connection, result.ok);
    if (connection->Broken() && !connection->Reset()) connection.Discard();
    return result;
}

bool PostgresDatabase::Transaction(const std::function<bool(DbSession&)>& body) {
    std::string error;
    Pool::Lease connection = pool_.Acquire(error);
    if (!connection) {
        StorageFailed(error);
        return false;
    }
    bool committed = false;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (attempt > 0) RetryBackoff(attempt);
        if (connection->Broken() && !connection->Reset()) break;
        // The connection is whole again: what an earlier run met was mended.
        connection->TakeFault();
        const Outcome outcome = RunOnce(*connection, body);
        if (outcome != Outcome::Retry) {
            committed = outcome == Outcome::Committed;
            break;
        }
    }
    Settle(*connection, committed);
    if (connection->Broken() && !connection->Reset()) connection.Discard();
    return committed;
}

void PostgresDatabase::Settle(PostgresConnection& connection, bool succeeded) {
    const std::optional<std::string> fault = connection.TakeFault();
    if (fault && !succeeded) {
        StorageFailed(*fault);
    } else {
        StorageAnswered();
    }
}

PostgresDatabase::Outcome PostgresDatabase::RunOnce(PostgresConnection& connection,
                                                    const std::function<bool(DbSession&)>& body) {
    if (!connection.Exec("BEGIN ISOLATION LEVEL READ COMMITTED", {}).ok) {
        return connection.Broken() ? Outcome::Retry : Outcome::RolledBack;
    }
    TransactionSession<PostgresConnection> session(connection);
    if (session.Run(body)) {
        if (connection.Exec("COMMIT", {}).ok) return Outcome::Committed;
        // A lost connection during COMMIT leaves the outcome unknown: never run the body again.
        if (connection.Broken()) return Outcome::RolledBack;
        const bool conflict = connection.Conflict();
        connection.Exec("ROLLBACK", {});
        return conflict ? Outcome::Retry : Outcome::RolledBack;
    }
    if (!connection.Broken()) connection.Exec("ROLLBACK", {});
    return session.Retry() ? Outcome::Retry : Outcome::RolledBack;
}

}  // namespace torva::server
