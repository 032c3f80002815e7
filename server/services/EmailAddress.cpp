// The address check and its lower-casing.
#include "server/services/EmailAddress.h"

#include <algorithm>

namespace torva::server {

namespace {

// Checks an address's rough shape and returns it in lower case, so spellings that differ only in
// ASCII case become equal. Nothing is trimmed or repaired.
constexpr std::size_t kMaxAddressBytes = 254;

bool IsForbidden(char c) {
    const auto byte = static_cast<unsigned char>(c);
    // As unsigned values, bytes above 0x7F pass, so non-ASCII letters are allowed.
    if (byte <= 0x20 || byte == 0x7F) return true;
    return std::string_view("<>()[],;:\"\\").find(c) != std::string_view::npos;
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::optional<std::string> EmailAddress::Normalize(std::string_view text) {
    if (text.empty() || text.size() > kMaxAddressBytes) return std::nullopt;
    if (std::any_of(text.begin(), text.end(), IsForbidden)) return std::nullopt;
    const std::size_t at = text.find('@');
    // Exactly one @ is required, with something before it.
    if (at == std::string_view::npos || at == 0 ||
        text.find('@', at + 1) != std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view domain = text.substr(at + 1);
    const std::size_t dot = domain.find('.');
    // The dot test comes first, so back() is never called on an empty domain.
    if (dot == std::string_view::npos || dot == 0 || domain.back() == '.') return std::nullopt;
    std::string address(text);
    std::transform(address.begin(), address.end(), address.begin(), Lower);
    return address;
}

}  // namespace torva::server
