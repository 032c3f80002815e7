// Reading the players table.
#include "server/storage/PlayerRows.h"

#include "server/storage/Database.h"

namespace torva::server {

// Reads one row of the players table per call and copies its columns into a plain struct. A failed
// statement and a missing row both end as none, so a caller cannot tell them apart by the return
// value. Columns are taken by position, so a SELECT list and the indexes under it must change
// together.
std::optional<AccountRow> PlayerRows::ByEmail(DbSession& db, const std::string& address) {
    const SqlResult found = db.Exec(
        "SELECT netindex, activation, password_hash, regtoken_hash FROM players WHERE email = $1",
        {address});
    if (!found.ok || found.Empty()) return std::nullopt;
    const auto netindex = found.Int(0, 0);
    if (!netindex) return std::nullopt;
    AccountRow account;
    account.netindex = *netindex;
    account.activation = found.Int(0, 1).value_or(account_activation::kGuest);
    account.passwordHash = found.Text(0, 2).value_or("");
    account.regtokenHash = found.Text(0, 3).value_or("");
    return account;
}

std::optional<TokenHashes> PlayerRows::Tokens(DbSession& db, long long netindex) {
    const SqlResult found = db.Exec(
        "SELECT regtoken_hash, gametoken_hash FROM players WHERE netindex = $1", {netindex});
    if (!found.ok || found.Empty()) return std::nullopt;
    TokenHashes hashes;
    // A NULL hash becomes an empty string, so empty means the player has no such token.
    hashes.regtokenHash = found.Text(0, 0).value_or("");
    hashes.gametokenHash = found.Text(0, 1).value_or("");
    return hashes;
}

std::optional<PlayerRow> PlayerRows::Load(DbSession& db, long long netindex) {
    const SqlResult found = db.Exec(
        "SELECT name, activation, verify, turnir FROM players WHERE netindex = $1", {netindex});
    if (!found.ok || found.Empty()) return std::nullopt;
    PlayerRow player;
    player.name = found.Text(0, 0).value_or("");
    // An activation that is NULL falls back to kGuest, the lowest standing, so a gap in the row
    // grants nothing.
    player.activation = static_cast<int>(found.Int(0, 1).value_or(account_activation::kGuest));
    player.verify = static_cast<int>(found.Int(0, 2).value_or(0));
    player.turnir = static_cast<int>(found.Int(0, 3).value_or(0));
    return player;
}

}  // namespace torva::server
