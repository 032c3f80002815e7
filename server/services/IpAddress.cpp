// Address text read and written through the system's own conversions.
#include "server/services/IpAddress.h"

#include <algorithm>
#include <cstring>

#include <arpa/inet.h>

namespace torva::server {
namespace {

// Longer than any address text, zone excluded.
constexpr std::size_t kMaxText = INET6_ADDRSTRLEN;
constexpr unsigned char kMappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};

}  // namespace

// A colon marks the text as IPv6. The mapped form of an IPv4 address ends up equal to the plain
// one, so both compare alike in SharesPrefix.
std::optional<IpAddress> IpAddress::Parse(std::string_view text) {
    const bool v6 = text.find(':') != std::string_view::npos;
    // Drops a zone suffix, which inet_pton does not accept; without a '%' the whole text is kept.
    if (v6) text = text.substr(0, text.find('%'));
    // A length equal to kMaxText is refused as well, since the terminator needs the last place.
    if (text.empty() || text.size() >= kMaxText) return std::nullopt;
    char terminated[kMaxText];
    std::memcpy(terminated, text.data(), text.size());
    terminated[text.size()] = '\0';
    IpAddress address;
    if (!v6) {
        address.v4_ = true;
        if (inet_pton(AF_INET, terminated, address.bytes_.data()) != 1) return std::nullopt;
        return address;
    }
    if (inet_pton(AF_INET6, terminated, address.bytes_.data()) != 1) return std::nullopt;
    if (std::equal(std::begin(kMappedPrefix), std::end(kMappedPrefix), address.bytes_.begin())) {
        // Bytes 12 to 15 become bytes 0 to 3, and the rest is zeroed so that no part of the prefix
        // remains.
        std::copy_n(address.bytes_.begin() + 12, 4, address.bytes_.begin());
        std::fill(address.bytes_.begin() + 4, address.bytes_.end(), 0);
        address.v4_ = true;
    }
    return address;
}

std::string IpAddress::Text() const {
    char text[kMaxText] = {};
    if (inet_ntop(v4_ ? AF_INET : AF_INET6, bytes_.data(), text, sizeof text) == nullptr) return {};
    return text;
}

// Addresses of different families never share a prefix; within one family, 0 bits matches every
// address.
bool IpAddress::SharesPrefix(const IpAddress& other, int bits) const {
    if (v4_ != other.v4_ || bits < 0 || bits > Bits()) return false;
    const auto whole = static_cast<std::size_t>(bits / 8);
    if (!std::equal(bytes_.begin(), bytes_.begin() + whole, other.bytes_.begin())) return false;
    const int rest = bits % 8;
    // Also keeps a full-length prefix from reading the byte past the address.
    if (rest == 0) return true;
    // For 20 bits, two whole bytes are compared above and 4 bits remain, so the mask is 0xf0.
    const auto mask = static_cast<unsigned char>(0xff << (8 - rest));
    return (bytes_[whole] & mask) == (other.bytes_[whole] & mask);
}

}  // namespace torva::server
