// One connection to a PostgreSQL server, used by one thread at a time: runs a statement with its
// parameters sent apart from the text, and prepares each text once for the next time it comes.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/storage/Database.h"

struct pg_conn;

namespace torva::server {

class PostgresConnection {
public:
    static constexpr Dialect kDialect = Dialect::Postgres;

    // Connects to `target` (a postgresql:// address); none, with `error` set, when it cannot.
    static std::unique_ptr<PostgresConnection> Open(const std::string& target, std::string& error);
    ~PostgresConnection();
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    // One statement; `params` fill $1..$n.
    SqlResult Exec(std::string_view sql, const std::vector<SqlParam>& params);

    // The SQLSTATE of the last Exec's failure, empty when it succeeded or had none.
    const std::string& State() const { return state_; }
    // The last Exec failed because another transaction conflicted (serialization or deadlock).
    bool Conflict() const { return state_ == "40001" || state_ == "40P01"; }
    // The connection is lost; Reset before using it again.
    bool Broken() const;
    // The last failure may pass when the transaction runs again: another transaction got in its
    // way, or the connection was lost.
    bool WorthRetrying() const { return Conflict() || Broken(); }
    // Connects again; the statements prepared before are gone with the old session.
    bool Reset();
    // The text of the last failure of the storage itself (the connection lost or not made again,
    // the server shutting down, out of disk, an I/O error) since the last call; then forgets it.
    std::optional<std::string> TakeFault() { return std::exchange(fault_, std::nullopt); }

private:
    explicit PostgresConnection(pg_conn* connection) : connection_(connection) {}
    SqlResult Run(std::string_view sql, const std::vector<SqlParam>& params);
    // The name of the statement prepared for `sql`; empty, with `error` set, when it failed, and
    // none when the cache is full (the statement then runs unprepared).
    std::optional<std::string> Prepared(std::string_view sql, const std::vector<SqlParam>& params,
                                        SqlResult& error);

    pg_conn* connection_ = nullptr;
    std::map<std::string, std::string, std::less<>> statements_;
    std::string state_;
    std::optional<std::string> fault_;
};

}  // namespace torva::server
