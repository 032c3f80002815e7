// Schema migrations, applied once each.
#include "server/storage/Migrator.h"

#include <ctime>
#include <optional>

#include "server/storage/Schema.h"

namespace torva::server {

namespace {

// Walks the migrations in list order and gives each one its own transaction through ApplyOne. That
// transaction creates the version table if needed, reads the newest recorded version, and either
// skips the migration or runs its statements and records it. Statements and record commit
// together, so a failed migration is not recorded as applied. The first failure ends the walk,
// while migrations committed before it stay.
const char* const kCreateVersionTable =
    "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER PRIMARY KEY, applied BIGINT NOT "
    "NULL)";
// Held until the transaction ends: a second process starting at once waits here, then finds the
// migration recorded. The number only has to be the same in every server process.
const char* const kMigrationLock = "SELECT pg_advisory_xact_lock(7415923301)";

enum class Step { Applied, AlreadyThere, Failed };

// The newest version recorded, 0 when none.
std::optional<long long> NewestVersion(DbSession& session, std::string& error) {
    SqlResult newest = session.Exec("SELECT MAX(version) FROM schema_version");
    if (!newest.ok) {
        error = newest.error;
        return std::nullopt;
    }
    // MAX over an empty table still gives one row, holding NULL, which becomes 0 here.
    return newest.Int(0, 0).value_or(0);
}

bool RunStatements(DbSession& session, const Migration& migration, Dialect dialect,
                   std::string& error) {
    for (const std::string& statement : MigrationStatements(migration, dialect)) {
        SqlResult result = session.Exec(statement);
        if (!result.ok) {
            error = "migration " + std::to_string(migration.version) + ": " + result.error;
            return false;
        }
    }
    SqlResult recorded = session.Exec(
        "INSERT INTO schema_version (version, applied) VALUES ($1, $2)",
        {static_cast<long long>(migration.version), static_cast<long long>(std::time(nullptr))});
    if (!recorded.ok) error = recorded.error;
    return recorded.ok;
}

Step ApplyOne(Database& db, const Migration& migration, long long newestKnown, std::string& error) {
    Step step = Step::Failed;
    const bool done = db.Transaction([&](DbSession& session) {
        // Reset on entry, so that a repeated run of this body cannot keep the result of an earlier
        // one.
        step = Step::Failed;
        // Taken before the version is read; a version read before the wait could be out of date.
        if (db.dialect() == Dialect::Postgres && !session.Exec(kMigrationLock).ok) return false;
        SqlResult created = session.Exec(kCreateVersionTable);
        if (!created.ok) {
            error = created.error;
            return false;
        }
        const std::optional<long long> newest = NewestVersion(session, error);
        if (!newest) return false;
        // If the database records 9 and the list ends at 7, nothing is applied.
        if (*newest > newestKnown) {
            error = "the database's schema version " + std::to_string(*newest) +
                    " is newer than this program's " + std::to_string(newestKnown);
            return false;
        }
        // Only the highest recorded version counts: with 5 recorded, 4 and 5 are skipped and 6
        // runs. A migration added later under a lower number would never run there.
        if (*newest >= migration.version) {
            step = Step::AlreadyThere;
            return true;
        }
        if (!RunStatements(session, migration, db.dialect(), error)) return false;
        step = Step::Applied;
        return true;
    });
    if (!done) {
        // A failed commit may leave no message; a more exact one set inside the body is kept.
        if (error.empty())
            error = "migration " + std::to_string(migration.version) + " did not commit";
        return Step::Failed;
    }
    return step;
}

}  // namespace

bool ApplyMigrations(Database& db, std::string& error, int* applied) {
    const std::vector<Migration>& migrations = SchemaMigrations();
    // Takes the last entry as the newest, so the list must be in ascending order.
    const long long newestKnown = migrations.empty() ? 0 : migrations.back().version;
    int count = 0;
    for (const Migration& migration : migrations) {
        const Step step = ApplyOne(db, migration, newestKnown, error);
        if (step == Step::Failed) return false;
        if (step == Step::Applied) ++count;
    }
    if (applied) *applied = count;
    return true;
}

}  // namespace torva::server
