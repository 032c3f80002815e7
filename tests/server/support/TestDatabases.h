// Fresh databases for server tests: each test gets an empty, migrated database of its own on
// either back end, removed when the test ends. PostgreSQL cases run when TORVA_TEST_POSTGRES names
// a server (scripts/with-postgres.sh starts one) and are skipped otherwise.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/TempFolder.h"
#include "server/storage/Database.h"

namespace torva::server {

enum class Backend { Sqlite, Postgres };

class TestDatabase {
public:
    // Makes the database and opens it through OpenDatabase, or, when not `migrated`, opens it
    // with no schema at all; check ok() before use.
    explicit TestDatabase(Backend backend, bool migrated = true);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    // The back end can be tested here (PostgreSQL only when TORVA_TEST_POSTGRES is set).
    static bool Available(Backend backend);

    bool ok() const { return db_ != nullptr; }
    const std::string& error() const { return error_; }
    Backend backend() const { return backend_; }
    // What OpenDatabase takes, and what a server started by a test takes as --db.
    std::string Target() const { return target_; }
    // Another connection pool on the same database, without touching its schema.
    std::unique_ptr<Database> OpenUnmigrated(std::string& error) const;
    Database& db() { return *db_; }
    // Closes the test's own connections, as a process ending would.
    void Close() { db_.reset(); }

private:
    Backend backend_;
    std::optional<TempFolder> folder_;
    std::string name_;  // the PostgreSQL database's name
    std::string target_;
    std::string error_;
    std::unique_ptr<Database> db_;
};

// Names the cases "Sqlite" and "Postgres".
std::string BackendName(const ::testing::TestParamInfo<Backend>& info);

// A fixture over both back ends: each case gets a fresh database; PostgreSQL cases are skipped
// when no server is given. Instantiate with TORVA_ON_EVERY_BACKEND(Suite).
class BackendTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override;
    Database& db() { return database_->db(); }
    TestDatabase& database() { return *database_; }

private:
    std::unique_ptr<TestDatabase> database_;
};

}  // namespace torva::server

// Skips the current test when `backend` cannot be tested here.
#define TORVA_SKIP_UNLESS_AVAILABLE(backend)                                              \
    do {                                                                                  \
        if (!::torva::server::TestDatabase::Available(backend))                           \
            GTEST_SKIP() << "no PostgreSQL server: run through scripts/with-postgres.sh"; \
    } while (false)

#define TORVA_ON_EVERY_BACKEND(Suite)                                                            \
    INSTANTIATE_TEST_SUITE_P(                                                                    \
        Backends, Suite,                                                                         \
        ::testing::Values(::torva::server::Backend::Sqlite, ::torva::server::Backend::Postgres), \
        ::torva::server::BackendName)
