// The PostgreSQL back end: several server processes share one database, each through its own pool
// of connections. Transactions run at READ COMMITTED; conditional updates decide races. Short
// transactions that arrive together share one transaction and one commit.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>

#include "server/storage/ConnectionPool.h"
#include "server/storage/Database.h"
#include "server/storage/GroupCommit.h"
#include "server/storage/PostgresConnection.h"

namespace torva::server {

class PostgresDatabase final : public Database {
public:
    // Connects to `target` (a postgresql:// address) without touching the schema; none, with
    // `error` set, when the first connection fails.
    static std::unique_ptr<PostgresDatabase> Open(const std::string& target, std::string& error);

    Dialect dialect() const override { return Dialect::Postgres; }
    SqlResult Exec(std::string_view sql, const std::vector<SqlParam>& params = {}) override;
    bool Transaction(const std::function<bool(DbSession&)>& body) override;
    // Bodies of a group run one after another on one connection with no savepoints: a body that
    // fails a statement, or refuses after a change, sends the whole group back to one
    // transaction per body.
    bool GroupedTransaction(const std::function<bool(DbSession&)>& body) override;
    // Grouped transactions waiting for the next group, not yet begun.
    std::size_t QueuedTransactions() const { return group_.Queued(); }

private:
    using Pool = ConnectionPool<PostgresConnection>;
    using Outcome = GroupCommit::Outcome;
    using Members = std::span<GroupCommit::Member* const>;
    using Body = std::function<bool(DbSession&)>;

    explicit PostgresDatabase(const std::string& target);
    // The body in transactions of its own on `connection`, run again on a conflict.
    bool RunAlone(Pool::Lease& connection, const Body& body);
    Outcome RunOnce(PostgresConnection& connection, const Body& body);
    void RunGroup(Members members);
    // One transaction for every member; false, with nothing kept, when they cannot share one.
    bool RunTogether(PostgresConnection& connection, Members members);
    // Sets the outcome of each member whose body asked to commit, by the shared commit.
    void Commit(PostgresConnection& connection, Members members);
    // Tells the health what an operation on `connection` came to: a failure with a storage fault
    // counts; anything else shows that storage answers.
    void Settle(PostgresConnection& connection, bool succeeded);

    Pool pool_;
    GroupCommit group_;
};

}  // namespace torva::server
