// Counts attempts per bucket (an address, an account) in fixed windows, in the database, so that
// every server process on one database shares the same counts.
#pragma once

#include <string>

namespace torva::server {

class DbSession;

class RateLimiter {
public:
    // Counts one attempt in `bucket` and tells whether it stays within `limit` attempts per window
    // of `windowSeconds`. One atomic statement: racing processes never both take the last attempt.
    // A database failure refuses (false): an attacker must not gain attempts by breaking storage.
    static bool Allow(DbSession& db, const std::string& bucket, int limit, int windowSeconds,
                      long long now);

    // Forgets buckets whose window ended before `before`; they would start afresh anyway.
    static bool Prune(DbSession& db, long long before);
};

}  // namespace torva::server
