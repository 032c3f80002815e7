// The client's address behind trusted proxies.
#include "server/services/ClientAddress.h"

#include <charconv>

namespace torva::server {
namespace {

// Finds the client by trusting only what a configured proxy reports. The constructor parses the
// configured entries into networks, and later lookups only read them. A lookup starts from the
// peer, and as long as the current address lies in one of those networks it steps one entry to the
// left in the forwarded list. Proxy entries and forwarded entries have separate parsers, because
// the first may carry a prefix length and the second a port.
std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool IsPort(std::string_view text) {
    // Five digits are enough for 65535, and the limit keeps the number far from overflow.
    if (text.empty() || text.size() > 5) return false;
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end must be reached, so "80x" is no port although its digits parse.
    return error == std::errc() && end == text.data() + text.size() && value <= 65535;
}

// "10.0.0.0/8" or a bare address (all of its bits).
std::optional<std::pair<IpAddress, int>> ReadNetwork(std::string_view text) {
    const std::size_t slash = text.find('/');
    const auto address = IpAddress::Parse(text.substr(0, slash));
    if (!address) return std::nullopt;
    // A bare address becomes a network of its full width, which only that address matches.
    if (slash == std::string_view::npos) return std::pair{*address, address->Bits()};
    const std::string_view digits = text.substr(slash + 1);
    int bits = -1;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), bits);
    // A signed parse accepts "-1", hence the lower bound. The upper one depends on the family: /33
    // is refused for IPv4 but allowed for IPv6.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
        bits < 0 || bits > address->Bits())
        return std::nullopt;
    return std::pair{*address, bits};
}

}  // namespace

ClientAddress::ClientAddress(const std::vector<std::string>& trustedProxies) {
    for (const std::string& entry : trustedProxies) {
        if (const auto network = ReadNetwork(Trimmed(entry)))
            trusted_.push_back({network->first, network->second});
    }
}

bool ClientAddress::IsProxyEntry(std::string_view entry) {
    return ReadNetwork(entry).has_value();
}

bool ClientAddress::Trusted(const IpAddress& address) const {
    for (const Network& network : trusted_) {
        if (network.base.SharesPrefix(address, network.bits)) return true;
    }
    return false;
}

std::optional<IpAddress> ClientAddress::ForwardedEntry(std::string_view entry) {
    entry = Trimmed(entry);
    if (!entry.empty() && entry.front() == '[') {
        const std::size_t close = entry.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        const std::string_view after = entry.substr(close + 1);
        // After the bracket there may be nothing or a colon with a valid port; other trailing text
        // rejects the entry.
        if (!after.empty() && (after.front() != ':' || !IsPort(after.substr(1))))
            return std::nullopt;
        const auto address = IpAddress::Parse(entry.substr(1, close - 1));
        // Brackets hold IPv6 only.
        if (!address || address->Bits() != 128) return std::nullopt;
        return address;
    }
    // One colon: an IPv4 address with its port; more: IPv6 without brackets, which has none.
    const std::size_t colon = entry.find(':');
    if (colon != std::string_view::npos && entry.find(':', colon + 1) == std::string_view::npos) {
        if (!IsPort(entry.substr(colon + 1))) return std::nullopt;
        entry = entry.substr(0, colon);
    }
    return IpAddress::Parse(entry);
}

std::string ClientAddress::Of(std::string_view peer, std::string_view forwardedFor) const {
    const auto peerAddress = IpAddress::Parse(peer);
    if (!peerAddress) return std::string(peer);
    IpAddress client = *peerAddress;
    // A header from an untrusted peer is ignored, and a blank one leaves the peer as the answer.
    if (!Trusted(client) || Trimmed(forwardedFor).empty()) return client.Text();
    std::string_view rest = forwardedFor;
    while (true) {
        // Takes the right-most entry still unread. With "A, B, C" and a trusted peer, a trusted C
        // leads on to B; if B is untrusted it is the answer, and A is never looked at.
        const std::size_t comma = rest.rfind(',');
        const auto hop =
            ForwardedEntry(comma == std::string_view::npos ? rest : rest.substr(comma + 1));
        if (!hop) break;
        client = *hop;
        // Without a comma this was the left-most entry. Stopping here also keeps the cut below
        // from using npos, which would leave the text unchanged and loop forever.
        if (!Trusted(client) || comma == std::string_view::npos) break;
        rest = rest.substr(0, comma);
    }
    return client.Text();
}

}  // namespace torva::server
