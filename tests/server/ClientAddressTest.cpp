// The address rate limits count: the peer's own unless a trusted proxy forwards the request, then
// the right-most forwarded entry that no trusted proxy added; the spellings of one address agree.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "server/services/ClientAddress.h"
#include "server/services/IpAddress.h"

namespace torva::server {
namespace {

// Feeds tables of peers, forwarding headers and trusted entries to ClientAddress and compares the
// address it counts. The walk starts at the peer and goes through the header from right to left
// for as long as the address reached is a trusted one. The last test covers IpAddress::Parse and
// Text(), whose normal spelling shows in the counted addresses too. Every case builds its own
// objects, so the rows don't depend on their order.
TEST(ClientAddressTest, ForwardedAddressesCountOnlyFromTrustedProxies) {
    struct Case {
        const char* what;
        std::vector<std::string> trusted;
        const char* peer;
        const char* forwardedFor;
        const char* counted;
    };
    const std::vector<std::string> proxy = {"192.0.2.10"};
    const std::vector<std::string> chain = {"192.0.2.10", "10.0.0.0/8"};
    const Case cases[] = {
        {"no proxy set", {}, "203.0.113.7", "198.51.100.1", "203.0.113.7"},
        {"no proxy set, no header", {}, "203.0.113.7", "", "203.0.113.7"},
        {"untrusted peer sending the header", proxy, "203.0.113.7", "198.51.100.1", "203.0.113.7"},
        {"trusted peer, no header", proxy, "192.0.2.10", "", "192.0.2.10"},
        {"trusted peer, blank header", proxy, "192.0.2.10", "  ", "192.0.2.10"},
        {"trusted peer, one hop", proxy, "192.0.2.10", "198.51.100.1", "198.51.100.1"},
        {"spaces and a port", proxy, "192.0.2.10", " 198.51.100.1:52114 ", "198.51.100.1"},
        {"the client's own entries stand left of the proxy's", proxy, "192.0.2.10",
         "6.6.6.6, 7.7.7.7, 198.51.100.1", "198.51.100.1"},
        {"several trusted hops", chain, "192.0.2.10", "6.6.6.6, 198.51.100.1, 10.1.2.3, 10.9.9.9",
         "198.51.100.1"},
        {"an untrusted hop in the chain is the client", proxy, "192.0.2.10",
         "198.51.100.1, 10.1.2.3", "10.1.2.3"},
        {"trusted hops alone", chain, "192.0.2.10", "10.0.0.5, 10.0.0.6", "10.0.0.5"},
        {"malformed right-most entry", proxy, "192.0.2.10", "198.51.100.1, unknown", "192.0.2.10"},
        {"malformed after a trusted hop", chain, "192.0.2.10", "6.6.6.6, _hidden, 10.0.0.6",
         "10.0.0.6"},
        {"an empty entry", chain, "192.0.2.10", "6.6.6.6,, 10.0.0.6", "10.0.0.6"},
        {"a trailing comma", proxy, "192.0.2.10", "198.51.100.1,", "192.0.2.10"},
        {"a host name", proxy, "192.0.2.10", "client.example.org", "192.0.2.10"},
        {"an address with a bad port", proxy, "192.0.2.10", "198.51.100.1:99999", "192.0.2.10"},
        {"a leading zero", proxy, "192.0.2.10", "198.051.100.1", "192.0.2.10"},
        {"IPv6 peer and client", {"::1"}, "::1", "2001:DB8:0:0::7", "2001:db8::7"},
        {"IPv6 in brackets with a port", {"::1"}, "::1", "[2001:db8::7]:443", "2001:db8::7"},
        {"IPv6 brackets left open", {"::1"}, "::1", "[2001:db8::7", "::1"},
        {"IPv4 in brackets", {"::1"}, "::1", "[198.51.100.1]", "::1"},
        {"an IPv4 peer reached over IPv6", proxy, "::ffff:192.0.2.10", "198.51.100.1",
         "198.51.100.1"},
        {"a mapped address forwarded", proxy, "192.0.2.10", "::ffff:198.51.100.1", "198.51.100.1"},
        {"an untrusted IPv6 peer", proxy, "2001:db8::1", "198.51.100.1", "2001:db8::1"},
        {"a trusted IPv6 network", {"fd00::/8"}, "fd12:3456::1", "2001:db8::7", "2001:db8::7"},
        {"a network's edge: inside", {"192.0.2.0/31"}, "192.0.2.1", "198.51.100.1", "198.51.100.1"},
        {"a network's edge: outside", {"192.0.2.0/31"}, "192.0.2.2", "198.51.100.1", "192.0.2.2"},
        {"a peer that is no address", proxy, "local", "198.51.100.1", "local"},
    };
    for (const Case& c : cases) {
        // The trusted list is fixed at construction, so each row needs an object of its own.
        const ClientAddress address(c.trusted);
        EXPECT_EQ(address.Of(c.peer, c.forwardedFor), c.counted) << c.what;
    }
}

TEST(ClientAddressTest, TrustedEntriesAreAddressesOrNetworks) {
    for (const char* entry :
         {"192.0.2.10", "::1", "192.0.2.0/24", "0.0.0.0/0", "fd00::/8", "2001:db8::1/128"})
        EXPECT_TRUE(ClientAddress::IsProxyEntry(entry)) << entry;
    // A prefix length must be a whole number within the address's width, at most 32 for IPv4 and
    // 128 for IPv6, and the slash needs something valid on both sides.
    for (const char* entry : {"proxy.example.org", "10.0.0.0/33", "::/129", "192.0.2.10/",
                              "192.0.2.0/-1", "192.0.2.0/8x", "/8", ""})
        EXPECT_FALSE(ClientAddress::IsProxyEntry(entry)) << entry;
    // An unusable entry neither stops construction nor spoils the entries after it: the host name
    // is passed over, while the address and the network still count as trusted.
    const ClientAddress address({"proxy.example.org", " ::1 ", "192.0.2.0/24"});
    EXPECT_EQ(address.Of("::1", "198.51.100.1"), "198.51.100.1") << "spaces around are fine";
    EXPECT_EQ(address.Of("192.0.2.200", "198.51.100.1"), "198.51.100.1");
    EXPECT_EQ(address.Of("10.0.0.1", "198.51.100.1"), "10.0.0.1");
}

// Mapped IPv4 becomes plain IPv4, hex digits turn lower case, zero runs shrink and a zone such as
// %eth0 is dropped. Parse itself takes no surrounding spaces, brackets or ports; the header cases
// above accept those because ClientAddress deals with them.
TEST(ClientAddressTest, OneAddressHasOneSpelling) {
    struct Case {
        const char* text;
        const char* normal;  // empty: not an address
    };
    const Case cases[] = {
        {"192.0.2.1", "192.0.2.1"},
        {"::FFFF:192.0.2.1", "192.0.2.1"},
        {"2001:0DB8:0000:0000:0000:0000:0000:0001", "2001:db8::1"},
        {"fe80::1%eth0", "fe80::1"},
        {"::1", "::1"},
        {"192.0.2", ""},
        {"192.0.2.256", ""},
        {"192.0.2.1 ", ""},
        {"0x7f.0.0.1", ""},
        {"[::1]", ""},
        {"2001:db8::1::2", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        const auto address = IpAddress::Parse(c.text);
        // A failed parse is turned into an empty string, which stands for "not an address" in the
        // table.
        EXPECT_EQ(address ? address->Text() : std::string(), c.normal) << c.text;
    }
}

}  // namespace
}  // namespace torva::server
