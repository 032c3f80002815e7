// One SQLite connection with its cache of prepared statements.
#include "server/storage/SqliteConnection.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include <sqlite3.h>

namespace torva::server {

namespace {

// Statements are fixed texts in the handlers; more than this means texts are being built, and
// keeping them all would only grow.
constexpr std::size_t kMaxCachedStatements = 256;
// Another connection holding the write lock is waited for this long before SQLite gives up.
constexpr int kBusyTimeoutMs = 10000;

constexpr const char* kSetUp[] = {
    "PRAGMA journal_mode=WAL",
    // Every commit reaches the disk before it returns: an accepted step survives a power loss.
    "PRAGMA synchronous=FULL",
};

// SQLite's memory statistics take one process-wide lock on every allocation, which every
// connection's thread then queues on; nothing here reads them. Only possible before the library
// starts, so done once, before the first connection.
bool TurnOffMemoryStatistics() {
    return sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
}

bool IsBusy(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Failures of the file or the disk under it rather than of the statement.
bool IsStorageFault(int code) {
    switch (code & 0xff) {
        case SQLITE_IOERR:
        case SQLITE_CORRUPT:
        case SQLITE_FULL:
        case SQLITE_CANTOPEN:
        case SQLITE_PROTOCOL:
        case SQLITE_NOTADB:
        case SQLITE_READONLY:
            return true;
        default:
            return false;
    }
}

bool OnlySpace(const char* text) {
    return std::all_of(text, text + std::char_traits<char>::length(text), [](char c) {
        return std::isspace(static_cast<unsigned char>(c)) || c == ';';
    });
}

}  // namespace

std::unique_ptr<SqliteConnection> SqliteConnection::Open(const std::string& path,
                                                         std::string& error) {
    [[maybe_unused]] static const bool configured = TurnOffMemoryStatistics();
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const int opened = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    std::unique_ptr<SqliteConnection> connection(new SqliteConnection(db));
    if (opened != SQLITE_OK) {
        error = db ? sqlite3_errmsg(db) : sqlite3_errstr(opened);
        return nullptr;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    sqlite3_extended_result_codes(db, 1);
    for (const char* pragma : kSetUp) {
        if (sqlite3_exec(db, pragma, nullptr, nullptr, nullptr) != SQLITE_OK) {
            error = sqlite3_errmsg(db);
            return nullptr;
        }
    }
    return connection;
}

SqliteConnection::~SqliteConnection() {
    for (auto& [text, statement] : statements_) sqlite3_finalize(statement);
    sqlite3_close_v2(db_);
}

bool SqliteConnection::InTransaction() const {
    return sqlite3_get_autocommit(db_) == 0;
}

SqlResult SqliteConnection::Exec(std::string_view sql, const std::vector<SqlParam>& params) {
    busy_ = false;
    std::string error;
    sqlite3_stmt* statement = Prepare(sql, error);
    if (!statement) return Failure(error, sqlite3_errcode(db_));
    const bool cached = statements_.count(sql) != 0;
    SqlResult result;
    if (Bind(statement, params, error)) {
        result = Step(statement);
    } else {
        result.error = error;
    }
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (!cached) sqlite3_finalize(statement);
    return result;
}

sqlite3_stmt* SqliteConnection::Prepare(std::string_view sql, std::string& error) {
    if (auto found = statements_.find(sql); found != statements_.end()) return found->second;
    if (sql.size() > static_cast<std::size_t>(INT32_MAX)) {
        error = "statement too long";
        return nullptr;
    }
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &statement, &tail) !=
        SQLITE_OK) {
        error = sqlite3_errmsg(db_);
        return nullptr;
    }
    // The tail pointer is into `sql`; what follows the first statement must be nothing.
    const std::string rest(tail, static_cast<std::size_t>(sql.data() + sql.size() - tail));
    if (!statement || !OnlySpace(rest.c_str())) {
        sqlite3_finalize(statement);
        error = statement ? "more than one statement in one text" : "no statement";
        return nullptr;
    }
    if (statements_.size() < kMaxCachedStatements) statements_.emplace(std::string(sql), statement);
    return statement;
}

bool SqliteConnection::Bind(sqlite3_stmt* statement, const std::vector<SqlParam>& params,
                            std::string& error) {
    if (static_cast<std::size_t>(sqlite3_bind_parameter_count(statement)) != params.size()) {
        error = "the statement takes " + std::to_string(sqlite3_bind_parameter_count(statement)) +
                " parameters, " + std::to_string(params.size()) + " given";
        return false;
    }
    for (std::size_t i = 0; i < params.size(); ++i) {
        const std::string name = "$" + std::to_string(i + 1);
        const int index = sqlite3_bind_parameter_index(statement, name.c_str());
        if (index == 0) {
            error = "the statement has no parameter " + name;
            return false;
        }
        int bound = SQLITE_OK;
        if (const auto* number = std::get_if<long long>(&params[i])) {
            bound = sqlite3_bind_int64(statement, index, *number);
        } else if (const auto* text = std::get_if<std::string>(&params[i])) {
            // PostgreSQL cannot hold a NUL in text; refusing it here keeps both back ends alike.
            if (text->find('\0') != std::string::npos ||
                text->size() > static_cast<std::size_t>(INT32_MAX)) {
                error = "parameter " + name + " is not storable text";
                return false;
            }
            bound = sqlite3_bind_text(statement, index, text->data(),
                                      static_cast<int>(text->size()), SQLITE_STATIC);
        } else if (const auto* blob = std::get_if<SqlBlob>(&params[i])) {
            if (blob->bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
                error = "parameter " + name + " is too large";
                return false;
            }
            bound = sqlite3_bind_blob(statement, index, blob->bytes.data(),
                                      static_cast<int>(blob->bytes.size()), SQLITE_STATIC);
        } else {
            bound = sqlite3_bind_null(statement, index);
        }
        if (bound != SQLITE_OK) {
            error = sqlite3_errmsg(db_);
            return false;
        }
    }
    return true;
}

SqlResult SqliteConnection::Step(sqlite3_stmt* statement) {
    SqlResult result;
    const sqlite3_int64 changesBefore = sqlite3_total_changes64(db_);
    const int columns = sqlite3_column_count(statement);
    int code = SQLITE_OK;
    while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
        SqlRow& row = result.rows.emplace_back();
        row.reserve(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            if (sqlite3_column_type(statement, c) == SQLITE_NULL) {
                row.emplace_back();
                continue;
            }
            // A blob is read as it is; asking for its text could add a conversion of its bytes.
            const auto* text =
                sqlite3_column_type(statement, c) == SQLITE_BLOB
                    ? static_cast<const char*>(sqlite3_column_blob(statement, c))
                    : reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
            const int size = sqlite3_column_bytes(statement, c);
            row.emplace_back(text ? std::string(text, static_cast<std::size_t>(size))
                                  : std::string());
        }
    }
    if (code != SQLITE_DONE) return Failure(sqlite3_errmsg(db_), code);
    result.ok = true;
    // sqlite3_changes keeps the count of the last statement that changed rows; only report it
    // when this one did.
    if (sqlite3_total_changes64(db_) != changesBefore) result.affected = sqlite3_changes64(db_);
    return result;
}

SqlResult SqliteConnection::Failure(std::string error, int code) {
    busy_ = IsBusy(code);
    if (IsStorageFault(code)) fault_ = error;
    SqlResult result;
    result.error = std::move(error);
    return result;
}

}  // namespace torva::server
