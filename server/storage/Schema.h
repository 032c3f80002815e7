// The versioned schema: each migration is applied once, in order, and recorded in the table
// schema_version. The text is the same for both back ends except for the tokens below.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "server/storage/Database.h"

namespace torva::server {

struct Migration {
    int version = 0;
    // Statements separated by ';' at line ends (not inside a $$ ... $$ body). "$AUTOID" stands for
    // an auto-numbered primary key column type, "$REAL" for a double-precision number, "$BLOB" for
    // bytes.
    std::string sql;
    // The back end the statements are for alone; on the other the migration is recorded with no
    // statements. None: for both.
    std::optional<Dialect> only;
};

const std::vector<Migration>& SchemaMigrations();
// The migration's statements in the dialect's words, one entry per statement.
std::vector<std::string> MigrationStatements(const Migration& migration, Dialect dialect);

}  // namespace torva::server
