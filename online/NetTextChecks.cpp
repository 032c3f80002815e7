// The e-mail pattern and the name filter.
#include "online/NetTextChecks.h"

#include <cstdint>
#include <regex>
#include <utility>

namespace torva {

namespace {

// The pattern as the server's peers have always used it: the dots are unescaped on purpose.
const char* const kEmailPattern =
    R"([a-z0-9!#$%&;'*+/=?^_`{|}~-]+(?:.[a-z0-9!#$%&;'*+/=?^_`{|}~-]+)*@(?:[a-z0-9](?:[a-z0-9-]*[a-z0-9])?.)+[a-z0-9](?:[a-z0-9-]*[a-z0-9])?)";

// The length in bytes that the UTF-8 sequence starting with `lead` should have; 1 for a stray
// byte, so a broken text still moves on one byte at a time.
std::size_t ExpectedLength(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    return 1;
}

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// One character read from `text` at `at`: its code point (0xFFFD for a broken sequence) and its
// length in bytes. A broken sequence ends before the first byte that cannot continue it.
std::pair<std::uint32_t, std::size_t> NextCharacter(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t expected = ExpectedLength(lead);
    if (expected == 1) return {lead < 0x80 ? lead : 0xFFFD, 1};
    std::uint32_t code = lead & (0xFFu >> (expected + 1));
    std::size_t length = 1;
    while (length < expected && at + length < text.size() &&
           IsContinuation(static_cast<unsigned char>(text[at + length]))) {
        code = (code << 6) | (static_cast<unsigned char>(text[at + length]) & 0x3Fu);
        ++length;
    }
    return {length == expected ? code : 0xFFFD, length};
}

bool Kept(std::uint32_t code) {
    const bool latin = (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z');
    const bool digit = code >= '0' && code <= '9';
    // А (U+0410) to я (U+044F): the 64 letters of the basic Russian alphabet, without Ё and ё.
    const bool russian = code >= 0x0410 && code <= 0x044F;
    return latin || digit || russian;
}

}  // namespace

bool NetTextChecks::CheckEmail(std::string_view text) {
    if (text.size() > kEmailTextLimit) return false;
    static const std::regex pattern(kEmailPattern, std::regex::ECMAScript);
    return std::regex_search(text.begin(), text.end(), pattern);
}

std::string NetTextChecks::CheckOnlyAlphaNumericString(std::string_view text) {
    std::string kept;
    std::size_t at = 0;
    for (std::size_t characters = 0; at < text.size() && characters < kNameCharacters;
         ++characters) {
        const auto [code, length] = NextCharacter(text, at);
        if (Kept(code)) kept.append(text.substr(at, length));
        at += length;
    }
    return kept;
}

}  // namespace torva
