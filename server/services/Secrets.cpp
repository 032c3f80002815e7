// Tokens, hashes and comparisons through libsodium.
#include "server/services/Secrets.h"

#include <array>

#include <sodium.h>

namespace torva::server {

namespace {

// Makes random tokens and access codes, and turns tokens and passwords into hashes that later
// checks compare against. Tokens get a fast unkeyed hash, since 32 random bytes cannot be guessed
// by trial; passwords get the deliberately slow Argon2id at the caller's cost. Init must succeed
// before the rest is used.
std::string Hex(const unsigned char* bytes, std::size_t size) {
    // sodium_bin2hex also writes a closing zero byte, so 32 bytes need 65 characters; dropping the
    // last leaves 64.
    std::string text(size * 2 + 1, '\0');
    sodium_bin2hex(text.data(), text.size(), bytes, size);
    text.pop_back();
    return text;
}

}  // namespace

bool Secrets::Init() {
    return sodium_init() >= 0;
}

std::string Secrets::NewToken() {
    std::array<unsigned char, 32> bytes{};
    randombytes_buf(bytes.data(), bytes.size());
    return Hex(bytes.data(), bytes.size());
}

std::string Secrets::NewAccessCode(std::size_t length) {
    static constexpr std::string_view kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string code;
    code.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        // randombytes_uniform picks each of the 62 characters equally often, which a plain
        // remainder would not.
        code += kAlphabet[randombytes_uniform(static_cast<uint32_t>(kAlphabet.size()))];
    }
    return code;
}

std::string Secrets::TokenHash(std::string_view token) {
    std::array<unsigned char, 32> hash{};
    crypto_generichash(hash.data(), hash.size(),
                       reinterpret_cast<const unsigned char*>(token.data()), token.size(), nullptr,
                       0);
    return Hex(hash.data(), hash.size());
}

bool Secrets::SameText(std::string_view a, std::string_view b) {
    // sodium_memcmp takes one length for both sides, so sizes must agree first; its time does not
    // depend on where the texts differ.
    if (a.size() != b.size()) return false;
    if (a.empty()) return true;
    return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

bool Secrets::TokenMatches(std::string_view token, std::string_view storedHash) {
    if (token.empty() || storedHash.empty()) return false;
    return SameText(TokenHash(token), storedHash);
}

std::optional<std::string> Secrets::HashPassword(std::string_view password,
                                                 const PasswordCost& cost) {
    std::array<char, crypto_pwhash_STRBYTES> out{};
    // Costs below libsodium's minimum are raised to it, since the call would otherwise fail.
    const unsigned long long operations =
        std::max<unsigned long long>(cost.operations, crypto_pwhash_OPSLIMIT_MIN);
    const std::size_t memory = std::max<std::size_t>(cost.memoryBytes, crypto_pwhash_MEMLIMIT_MIN);
    if (crypto_pwhash_str_alg(out.data(), password.data(), password.size(), operations, memory,
                              crypto_pwhash_ALG_ARGON2ID13) != 0) {
        return std::nullopt;
    }
    return std::string(out.data());
}

bool Secrets::PasswordMatches(std::string_view storedHash, std::string_view password) {
    // The size must stay below the buffer's, so that at least one zero byte remains to end the
    // string for the verifier.
    if (storedHash.empty() || storedHash.size() >= crypto_pwhash_STRBYTES) return false;
    std::array<char, crypto_pwhash_STRBYTES> stored{};
    std::copy(storedHash.begin(), storedHash.end(), stored.begin());
    return crypto_pwhash_str_verify(stored.data(), password.data(), password.size()) == 0;
}

}  // namespace torva::server
