// Fresh databases for server tests.
#include "tests/server/support/TestDatabases.h"

#include <cstdlib>

namespace torva::server {

namespace {

const char* PostgresServer() {
    const char* server = std::getenv("TORVA_TEST_POSTGRES");
    return server && *server ? server : nullptr;
}

}  // namespace

TestDatabase::TestDatabase(Backend backend) : backend_(backend) {
    if (backend == Backend::Sqlite) {
        folder_.emplace("torva-db");
        target_ = (folder_->path() / "server.sqlite").string();
    } else {
        error_ = "PostgreSQL test databases are not available yet";
        return;
    }
    db_ = OpenDatabase(target_, error_);
}

TestDatabase::~TestDatabase() {
    db_.reset();
}

bool TestDatabase::Available(Backend backend) {
    return backend == Backend::Sqlite || PostgresServer() != nullptr;
}

std::string BackendName(const ::testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

void BackendTest::SetUp() {
    TORVA_SKIP_UNLESS_AVAILABLE(GetParam());
    database_ = std::make_unique<TestDatabase>(GetParam());
    ASSERT_TRUE(database_->ok()) << database_->error();
}

}  // namespace torva::server
