// Creating and following letter links in the links table.
#include "server/services/LetterLinks.h"

#include "server/services/Router.h"
#include "server/services/Secrets.h"
#include "server/storage/Database.h"
#include "server/storage/LinkRows.h"
#include "server/storage/PlayerRows.h"

namespace torva::server {

namespace {

constexpr const char* kActivation = "activation";
constexpr const char* kReset = "reset";

// Keys are Secrets::NewToken texts; anything else cannot be one and is not looked up.
bool LooksLikeKey(std::string_view key) {
    if (key.size() != 64) return false;
    for (const char c : key) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

bool Apply(DbSession& db, const FollowedLink& link,
           const std::optional<std::string>& passwordHash) {
    if (link.kind == LinkKind::Activation) {
        return db
            .Exec("UPDATE players SET activation = $2 WHERE netindex = $1 AND email IS NOT NULL",
                  {link.netindex, account_activation::kActivated})
            .ok;
    }
    if (!passwordHash || passwordHash->empty()) return false;
    // The letter reached the address, which proves it as well as a confirmation would; so an
    // account whose confirmation letter was lost is confirmed here. Older reset links of the
    // account stop working, so an earlier new password cannot replace this one.
    return db.Exec(
                 "UPDATE players SET password_hash = $1, activation = $3 WHERE netindex = $2 AND "
                 "email IS NOT NULL",
                 {*passwordHash, link.netindex, account_activation::kActivated})
               .ok &&
           db.Exec("UPDATE links SET used = $3 WHERE netindex = $1 AND kind = $2 AND used = $4",
                   {link.netindex, std::string(kReset), link_use::kUsed, link_use::kUnused})
               .ok;
}

}  // namespace

std::optional<std::string> LetterLinks::Create(DbSession& db, LinkKind kind, long long netindex,
                                               const std::string& passwordHash, long long expires) {
    const std::string key = Secrets::NewToken();
    const bool reset = kind == LinkKind::PasswordReset;
    const SqlParam password = reset ? SqlParam(passwordHash) : SqlParam(nullptr);
    const SqlResult stored = db.Exec(
        "INSERT INTO links (key_hash, kind, netindex, password_hash, expires, used) VALUES ($1, "
        "$2, $3, $4, $5, $6)",
        {Secrets::TokenHash(key), std::string(reset ? kReset : kActivation), netindex, password,
         expires, link_use::kUnused});
    if (!stored.ok || stored.affected != 1) return std::nullopt;
    return key;
}

std::optional<FollowedLink> LetterLinks::Follow(Database& db, std::string_view key, long long now) {
    if (!LooksLikeKey(key)) return std::nullopt;
    const std::string keyHash = Secrets::TokenHash(key);
    std::optional<FollowedLink> followed;
    const bool done = db.Transaction([&](DbSession& session) {
        followed.reset();
        // Taking the link is the conditional update itself: of two racing followers one changes
        // the row and the other finds it used.
        const auto taken = LinkRows::Take(session, keyHash, now);
        if (!taken) return false;
        const LinkKind kind =
            taken->kind == kReset ? LinkKind::PasswordReset : LinkKind::Activation;
        FollowedLink link{kind, taken->netindex};
        if (!Apply(session, link, taken->passwordHash)) return false;
        followed = link;
        return true;
    });
    if (!done) return std::nullopt;
    return followed;
}

std::string LetterLinks::Path() {
    return std::string(kLoginDirectory) + "/confirm.php";
}

std::string LetterLinks::Url(const std::string& publicUrl, const std::string& key) {
    std::string base = publicUrl;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + Path() + "?key=" + key;
}

}  // namespace torva::server
