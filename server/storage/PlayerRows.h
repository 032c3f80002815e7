// Rows of the players table that the handlers read: an account found by its address, the token
// hashes that prove a player, and the columns of a player's own record.
#pragma once

#include <optional>
#include <string>

namespace torva::server {

class DbSession;

// players.activation, and the activation of every player record the server sends.
namespace account_activation {
inline constexpr int kGuest = 0;        // signed in as a guest only: no address, no password
inline constexpr int kUnconfirmed = 1;  // registered; its confirmation link not followed yet
inline constexpr int kActivated = 2;    // the address is confirmed: a full account
}  // namespace account_activation

// What signing in with an address needs of its account.
struct AccountRow {
    long long netindex = 0;
    long long activation = 0;
    std::string passwordHash;  // empty when the account has none
    std::string regtokenHash;
};

// The hashes of a player's account token and game token; empty when it has none.
struct TokenHashes {
    std::string regtokenHash;
    std::string gametokenHash;
};

// The players table's part of a player's record.
struct PlayerRow {
    std::string name;
    int activation = 0;
    int verify = 0;
    int turnir = 0;
};

class PlayerRows {
public:
    // The account of a normalized address; none when there is none or the database fails.
    static std::optional<AccountRow> ByEmail(DbSession& db, const std::string& address);
    // The token hashes of a player; none when there is no such player or the database fails.
    static std::optional<TokenHashes> Tokens(DbSession& db, long long netindex);
    static std::optional<PlayerRow> Load(DbSession& db, long long netindex);
};

}  // namespace torva::server
