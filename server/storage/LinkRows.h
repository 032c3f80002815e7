// Rows of the links table: the single-use links that letters carry, stored by the hash of their
// key.
#pragma once

#include <optional>
#include <string>

namespace torva::server {

class DbSession;

// links.used: a link works once.
namespace link_use {
inline constexpr int kUnused = 0;
inline constexpr int kUsed = 1;
}  // namespace link_use

// A link just taken: what kind it is, whose account it acts on and, for a reset, the hash of the
// new password.
struct TakenLink {
    std::string kind;
    long long netindex = 0;
    std::optional<std::string> passwordHash;
};

class LinkRows {
public:
    // Marks the link of that key hash used when it is unused and unexpired at `now`, and gives it;
    // none otherwise (or when the database fails). The conditional update itself decides between
    // two racing followers: one takes the link, the other finds it used.
    static std::optional<TakenLink> Take(DbSession& db, const std::string& keyHash, long long now);
};

}  // namespace torva::server
