// An IPv4 or IPv6 address read from its text, held in one form so that two spellings of one
// address compare equal: an IPv4-mapped IPv6 address (::ffff:192.0.2.1) is its IPv4 address, and
// IPv6 text is written back in its shortest form.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace torva::server {

class IpAddress {
public:
    // None for anything but an address's bare text (no brackets, port or spaces). An IPv6 zone
    // ("%eth0") is dropped: it names the interface, not the host.
    static std::optional<IpAddress> Parse(std::string_view text);

    // Dotted IPv4, or IPv6 in its shortest form.
    std::string Text() const;
    // 32 for IPv4, 128 for IPv6.
    int Bits() const { return v4_ ? 32 : 128; }
    // Both of one family with the same first `bits` bits (0 to Bits()).
    bool SharesPrefix(const IpAddress& other, int bits) const;
    bool operator==(const IpAddress& other) const = default;

private:
    std::array<unsigned char, 16> bytes_{};  // an IPv4 address in the first four
    bool v4_ = false;
};

}  // namespace torva::server
