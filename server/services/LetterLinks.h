// The single-use links that letters carry: one confirms a new account's address, one sets the new
// password of a reset. Only a hash of each key is stored; the key itself travels in the letter.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace torva::server {

class Database;
class DbSession;

enum class LinkKind { Activation, PasswordReset };

// What following a link did.
struct FollowedLink {
    LinkKind kind = LinkKind::Activation;
    long long netindex = 0;
};

class LetterLinks {
public:
    // Stores a link for that player and gives its key; none when the database fails. A reset link
    // keeps the hash of the new password until it is followed.
    static std::optional<std::string> Create(DbSession& db, LinkKind kind, long long netindex,
                                             const std::string& passwordHash, long long expires);

    // Uses the link of that key when it is known, unused and unexpired, and applies it to the
    // account; none otherwise. Atomic: a link followed twice, even from two processes at once,
    // works once. Runs in a transaction of its own.
    static std::optional<FollowedLink> Follow(Database& db, std::string_view key, long long now);

    // The path of the page a letter's link opens, and the link itself under `publicUrl`.
    static std::string Path();
    static std::string Url(const std::string& publicUrl, const std::string& key);
};

}  // namespace torva::server
