// The PostgreSQL back end over a pool of connections.
#include "server/storage/PostgresDatabase.h"

#include <algorithm>

#include "server/storage/TransactionSession.h"

namespace torva::server {

namespace {

// Runs of a statement or a transaction's body when another transaction keeps getting in the way.
constexpr int kAttempts = 5;
// Connections one process holds at most; a server has many more clients than this, but each
// statement holds its connection only briefly.
constexpr std::size_t kMaxConnections = 16;
// Bodies in one group at most: enough for every handler thread, and a bound on what one body
// that cannot share the group's transaction sends back to transactions of their own.
constexpr std::size_t kMaxGroup = 256;
// Groups running at once: while one commits, others run their bodies, each on a connection of
// its own; a quarter of the pool, so that reads outside the groups still find connections.
constexpr std::size_t kGroupsAtOnce = kMaxConnections / 4;
// Bodies waiting before another group starts beside running ones.
constexpr std::size_t kCrowd = 8;

// A member's statements in the group's transaction; notes whether one changed a row, which only a
// rollback of the whole group could undo.
class MemberSession final : public DbSession {
public:
    explicit MemberSession(PostgresConnection& connection) : session_(connection) {}

    SqlResult Exec(std::string_view sql, const std::vector<SqlParam>& params = {}) override {
        SqlResult result = session_.Exec(sql, params);
        if (result.ok && result.affected > 0) changed_ = true;
        return result;
    }
    Dialect dialect() const override { return Dialect::Postgres; }
    // Whether the body asks to commit; `alone` is set when it cannot share the transaction.
    bool Run(const std::function<bool(DbSession&)>& body, bool& alone) {
        bool commit = false;
        try {
            commit = body(*this);
        } catch (...) {
            commit = false;
        }
        alone = session_.Failed() || (!commit && changed_);
        return commit && !session_.Failed();
    }

private:
    TransactionSession<PostgresConnection> session_;
    bool changed_ = false;
};

}  // namespace

PostgresDatabase::PostgresDatabase(const std::string& target)
    : pool_([target](std::string& error) { return PostgresConnection::Open(target, error); },
            kMaxConnections),
      group_([this](Members members) { RunGroup(members); }, kAttempts, kMaxGroup, kGroupsAtOnce,
             kCrowd) {}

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
    const bool committed = RunAlone(connection, body);
    if (connection->Broken() && !connection->Reset()) connection.Discard();
    return committed;
}

bool PostgresDatabase::GroupedTransaction(const std::function<bool(DbSession&)>& body) {
    return group_.Run(body);
}

bool PostgresDatabase::RunAlone(Pool::Lease& connection, const Body& body) {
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
    return committed;
}

void PostgresDatabase::RunGroup(Members members) {
    for (GroupCommit::Member* member : members) member->outcome = Outcome::RolledBack;
    std::string error;
    Pool::Lease connection = pool_.Acquire(error);
    if (!connection) {
        StorageFailed(error);
        return;
    }
    const bool together = !connection->Broken() && RunTogether(*connection, members);
    if (!together) {
        // Each body's own transaction decides it, retries included; none is lost for another's
        // failure.
        for (GroupCommit::Member* member : members) {
            member->outcome =
                RunAlone(connection, *member->body) ? Outcome::Committed : Outcome::RolledBack;
        }
    }
    if (connection->Broken() && !connection->Reset()) connection.Discard();
}

bool PostgresDatabase::RunTogether(PostgresConnection& connection, Members members) {
    connection.TakeFault();
    if (!connection.Exec("BEGIN ISOLATION LEVEL READ COMMITTED", {}).ok) return false;
    for (GroupCommit::Member* member : members) {
        MemberSession session(connection);
        bool alone = false;
        const bool commit = session.Run(*member->body, alone);
        if (alone) {
            if (!connection.Broken()) connection.Exec("ROLLBACK", {});
            for (GroupCommit::Member* each : members) each->outcome = Outcome::RolledBack;
            return false;
        }
        member->outcome = commit ? Outcome::Committed : Outcome::RolledBack;
    }
    Commit(connection, members);
    return true;
}

void PostgresDatabase::Commit(PostgresConnection& connection, Members members) {
    const auto asked = [](const GroupCommit::Member* member) {
        return member->outcome == Outcome::Committed;
    };
    if (std::none_of(members.begin(), members.end(), asked)) {
        Settle(connection, connection.Exec("ROLLBACK", {}).ok);
        return;
    }
    if (connection.Exec("COMMIT", {}).ok) {
        Settle(connection, true);
        return;
    }
    // A lost connection during COMMIT leaves the outcome unknown: never run the bodies again.
    Outcome failed = Outcome::RolledBack;
    if (!connection.Broken()) {
        if (connection.Conflict()) failed = Outcome::Retry;
        connection.Exec("ROLLBACK", {});
    }
    for (GroupCommit::Member* member : members) {
        if (asked(member)) member->outcome = failed;
    }
    Settle(connection, false);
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
