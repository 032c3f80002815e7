// The storage interface every request handler uses: SQL statements with bound parameters only,
// one statement on its own or several in one transaction. Two back ends fill it: SQLite (one
// process) and PostgreSQL (several server processes on one database).
//
// Statements are written once for both: parameters are $1, $2, ... in both back ends; what differs
// between the two (only column types in the schema) is handled by the migrations.
//
// Binary values (BLOB on SQLite, BYTEA on PostgreSQL) are bound as SqlBlob and arrive in a row as
// their bytes, on both back ends alike.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "server/storage/StorageHealth.h"

namespace torva::server {

// Bytes bound as a binary value; unlike text they may hold any byte, NUL included.
struct SqlBlob {
    std::string bytes;
};

// A bound parameter: NULL, a whole number, text, or bytes.
using SqlParam = std::variant<std::nullptr_t, long long, std::string, SqlBlob>;
// One result row; a NULL column is none. Every value arrives as its text, a binary one as its
// bytes.
using SqlRow = std::vector<std::optional<std::string>>;

struct SqlResult {
    bool ok = false;
    std::string error;  // why it failed, when !ok (no parameter values: they may be secrets)
    std::vector<SqlRow> rows;
    long long affected = 0;  // rows changed by INSERT, UPDATE or DELETE

    bool Empty() const { return rows.empty(); }
    // The column of a row as text or as a whole number; none for NULL, out of range or not a
    // number.
    std::optional<std::string> Text(std::size_t row, std::size_t column) const;
    std::optional<long long> Int(std::size_t row, std::size_t column) const;
    std::optional<double> Real(std::size_t row, std::size_t column) const;
};

enum class Dialect { Sqlite, Postgres };

// One connection, inside a transaction when given by Database::Transaction.
class DbSession {
public:
    virtual ~DbSession() = default;
    virtual SqlResult Exec(std::string_view sql, const std::vector<SqlParam>& params = {}) = 0;
    // The back end's words, for the few statements that differ (arrays on PostgreSQL only).
    virtual Dialect dialect() const = 0;
};

// The whole database; as a session, each statement runs in a transaction of its own, so code that
// takes a DbSession runs alone or inside a caller's transaction alike.
class Database : public DbSession {
public:
    Dialect dialect() const override = 0;

    // One statement in a transaction of its own. Safe from every thread.
    SqlResult Exec(std::string_view sql, const std::vector<SqlParam>& params = {}) override = 0;

    // A statement that only reads, on its own: the same answer as Exec. After SoleWriter, a back
    // end may remember the answer until this object next commits a change.
    virtual SqlResult ExecRead(std::string_view sql, const std::vector<SqlParam>& params = {}) {
        return Exec(sql, params);
    }
    // Promises that every change to the database goes through this object from now on (the
    // caller holds the database for its process alone). A back end shared by several processes
    // ignores it.
    virtual void SoleWriter() {}

    // Runs `body` in one transaction on one connection: commits when it returns true, rolls back
    // when it returns false. When the database reports a conflict (SQLite busy, a PostgreSQL
    // serialization failure or deadlock) the whole body runs again, a few times at most. Returns
    // true only when the body returned true and the commit succeeded. Safe from every thread.
    virtual bool Transaction(const std::function<bool(DbSession&)>& body) = 0;
    // The same, for a short body that changes nothing before its last check, so that refusing
    // leaves nothing to undo: a back end may run it with others that arrive together in one
    // transaction, one commit for all. A body that does change something and then refuses still
    // leaves nothing behind, only at a higher cost.
    virtual bool GroupedTransaction(const std::function<bool(DbSession&)>& body) {
        return Transaction(body);
    }

    // What the back end has seen of its storage: failures of the storage itself (no connection,
    // a lost one, an I/O error), never a statement's own (a constraint, a conflict retried).
    const StorageHealth& Health() const { return health_; }

protected:
    void StorageFailed(std::string_view error) { health_.Failed(error); }
    void StorageAnswered() { health_.Answered(); }

private:
    StorageHealth health_;
};

// Opens `target`: a "postgresql://" or "postgres://" address, else the path of an SQLite file
// (created when missing). Applies the schema migrations. None, with `error` set, when it fails.
std::unique_ptr<Database> OpenDatabase(const std::string& target, std::string& error);

}  // namespace torva::server
