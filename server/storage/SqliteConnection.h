// One connection to an SQLite file, used by one thread at a time: runs a statement with bound
// parameters and keeps each statement it has prepared for the next time the same text comes.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/storage/Database.h"

struct sqlite3;
struct sqlite3_stmt;

namespace torva::server {

class SqliteConnection {
public:
    static constexpr Dialect kDialect = Dialect::Sqlite;

    // Opens (creating) the file in write-ahead-log mode with full syncs; none, with `error` set,
    // when it cannot.
    static std::unique_ptr<SqliteConnection> Open(const std::string& path, std::string& error);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // One statement; `params` fill $1..$n, each of which the statement must name.
    SqlResult Exec(std::string_view sql, const std::vector<SqlParam>& params);

    // The last Exec failed because another connection held the database.
    bool Busy() const { return busy_; }
    // The last failure may pass when the transaction runs again.
    bool WorthRetrying() const { return busy_; }
    // A transaction is open (SQLite ends one itself after some failures).
    bool InTransaction() const;
    // The text of the last failure of the storage itself (an I/O error, a full disk, a file that
    // cannot be opened, written or read as a database) since the last call; then forgets it.
    std::optional<std::string> TakeFault() { return std::exchange(fault_, std::nullopt); }

private:
    explicit SqliteConnection(sqlite3* db) : db_(db) {}
    sqlite3_stmt* Prepare(std::string_view sql, std::string& error);
    bool Bind(sqlite3_stmt* statement, const std::vector<SqlParam>& params, std::string& error);
    SqlResult Step(sqlite3_stmt* statement);
    SqlResult Failure(std::string error, int code);

    sqlite3* db_ = nullptr;
    // Prepared statements by their text; beyond a bound, statements run without being kept.
    std::map<std::string, sqlite3_stmt*, std::less<>> statements_;
    bool busy_ = false;
    std::optional<std::string> fault_;
};

}  // namespace torva::server
