// The statements of one PostgreSQL transaction, all on one connection. After a statement fails
// the server refuses the rest of the transaction; this says why it failed, so the transaction can
// be run again when another one got in its way.
#pragma once

#include "server/Database.h"
#include "server/PostgresConnection.h"

namespace torva::server {

class PostgresSession final : public DbSession {
public:
    explicit PostgresSession(PostgresConnection& connection) : connection_(connection) {}

    SqlResult Exec(std::string_view sql, const std::vector<SqlParam>& params = {}) override;

    // A statement failed: the transaction must roll back.
    bool Failed() const { return failed_; }
    // It failed because of another transaction or a lost connection: worth running again.
    bool Retry() const { return retry_; }

private:
    PostgresConnection& connection_;
    bool failed_ = false;
    bool retry_ = false;
};

}  // namespace torva::server
