// Fresh databases for server tests.
#include "tests/server/support/TestDatabases.h"

#include <algorithm>
#include <cstdlib>
#include <random>

#include "server/storage/PostgresDatabase.h"
#include "server/storage/SqliteDatabase.h"

namespace torva::server {

namespace {

const char* PostgresServer() {
    // An empty variable counts as unset, so callers have only null to check for.
    const char* server = std::getenv("TORVA_TEST_POSTGRES");
    return server && *server ? server : nullptr;
}

// A name no other test picks: tests run in parallel on one server.
std::string FreshName() {
    std::random_device entropy;
    std::uniform_int_distribution<unsigned> digit(0, 15);
    std::string name = "t_";
    // Twenty hexadecimal digits after a leading letter make a name that PostgreSQL accepts without
    // quotes, which the statements built by concatenation below rely on.
    for (int i = 0; i < 20; ++i) name += "0123456789abcdef"[digit(entropy)];
    return name;
}

// The server's address with its database replaced by `name`.
std::string WithDatabase(const std::string& server, const std::string& name) {
    const std::size_t scheme = server.find("://");
    // The search starts after the scheme's own slashes, so the first slash found begins the
    // database part.
    const std::size_t path = server.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    const std::size_t query = server.find('?', path == std::string::npos ? 0 : path);
    // npos is the largest value, so min picks whichever part comes first, or the whole text when
    // there is neither. With the name t_1, "host/main?x=1" becomes "host/t_1?x=1" and "host"
    // becomes "host/t_1".
    const std::string base = server.substr(0, std::min(path, query));
    return base + "/" + name + (query == std::string::npos ? "" : server.substr(query));
}

// Opens the database the variable itself names; from there the test databases are created and
// dropped.
std::unique_ptr<Database> Administer(std::string& error) {
    const char* server = PostgresServer();
    if (!server) {
        error = "TORVA_TEST_POSTGRES is not set";
        return nullptr;
    }
    return PostgresDatabase::Open(server, error);
}

}  // namespace

TestDatabase::TestDatabase(Backend backend, bool migrated) : backend_(backend) {
    if (backend == Backend::Sqlite) {
        folder_.emplace("torva-db");
        target_ = (folder_->path() / "server.sqlite").string();
    } else {
        std::unique_ptr<Database> admin = Administer(error_);
        // An early return leaves db_ null, so ok() is false and error() holds the reason.
        if (!admin) return;
        const std::string name = FreshName();
        SqlResult made = admin->Exec("CREATE DATABASE " + name);
        if (!made.ok) {
            error_ = made.error;
            return;
        }
        // Set only once the database exists: the destructor takes an empty name to mean there is
        // nothing to drop.
        name_ = name;
        target_ = WithDatabase(PostgresServer(), name_);
    }
    db_ = migrated ? OpenDatabase(target_, error_) : OpenUnmigrated(error_);
}

std::unique_ptr<Database> TestDatabase::OpenUnmigrated(std::string& error) const {
    if (backend_ == Backend::Sqlite) return SqliteDatabase::Open(target_, error);
    return PostgresDatabase::Open(target_, error);
}

TestDatabase::~TestDatabase() {
    // The test's own connections go first, since PostgreSQL will not drop a database in use. The
    // drop also needs a connection to another database, hence the administering one.
    db_.reset();
    if (name_.empty()) return;
    std::string error;
    std::unique_ptr<Database> admin = Administer(error);
    if (!admin) return;
    // Servers started by the test may still hold connections to it.
    admin->Exec(
        "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = $1 AND pid <> "
        "pg_backend_pid()",
        {name_});
    // FORCE also ends connections opened since the statement above. A database name cannot be a
    // bound parameter here, so it is joined into the text.
    SqlResult dropped = admin->Exec("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    // Records a test failure without throwing, which a destructor must not do.
    if (!dropped.ok) ADD_FAILURE() << "could not drop " << name_ << ": " << dropped.error;
}

bool TestDatabase::Available(Backend backend) {
    return backend == Backend::Sqlite || PostgresServer() != nullptr;
}

std::string BackendName(const ::testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

void BackendTest::SetUp() {
    // The skip returns from SetUp at once, so no database is made, and GoogleTest does not run the
    // test body.
    TORVA_SKIP_UNLESS_AVAILABLE(GetParam());
    database_ = std::make_unique<TestDatabase>(GetParam());
    // A fatal failure here also keeps the test body from running, so db() is not reached with a
    // null database.
    ASSERT_TRUE(database_->ok()) << database_->error();
}

}  // namespace torva::server
