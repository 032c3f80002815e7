// The statements of one SQLite transaction.
#include "server/SqliteSession.h"

namespace torva::server {

// Runs statements on the connection until the first failure, then refuses the rest itself, so
// busy_ keeps the cause of that first failure.
SqlResult SqliteSession::Exec(std::string_view sql, const std::vector<SqlParam>& params) {
    if (failed_) {
        SqlResult refused;
        refused.error = "an earlier statement of this transaction failed";
        return refused;
    }
    SqlResult result = connection_.Exec(sql, params);
    if (!result.ok) {
        failed_ = true;
        busy_ = connection_.Busy();
    }
    return result;
}

}  // namespace torva::server
