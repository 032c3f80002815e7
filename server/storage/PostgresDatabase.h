// The PostgreSQL back end: several server processes share one database, each through its own pool
// of connections. Transactions run at READ COMMITTED; conditional updates decide races.
#pragma once

#include <memory>
#include <string>

#include "server/storage/ConnectionPool.h"
#include "server/storage/Database.h"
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

private:
    using Pool = ConnectionPool<PostgresConnection>;
    // What one run of a transaction's body came to.
    enum class Outcome { Committed, RolledBack, Retry };

    explicit PostgresDatabase(const std::string& target);
    Outcome RunOnce(PostgresConnection& connection, const std::function<bool(DbSession&)>& body);
    // Tells the health what an operation on `connection` came to: a failure with a storage fault
    // counts; anything else shows that storage answers.
    void Settle(PostgresConnection& connection, bool succeeded);

    Pool pool_;
};

}  // namespace torva::server
