// Taking a link from the links table.
#include "server/storage/LinkRows.h"

#include "server/storage/Database.h"

namespace torva::server {

// Tests and marks the link in one UPDATE, whose RETURNING clause brings back the marked row, so no
// separate read is needed; a link whose expiry equals `now` no longer matches.
std::optional<TakenLink> LinkRows::Take(DbSession& db, const std::string& keyHash, long long now) {
    const SqlResult taken = db.Exec(
        "UPDATE links SET used = $3 WHERE key_hash = $1 AND used = $4 AND expires > $2 "
        "RETURNING kind, netindex, password_hash",
        {keyHash, now, link_use::kUsed, link_use::kUnused});
    if (!taken.ok || taken.Empty()) return std::nullopt;
    const auto netindex = taken.Int(0, 1);
    if (!netindex) return std::nullopt;
    TakenLink link;
    link.kind = taken.Text(0, 0).value_or("");
    link.netindex = *netindex;
    // Stays none when there is no hash, unlike kind, which falls back to empty text.
    link.passwordHash = taken.Text(0, 2);
    return link;
}

}  // namespace torva::server
