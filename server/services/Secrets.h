// Random tokens and access codes, their stored hashes, password hashes (Argon2id) and comparisons
// that take the same time whatever the texts hold. libsodium underneath.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace torva::server {

struct PasswordCost {
    unsigned long long operations = 2;
    std::size_t memoryBytes = 19u * 1024u * 1024u;
};

class Secrets {
public:
    // Prepares libsodium; false when it cannot run (no secure random source).
    static bool Init();
    // 32 random bytes as 64 hexadecimal digits.
    static std::string NewToken();
    // `length` characters from letters and digits.
    static std::string NewAccessCode(std::size_t length = 37);
    // The stored form of a token: a keyless BLAKE2b hash in hexadecimal. Tokens are random and
    // long, so no salt or slow hash is needed.
    static std::string TokenHash(std::string_view token);
    static bool SameText(std::string_view a, std::string_view b);
    // A token matches its stored hash; an empty token or hash never matches.
    static bool TokenMatches(std::string_view token, std::string_view storedHash);

    // Argon2id in libsodium's self-describing text form; none when hashing fails (memory).
    static std::optional<std::string> HashPassword(std::string_view password,
                                                   const PasswordCost& cost);
    static bool PasswordMatches(std::string_view storedHash, std::string_view password);
};

}  // namespace torva::server
