// Test players with known tokens.
#include "tests/server/support/TestPlayers.h"

#include <ctime>

#include "server/services/Secrets.h"
#include "server/storage/Database.h"

namespace torva::server {

TestPlayer AddTestPlayer(DbSession& db, const std::string& name, int activation,
                         const std::string& email, const std::string& passwordHash) {
    Secrets::Init();
    TestPlayer player;
    // Only the hashes go into the row; the returned player carries the plain tokens, which a test
    // needs to act as this player.
    player.regtoken = Secrets::NewToken();
    player.gametoken = Secrets::NewToken();
    // An empty text is stored as SQL NULL, so the row has no address at all instead of an empty
    // one. The password hash below is treated alike.
    const SqlParam address = email.empty() ? SqlParam(nullptr) : SqlParam(email);
    const SqlParam password = passwordHash.empty() ? SqlParam(nullptr) : SqlParam(passwordHash);
    const SqlResult added = db.Exec(
        "INSERT INTO players (name, activation, email, password_hash, regtoken_hash, "
        "gametoken_hash, created) "
        "VALUES ($1, $2, $3, $4, $5, $6, $7) RETURNING netindex",
        {name, static_cast<long long>(activation), address, password,
         Secrets::TokenHash(player.regtoken), Secrets::TokenHash(player.gametoken),
         static_cast<long long>(std::time(nullptr))});
    // If the insert yields no netindex, the player carries 0 and netindexText reads "0".
    player.netindex = added.Int(0, 0).value_or(0);
    player.netindexText = std::to_string(player.netindex);
    return player;
}

}  // namespace torva::server
