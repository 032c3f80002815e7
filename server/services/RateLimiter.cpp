// Fixed-window attempt counters in the rate_limits table.
#include "server/services/RateLimiter.h"

#include "server/storage/Database.h"

namespace torva::server {

bool RateLimiter::Allow(DbSession& db, const std::string& bucket, int limit, int windowSeconds,
                        long long now) {
    if (limit <= 0 || windowSeconds <= 0) return false;
    // A window that has ended starts again at one hit. Hits stop growing one past the limit, so a
    // flood cannot push the counter anywhere near overflow.
    const SqlResult counted = db.Exec(
        "INSERT INTO rate_limits (bucket, window_start, hits) VALUES ($1, $2, 1) "
        "ON CONFLICT (bucket) DO UPDATE SET "
        "hits = CASE WHEN rate_limits.window_start <= $3 THEN 1 "
        "WHEN rate_limits.hits > $4 THEN rate_limits.hits ELSE rate_limits.hits + 1 END, "
        "window_start = CASE WHEN rate_limits.window_start <= $3 THEN $2 ELSE "
        "rate_limits.window_start END "
        "RETURNING hits",
        {bucket, now, now - windowSeconds, static_cast<long long>(limit)});
    const auto hits = counted.ok && !counted.Empty() ? counted.Int(0, 0) : std::nullopt;
    return hits && *hits <= limit;
}

bool RateLimiter::Prune(DbSession& db, long long before) {
    return db.Exec("DELETE FROM rate_limits WHERE window_start < $1", {before}).ok;
}

}  // namespace torva::server
