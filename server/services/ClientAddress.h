// The address a request comes from, as the rate limits count it. Behind a proxy or load balancer
// every request reaches the server from the proxy's address; a proxy the operator trusts names the
// client in X-Forwarded-For. Only trusted proxies are believed: anyone else could write any
// address there and spread its attempts over as many buckets as it likes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/services/IpAddress.h"

namespace torva::server {

class ClientAddress {
public:
    // `trustedProxies`: addresses ("10.0.0.5", "::1") or networks ("10.0.0.0/8", "fd00::/8");
    // an entry that is neither trusts nothing.
    explicit ClientAddress(const std::vector<std::string>& trustedProxies);

    // Whether a trusted_proxies entry is an address or a network, for the settings check.
    static bool IsProxyEntry(std::string_view entry);

    // The peer's address when the peer is not a trusted proxy. From a trusted one, the list of
    // X-Forwarded-For is walked from its right end (each proxy appends the address it was reached
    // from) past the trusted hops; the first untrusted entry is the client. An entry that does not
    // read as an address ends the walk at the last trusted hop, and a list of trusted hops alone
    // gives its left-most one. The answer is an address's normal text; a peer that is no address
    // comes back as given.
    std::string Of(std::string_view peer, std::string_view forwardedFor) const;

    // One entry of X-Forwarded-For: an address, with spaces around it, in brackets for IPv6, or
    // with a port after it, as proxies write them. None for anything else ("unknown", "_hidden").
    static std::optional<IpAddress> ForwardedEntry(std::string_view entry);

private:
    struct Network {
        IpAddress base;
        int bits = 0;
    };

    bool Trusted(const IpAddress& address) const;

    std::vector<Network> trusted_;
};

}  // namespace torva::server
