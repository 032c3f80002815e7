// Checks a sender's tokens against their stored hashes.
#include "server/services/Identity.h"

#include "server/services/Secrets.h"
#include "server/storage/Database.h"
#include "server/storage/PlayerRows.h"

namespace torva::server {

std::optional<long long> Identity::ParseNetIndex(std::string_view text) {
    // Eighteen digits stay below the largest long long, about 9.2 times 10 to the 18th, so the
    // loop cannot overflow; nineteen could.
    if (text.empty() || text.size() > 18) return std::nullopt;
    long long value = 0;
    for (const char c : text) {
        // Signs and spaces are refused too. Leading zeros pass: "042" gives 42.
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value <= 0) return std::nullopt;
    return value;
}

// Malformed input and a pair of empty tokens are turned away before the database is read. An
// unknown player and a wrong token both give none, so a caller cannot tell them apart.
std::optional<long long> Identity::Prove(std::string_view netindex, std::string_view regtoken,
                                         std::string_view gametoken) const {
    const auto player = ParseNetIndex(netindex);
    if (!player || (regtoken.empty() && gametoken.empty())) return std::nullopt;
    const auto hashes = PlayerRows::Tokens(db_, *player);
    if (!hashes || !Matches(regtoken, gametoken, hashes->regtokenHash, hashes->gametokenHash)) {
        return std::nullopt;
    }
    return player;
}

bool Identity::Matches(std::string_view regtoken, std::string_view gametoken,
                       std::string_view regtokenHash, std::string_view gametokenHash) {
    // Both comparisons run before their results are joined, so a matching account token does not
    // skip the second.
    const bool byAccount = Secrets::TokenMatches(regtoken, regtokenHash);
    const bool byGame = Secrets::TokenMatches(gametoken, gametokenHash);
    return byAccount || byGame;
}

std::optional<long long> Identity::ProveGameToken(std::string_view netindex,
                                                  std::string_view gametoken) const {
    // The empty account token can never match, which leaves the game token to decide.
    return Prove(netindex, std::string_view(), gametoken);
}

}  // namespace torva::server
