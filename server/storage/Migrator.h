// Brings a database's schema up to date: applies, in order, every migration it has not recorded.
#pragma once

#include <string>

#include "server/storage/Database.h"

namespace torva::server {

// Applies each missing migration of SchemaMigrations() in a transaction of its own and records it
// in schema_version. Safe when several processes start at once on one PostgreSQL database: only
// one applies a migration. `applied`, when given, receives how many were applied now. False, with
// `error` set, when one fails or the database is newer than this program.
bool ApplyMigrations(Database& db, std::string& error, int* applied = nullptr);

}  // namespace torva::server
