// Reading result columns, and opening the back end a target names.
#include "server/storage/Database.h"

#include <charconv>
#include <cmath>

#include "server/storage/Migrator.h"
#include "server/storage/PostgresDatabase.h"
#include "server/storage/SqliteDatabase.h"

namespace torva::server {

namespace {

// Turns result cells into typed values and opens a database ready for use. Text, Int and Real all
// find their cell through Cell, which gives null for a NULL column as well as for a position
// outside the result. OpenDatabase picks the back end from the target's prefix and then migrates
// it.
const std::optional<std::string>* Cell(const std::vector<SqlRow>& rows, std::size_t row,
                                       std::size_t column) {
    if (row >= rows.size() || column >= rows[row].size()) return nullptr;
    const std::optional<std::string>& cell = rows[row][column];
    return cell ? &cell : nullptr;
}

// The whole text as a number of type T, or none.
template <class T>
std::optional<T> Parse(const std::string& text) {
    T value{};
    const char* end = text.data() + text.size();
    const auto [stop, problem] = std::from_chars(text.data(), end, value);
    // Text left over after the number refuses the whole value, so "12a" gives none rather than 12;
    // a number too large for T gives none too.
    if (problem != std::errc() || stop != end || text.empty()) return std::nullopt;
    return value;
}

bool IsPostgresTarget(const std::string& target) {
    return target.rfind("postgresql://", 0) == 0 || target.rfind("postgres://", 0) == 0;
}

std::unique_ptr<Database> OpenBackend(const std::string& target, std::string& error) {
    if (IsPostgresTarget(target)) return PostgresDatabase::Open(target, error);
    return SqliteDatabase::Open(target, error);
}

}  // namespace

std::optional<std::string> SqlResult::Text(std::size_t row, std::size_t column) const {
    const std::optional<std::string>* cell = Cell(rows, row, column);
    return cell ? *cell : std::nullopt;
}

std::optional<long long> SqlResult::Int(std::size_t row, std::size_t column) const {
    const std::optional<std::string>* cell = Cell(rows, row, column);
    // The first star follows the pointer and the second opens the optional, which Cell has already
    // found to be set.
    return cell ? Parse<long long>(**cell) : std::nullopt;
}

std::optional<double> SqlResult::Real(std::size_t row, std::size_t column) const {
    const std::optional<std::string>* cell = Cell(rows, row, column);
    if (!cell) return std::nullopt;
    const std::optional<double> value = Parse<double>(**cell);
    // from_chars also accepts "inf" and "nan", which would spoil later arithmetic.
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

std::unique_ptr<Database> OpenDatabase(const std::string& target, std::string& error) {
    std::unique_ptr<Database> database = OpenBackend(target, error);
    // When a migration fails, the opened database is closed on return and the caller gets only the
    // error.
    if (!database || !ApplyMigrations(*database, error)) return nullptr;
    return database;
}

}  // namespace torva::server
