// The statements of one PostgreSQL transaction.
#include "server/PostgresSession.h"

namespace torva::server {

// Passes statements to the connection until one fails, then answers later ones with an error
// itself, so failed_ and retry_ keep describing that first failure.
SqlResult PostgresSession::Exec(std::string_view sql, const std::vector<SqlParam>& params) {
    if (failed_) {
        SqlResult refused;
        refused.error = "an earlier statement of this transaction failed";
        return refused;
    }
    SqlResult result = connection_.Exec(sql, params);
    if (!result.ok) {
        failed_ = true;
        retry_ = connection_.Conflict() || connection_.Broken();
    }
    return result;
}

}  // namespace torva::server
