// The statements of one SQLite transaction, all on one connection. After a statement fails the
// transaction can only roll back, and the statements that follow are refused: the same as in
// PostgreSQL, so a handler behaves alike on both back ends.
#pragma once

#include "server/Database.h"
#include "server/SqliteConnection.h"

namespace torva::server {

class SqliteSession final : public DbSession {
public:
    explicit SqliteSession(SqliteConnection& connection) : connection_(connection) {}

    SqlResult Exec(std::string_view sql, const std::vector<SqlParam>& params = {}) override;

    // A statement failed: the transaction must roll back.
    bool Failed() const { return failed_; }
    // A statement failed because another connection held the database: worth running again.
    bool Busy() const { return busy_; }

private:
    SqliteConnection& connection_;
    bool failed_ = false;
    bool busy_ = false;
};

}  // namespace torva::server
