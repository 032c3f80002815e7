// Checks a sender's tokens against their stored hashes.
#include "server/services/Identity.h"

#include "server/services/Secrets.h"
#include "server/storage/Database.h"

namespace torva::server {

std::optional<long long> Identity::ParseNetIndex(std::string_view text) {
    if (text.empty() || text.size() > 18) return std::nullopt;
    long long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value <= 0) return std::nullopt;
    return value;
}

std::optional<long long> Identity::Prove(std::string_view netindex, std::string_view regtoken,
                                         std::string_view gametoken) const {
    const auto player = ParseNetIndex(netindex);
    if (!player || (regtoken.empty() && gametoken.empty())) return std::nullopt;
    const SqlResult found =
        db_.Exec("SELECT regtoken_hash, gametoken_hash FROM players WHERE netindex = $1", {*player});
    if (!found.ok || found.Empty()) return std::nullopt;
    if (!Matches(regtoken, gametoken, found.Text(0, 0).value_or(""), found.Text(0, 1).value_or(""))) {
        return std::nullopt;
    }
    return player;
}

bool Identity::Matches(std::string_view regtoken, std::string_view gametoken, std::string_view regtokenHash,
                       std::string_view gametokenHash) {
    const bool byAccount = Secrets::TokenMatches(regtoken, regtokenHash);
    const bool byGame = Secrets::TokenMatches(gametoken, gametokenHash);
    return byAccount || byGame;
}

std::optional<long long> Identity::ProveGameToken(std::string_view netindex, std::string_view gametoken) const {
    return Prove(netindex, std::string_view(), gametoken);
}

}  // namespace torva::server
