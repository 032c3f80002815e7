// The statements of one transaction, all on one connection of either back end. After a statement
// fails the transaction can only roll back and the statements that follow are refused: PostgreSQL's
// own rule, kept for SQLite too, so a handler behaves alike on both.
#pragma once

#include <functional>

#include "server/storage/Database.h"

namespace torva::server {

// `Connection` names its back end (kDialect), runs statements and tells whether its last failure is
// worth running the whole transaction again (WorthRetrying: SQLite busy, a PostgreSQL conflict or
// lost connection).
template <class Connection>
class TransactionSession final : public DbSession {
public:
    explicit TransactionSession(Connection& connection) : connection_(connection) {}

    SqlResult Exec(std::string_view sql, const std::vector<SqlParam>& params = {}) override {
        if (failed_) {
            SqlResult refused;
            refused.error = "an earlier statement of this transaction failed";
            return refused;
        }
        SqlResult result = connection_.Exec(sql, params);
        if (!result.ok) {
            failed_ = true;
            retry_ = connection_.WorthRetrying();
        }
        return result;
    }

    Dialect dialect() const override { return Connection::kDialect; }

    // Runs the transaction's body on this session: whether it asks to commit (an exception asks
    // to roll back) and no statement failed.
    bool Run(const std::function<bool(DbSession&)>& body) {
        bool commit = false;
        try {
            commit = body(*this);
        } catch (...) {
            commit = false;
        }
        return commit && !failed_;
    }

    // A statement failed: the transaction must roll back.
    bool Failed() const { return failed_; }
    // It failed in a way that running the transaction again may mend.
    bool Retry() const { return retry_; }

private:
    Connection& connection_;
    bool failed_ = false;
    bool retry_ = false;
};

}  // namespace torva::server
