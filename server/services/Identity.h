// Who sent a request: the net index it names, proven by one of that player's tokens.
#pragma once

#include <optional>
#include <string_view>

namespace torva::server {

class Database;

class Identity {
public:
    explicit Identity(Database& database) : db_(database) {}

    // A net index as the protocol writes it: 1 to 18 decimal digits, above 0; none otherwise.
    static std::optional<long long> ParseNetIndex(std::string_view text);

    // The player when `netindex` names one and the account token or the game token matches.
    std::optional<long long> Prove(std::string_view netindex, std::string_view regtoken,
                                   std::string_view gametoken) const;
    // The player when `netindex` names one and the game token matches.
    std::optional<long long> ProveGameToken(std::string_view netindex,
                                            std::string_view gametoken) const;

    // Whether either token matches its stored hash (for a handler that reads the hashes in the same
    // statement as its own rows); an empty token or hash never matches.
    static bool Matches(std::string_view regtoken, std::string_view gametoken,
                        std::string_view regtokenHash, std::string_view gametokenHash);

private:
    Database& db_;
};

}  // namespace torva::server
