// The real server on loopback over TLS behind a proxy: with the loopback peer listed in
// trusted_proxies, logins count per forwarded client address and per account; without it, what a
// client writes in X-Forwarded-For changes nothing.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "server/services/ServerConfig.h"
#include "tests/server/support/LiveServer.h"
#include "tests/server/support/TestDatabases.h"

namespace torva::test {
namespace {

using server::Backend;
using server::TestDatabase;

constexpr int kAccounts = 11;  // one over either limit

std::string Email(int i) {
    return "player" + std::to_string(i) + "@example.org";
}

std::string Forwarded(int i) {
    return "198.51.100." + std::to_string(i + 1);
}

class ProxyLimitTest : public ::testing::TestWithParam<Backend> {
protected:
    // A server trusting `trusted`, ten logins a minute per address and per account, and
    // `accounts` confirmed accounts, each registered with a forwarded address of its own. Check
    // IsSkipped() and HasFatalFailure().
    void Start(std::vector<std::string> trusted, int accounts) {
        TORVA_SKIP_UNLESS_AVAILABLE(GetParam());
        database_ = std::make_unique<TestDatabase>(GetParam());
        ASSERT_TRUE(database_->ok()) << database_->error();
        server_ = std::make_unique<LiveServer>(database_->Target(), [&](server::ServerConfig& c) {
            c.trustedProxies = trusted;
            c.rateLimitPerAddress = 10;
            c.rateLimitPerMinute = 10;
        });
        ASSERT_TRUE(server_->ok()) << server_->error();
        for (int i = 0; i < accounts; ++i) {
            auto client = From("203.0.113." + std::to_string(i + 1));
            ASSERT_TRUE(server_->ConfirmedAccount(*client, Email(i), "P" + std::to_string(i)))
                << i << ": " << client->lastBody;
        }
    }

    // A client whose requests arrive with `forwarded` as their X-Forwarded-For.
    std::unique_ptr<ProtocolClient> From(const std::string& forwarded) {
        auto client = server_->NewClient();
        client->http().SetHeaders({"X-Forwarded-For: " + forwarded});
        return client;
    }

    static HttpsClient::Result LogIn(ProtocolClient& client, const std::string& email) {
        return client.Send("/multiv4/multilogin/login.php",
                           {{"login", email}, {"password", "secret-password"}, {"regtoken", ""}});
    }

    static void ExpectLoggedIn(const HttpsClient::Result& reply, int i) {
        EXPECT_EQ(reply.status, 200) << i;
        EXPECT_NE(reply.body.find(R"("error":"3")"), std::string::npos) << i << ": " << reply.body;
    }

    static void ExpectLimited(const HttpsClient::Result& reply) {
        EXPECT_EQ(reply.status, 429);
        EXPECT_EQ(reply.body, "1003");
    }

    std::unique_ptr<TestDatabase> database_;
    std::unique_ptr<LiveServer> server_;
};

TEST_P(ProxyLimitTest, ThroughATrustedProxyEachPlayerHasTheirOwnCount) {
    Start({"127.0.0.1"}, kAccounts);
    if (IsSkipped()) return;
    ASSERT_FALSE(HasFatalFailure());
    // A client's own entry stands left of the proxy's and is passed over.
    for (int i = 0; i < kAccounts; ++i) {
        auto client = From("192.0.2.200, " + Forwarded(i));
        ExpectLoggedIn(LogIn(*client, Email(i)), i);
    }
    // One account from as many addresses has its own strict count: with the login above, its
    // eleventh of the minute is refused.
    for (int i = 0; i < 9; ++i) {
        auto client = From("192.0.2." + std::to_string(i + 1));
        ExpectLoggedIn(LogIn(*client, Email(0)), i);
    }
    ExpectLimited(LogIn(*From("192.0.2.99"), Email(0)));
    EXPECT_TRUE(server_->log().Contains("rate limit reached: login per account, from 192.0.2.99"));
    // And the address of one player behind the proxy has its own count.
    for (int i = 1; i < 10; ++i) ExpectLoggedIn(LogIn(*From(Forwarded(0)), Email(i)), i);
    ExpectLimited(LogIn(*From(Forwarded(0)), Email(10)));
    EXPECT_TRUE(
        server_->log().Contains("rate limit reached: login per address, from " + Forwarded(0)));
}

TEST_P(ProxyLimitTest, ThroughAProxyNotTrustedTheForwardedAddressIsIgnored) {
    Start({"192.0.2.10"}, 10);
    if (IsSkipped()) return;
    ASSERT_FALSE(HasFatalFailure());
    for (int i = 0; i < 10; ++i) {
        auto client = From(Forwarded(i));
        ExpectLoggedIn(LogIn(*client, Email(i)), i);
    }
    // Eleven players, or one writing eleven addresses: a proxy not trusted is one address.
    ExpectLimited(LogIn(*From(Forwarded(10)), Email(10)));
    EXPECT_TRUE(server_->log().Contains("rate limit reached: login per address, from 127.0.0.1"));
}

TORVA_ON_EVERY_BACKEND(ProxyLimitTest);

}  // namespace
}  // namespace torva::test
