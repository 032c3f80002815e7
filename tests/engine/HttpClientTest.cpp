// Tests of the HTTP client against loopback servers that answer, refuse, drop, stall, send garbage
// or a body without end, and against the real game server with real TLS: what completes, what
// fails and why, the reply cap, keep-alive reuse, certificate checking, cancelling.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include "engine/HttpClient.h"
#include "engine/TempFolder.h"
#include "server/http/Certificate.h"
#include "server/storage/Database.h"
#include "tests/server/support/LiveServer.h"
#include "tests/server/support/TestDatabases.h"
#include "tests/support/LoopbackServer.h"

namespace torva::test {
namespace {

using server::Backend;
using server::TestDatabase;
using Mode = LoopbackServer::Mode;

// Settings short enough that a stalled server fails the test's request soon.
HttpClientSettings QuickSettings() {
    HttpClientSettings settings;
    // Tests in which the clock must not end a request raise totalTimeoutMs to 20000 on their own
    // copy.
    settings.connectTimeoutMs = 2000;
    settings.totalTimeoutMs = 700;
    return settings;
}

// Advances until `done` holds or a generous bound passes; false when it never held.
template <class Condition>
bool AdvanceUntil(HttpClient& client, Condition done, int rounds = 600) {
    // The condition is looked at before each round, so one that already holds costs no Advance,
    // and once more after the last, so one met in round 600 still counts.
    for (int i = 0; i < rounds && !done(); ++i) client.Advance(50);
    return done();
}

// One request sent and waited for.
std::optional<HttpResult> Fetch(HttpClient& client, HttpRequest request) {
    std::optional<HttpResult> result;
    // The callback writes into this function's local, so the wait has to happen here, before the
    // return. An empty result means that no callback ran within the bound; a request that failed
    // still gives a result, with completed false.
    client.Send(std::move(request), [&](const HttpResult& r) { result = r; });
    AdvanceUntil(client, [&] { return result.has_value(); });
    return result;
}

HttpRequest Post(const std::string& url, const std::string& body = "a=1") {
    // The first member is the post flag; tests that want a GET build the request themselves with
    // false and an empty body.
    return HttpRequest{true, url, body};
}

TEST(HttpClientPlatform, NameResolutionDoesNotBlockTheFrame) {
    // libcurl resolves in the background (Debian's build: the threaded resolver), so a frame
    // never waits for a name.
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    ASSERT_NE(info, nullptr);
    // The feature bits come from the libcurl the test runs with, not from its headers, so a
    // library built without background resolving fails here.
    EXPECT_NE(info->features & CURL_VERSION_ASYNCHDNS, 0);
}

TEST(EncodeForm, KeepsTheOrderAndEscapesEverythingButUnreservedBytes) {
    // Letters, digits and - . _ ~ stay as they are. A space becomes %20 rather than a plus, and a
    // real plus becomes %2B, so the two cannot be confused. Escaping goes byte by byte: the three
    // letters of "Аня" are two bytes each and give six escapes.
    EXPECT_EQ(EncodeForm({{"secret_code", "a b&c=d"}, {"name", "Аня"}, {"x", "-._~+%"}}),
              "secret_code=a%20b%26c%3Dd&name=%D0%90%D0%BD%D1%8F&x=-._~%2B%25");
    EXPECT_EQ(EncodeForm({}), "");
    // An empty value keeps its key and the equals sign, and an empty list gives no stray
    // separator.
    EXPECT_EQ(EncodeForm({{"empty", ""}, {"b", "2"}}), "empty=&b=2");
}

TEST(HttpClient, PostsTheBodyAndDeliversTheReplyWithItsStatus) {
    // The replies are given out in the order listed, one to a request, so the order of the fetches
    // below decides which status each one meets.
    LoopbackServer server(Mode::Reply, {{200, "{\"error\":\"1\"}"}, {500, "1002"}, {404, "gone"}});
    ASSERT_TRUE(server.ok());
    HttpClient client(QuickSettings());
    const auto first = Fetch(client, Post(server.Url() + "/one.php?timestamp=5", "k=v&n=2"));
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(first->completed) << first->error;
    EXPECT_EQ(first->status, 200);
    EXPECT_EQ(first->body, "{\"error\":\"1\"}");
    // An error status is a whole reply too: its body goes to the caller, who decides.
    for (const auto& [status, body] : {std::pair{500L, "1002"}, std::pair{404L, "gone"}}) {
        const auto result = Fetch(client, HttpRequest{false, server.Url() + "/two.png", ""});
        ASSERT_TRUE(result.has_value());
        EXPECT_TRUE(result->completed) << result->error;
        EXPECT_EQ(result->status, status);
        EXPECT_EQ(result->body, body);
        EXPECT_TRUE(result->error.empty());
    }
    const auto requests = server.Requests();
    // An ASSERT, because the lines below index into the list.
    ASSERT_EQ(requests.size(), 3u);
    // rfind with position 0 can match only at the start, so this checks that the request begins
    // with exactly this line, query string included.
    EXPECT_EQ(requests[0].rfind("POST /one.php?timestamp=5 HTTP/1.1\r\n", 0), 0u);
    EXPECT_NE(requests[0].find("application/x-www-form-urlencoded"), std::string::npos);
    // The body is the last thing in a request, and "k=v&n=2" is 7 bytes long.
    EXPECT_EQ(requests[0].substr(requests[0].size() - 7), "k=v&n=2");
    EXPECT_EQ(requests[1].rfind("GET /two.png HTTP/1.1\r\n", 0), 0u);
    EXPECT_EQ(client.Pending(), 0u);
}

TEST(HttpClient, TheReplyTapSeesEachHandedOverRequestWithItsResultBeforeItsCallback) {
    LoopbackServer server(Mode::Reply, {{200, "first"}, {200, "second"}});
    ASSERT_TRUE(server.ok());
    HttpClient client(QuickSettings());
    // Copies of what the tap was given, plus the value of `called` at that moment, which tells
    // whether the tap or the callback of /b.php ran first.
    struct Seen {
        HttpRequest request;
        HttpResult result;
        bool callbackBefore = false;
    };
    std::vector<Seen> seen;
    bool called = false;
    client.SetReplyTap([&](const HttpRequest& request, const HttpResult& result) {
        seen.push_back({request, result, called});
    });
    const auto first = Fetch(client, Post(server.Url() + "/a.php?timestamp=1", "k=v"));
    ASSERT_TRUE(first.has_value());
    // Cancelled before the next Advance. The server's second reply then goes to /b.php, which
    // shows that the cancelled request did not use it up.
    const HttpClient::Id gone = client.Send(Post(server.Url() + "/gone"), [](auto&) {});
    client.Cancel(gone);
    client.Send(Post(server.Url() + "/b.php", "n=2"), [&](auto&) { called = true; });
    ASSERT_TRUE(AdvanceUntil(client, [&] { return called; }));
    // Nothing accepts connections on this port, so the request fails without any server having
    // answered.
    const unsigned short refusing = LoopbackServer::RefusingPort();
    const auto failed =
        Fetch(client, Post("http://127.0.0.1:" + std::to_string(refusing) + "/c", "x=1"));
    ASSERT_TRUE(failed.has_value());

    // The cancelled request is not seen; a failure is, with its error.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].request.url, server.Url() + "/a.php?timestamp=1");
    EXPECT_TRUE(seen[0].request.post);
    EXPECT_EQ(seen[0].request.body, "k=v");
    EXPECT_EQ(seen[0].result.body, "first");
    EXPECT_EQ(seen[1].request.body, "n=2");
    EXPECT_EQ(seen[1].result.body, "second");
    // The callback of /b.php is what sets `called`, so false here means the tap ran before it.
    EXPECT_FALSE(seen[1].callbackBefore);
    EXPECT_FALSE(seen[2].result.completed);
    EXPECT_FALSE(seen[2].result.error.empty());
    // Removed, it sees nothing more.
    client.SetReplyTap({});
    // What /d gets back does not matter; only the number of calls to the tap is checked.
    Fetch(client, Post(server.Url() + "/d"));
    EXPECT_EQ(seen.size(), 3u);
}

// The name becomes the end of the test's name, so it must hold only characters allowed there. An
// empty errorPart is found in any text, so for those cases only the address in the error is
// checked.
struct FailureCase {
    const char* name;
    Mode mode;
    const char* errorPart;  // what the error says
};

// Needs no members: it only carries the parameter to the test.
class HttpClientFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(HttpClientFailure, IsATransportFailureWithAReason) {
    const FailureCase& failure = GetParam();
    LoopbackServer server(failure.mode);
    ASSERT_TRUE(server.ok());
    HttpClient client(QuickSettings());
    const auto result = Fetch(client, Post(server.Url() + "/x.php"));
    // A request that fails must still call back; silence would leave its caller waiting for ever.
    ASSERT_TRUE(result.has_value()) << "no result at all";
    EXPECT_FALSE(result->completed);
    // A failure never looks like half a reply: the status is 0 and the body empty even for the
    // endless server, which had already sent part of a body.
    EXPECT_EQ(result->status, 0);
    EXPECT_TRUE(result->body.empty());
    EXPECT_NE(result->error.find("127.0.0.1"), std::string::npos) << result->error;
    EXPECT_NE(result->error.find(failure.errorPart), std::string::npos) << result->error;
    EXPECT_EQ(client.Pending(), 0u);
}

// The error text tells which limit ended the request: the stalled server runs into the 700 ms of
// QuickSettings, while the endless one must hit the size cap before that time is up.
INSTANTIATE_TEST_SUITE_P(
    Servers, HttpClientFailure,
    ::testing::Values(FailureCase{"Drops", Mode::Drop, ""},
                      FailureCase{"Stalls", Mode::Stall, "did not answer in time"},
                      FailureCase{"SendsGarbage", Mode::Garbage, ""},
                      FailureCase{"SendsAHundredMegabytes", Mode::Endless, "longer than"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(HttpClient, ARefusedConnectionFails) {
    HttpClient client(QuickSettings());
    const unsigned short port = LoopbackServer::RefusingPort();
    const auto result = Fetch(client, Post("http://127.0.0.1:" + std::to_string(port) + "/x"));
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->completed);
    // The address is in the error even though no connection was ever made.
    EXPECT_NE(result->error.find("127.0.0.1"), std::string::npos) << result->error;
}

TEST(HttpClient, AnEndlessBodyIsAbortedAtTheCapNotReadToTheEnd) {
    LoopbackServer server(Mode::Endless);
    ASSERT_TRUE(server.ok());
    HttpClientSettings settings = QuickSettings();
    settings.totalTimeoutMs = 20000;  // the cap ends it, not the clock
    // 64 * 1024 is the 65536 that the error must name. The part received up to the cap is thrown
    // away, so the body is empty.
    settings.maxBody = 64 * 1024;
    HttpClient client(settings);
    const auto result = Fetch(client, HttpRequest{false, server.Url() + "/big", ""});
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->completed);
    EXPECT_TRUE(result->body.empty());
    EXPECT_NE(result->error.find("longer than 65536 bytes"), std::string::npos) << result->error;
    // The connection was dropped: the server could not send its 100 MB.
    EXPECT_LT(server.BodyBytesSent(), std::size_t{50} << 20);
}

TEST(HttpClient, AReplyWhoseLengthPassesTheCapFailsAtOnce) {
    LoopbackServer server(Mode::Reply, {{200, std::string(4096, 'y')}});
    ASSERT_TRUE(server.ok());
    HttpClientSettings settings = QuickSettings();
    // One byte less than the reply's 4096, so the cap is passed by the smallest possible amount.
    settings.maxBody = 4095;
    HttpClient client(settings);
    const auto result = Fetch(client, Post(server.Url() + "/x"));
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->completed);
    EXPECT_NE(result->error.find("longer than 4095"), std::string::npos) << result->error;
    settings.maxBody = 4096;  // exactly the cap is allowed
    // A new client, built after the cap was changed. The server's single listed reply serves this
    // second request as well.
    HttpClient roomy(settings);
    const auto fits = Fetch(roomy, Post(server.Url() + "/x"));
    ASSERT_TRUE(fits.has_value());
    EXPECT_TRUE(fits->completed) << fits->error;
    EXPECT_EQ(fits->body.size(), 4096u);
}

TEST(HttpClient, SeveralRequestsAreInFlightAndAQuickOneIsNotHeldUpBySlowOnes) {
    LoopbackServer stalled(Mode::Stall);
    LoopbackServer quick(Mode::Reply, {{200, "fine"}});
    ASSERT_TRUE(stalled.ok() && quick.ok());
    HttpClientSettings settings = QuickSettings();
    // With the usual 700 ms the stalled requests could time out during the wait and be counted in
    // slowDone.
    settings.totalTimeoutMs = 20000;
    HttpClient client(settings);
    // The client is destroyed after slowDone and `fast`, and three requests are still pending
    // then. That relies on its destructor running no callbacks, which the next test checks.
    int slowDone = 0;
    for (int i = 0; i < 3; ++i)
        client.Send(Post(stalled.Url() + "/slow"), [&](auto&) { ++slowDone; });
    std::optional<HttpResult> fast;
    // Sent last on purpose: a client that worked through its requests one at a time would keep
    // this one behind the three that never end.
    client.Send(Post(quick.Url() + "/fast"), [&](const HttpResult& r) { fast = r; });
    ASSERT_TRUE(AdvanceUntil(client, [&] { return fast.has_value(); }));
    EXPECT_EQ(fast->body, "fine");
    EXPECT_EQ(slowDone, 0);
    EXPECT_EQ(client.Pending(), 3u);
    // All three must have reached the stalled server, which shows that they were really under way
    // together and not waiting inside the client.
    ASSERT_TRUE(AdvanceUntil(client, [&] { return stalled.Requests().size() == 3; }));
}

TEST(HttpClient, CancelledRequestsAndAGoneClientCallNothing) {
    LoopbackServer server(Mode::Reply, {{200, "reply"}});
    LoopbackServer stalled(Mode::Stall);
    ASSERT_TRUE(server.ok() && stalled.ok());
    // Lives outside the block so that a callback run by the client's destructor would still be
    // counted.
    int called = 0;
    {
        HttpClient client(QuickSettings());
        const HttpClient::Id first =
            client.Send(Post(server.Url() + "/a"), [&](auto&) { ++called; });
        std::optional<HttpResult> kept;
        client.Send(Post(server.Url() + "/b"), [&](const HttpResult& r) { kept = r; });
        // Cancelled while the second request goes on; the arrival of `kept` then shows that the
        // client had its chance to call the first one.
        client.Cancel(first);
        ASSERT_TRUE(AdvanceUntil(client, [&] { return kept.has_value(); }));
        EXPECT_EQ(called, 0);
        // A callback may cancel what finished in the same frame.
        std::vector<HttpClient::Id> ids;
        // Whichever reply comes first raises `called` to 1 and cancels the rest from inside its
        // own callback. A client that had collected several finished requests must look again
        // before calling each one, or the count would reach 2 or 3.
        for (int i = 0; i < 3; ++i)
            ids.push_back(client.Send(Post(server.Url() + "/c"), [&](auto&) {
                ++called;
                client.CancelAll();
            }));
        ASSERT_TRUE(AdvanceUntil(client, [&] { return client.Pending() == 0; }));
        EXPECT_EQ(called, 1);
        client.Send(Post(stalled.Url() + "/d"), [&](auto&) { ++called; });
        // Waits until the server holds the request, so that the client is destroyed with a
        // transfer really under way and not one it had yet to start.
        ASSERT_TRUE(AdvanceUntil(client, [&] { return stalled.Requests().size() == 1; }));
    }  // goes with one in flight
    EXPECT_EQ(called, 1);
}

// The real server: HTTPS with its own certificate.
class HttpClientTls : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp keeps the test body from running, so the tests may use server_
    // without checking it.
    void SetUp() override {
        database_ = std::make_unique<TestDatabase>(Backend::Sqlite);
        ASSERT_TRUE(database_->ok()) << database_->error();
        server_ = std::make_unique<LiveServer>(database_->Target());
        ASSERT_TRUE(server_->ok()) << server_->error();
    }

    // Members are destroyed in reverse order, so the server stops before the database it works on
    // goes away. Keep this order.
    std::unique_ptr<TestDatabase> database_;
    std::unique_ptr<LiveServer> server_;
};

TEST_F(HttpClientTls, SuccessiveRequestsReuseOneConnection) {
    HttpClientSettings settings;
    // The server signs its own certificate, so that certificate has to be named as the authority
    // for it to verify.
    settings.caFile = server_->CaFile();
    HttpClient client(settings);
    const std::string url = server_->BaseUrl() + "/image/users/av1.png?timestamp=1";
    long connections = 0;
    for (int i = 0; i < 4; ++i) {
        const auto result = Fetch(client, HttpRequest{false, url, ""});
        ASSERT_TRUE(result.has_value());
        ASSERT_TRUE(result->completed) << result->error;
        // newConnections is what one transfer had to open: 1 for the first and 0 for the three
        // that reuse it. The same client must make all four requests for the sum to stay 1.
        connections += result->newConnections;
    }
    EXPECT_EQ(connections, 1);
}

TEST_F(HttpClientTls, ACertificateThatDoesNotVerifyIsRefusedNamingTheHost) {
    // Neither the system's store nor another certificate for the same address vouches for the
    // server's own certificate; there is no way around that.
    TempFolder folder("torva-other-ca");
    const std::string otherCa = (folder.path() / "other.crt").string();
    std::string error;
    ASSERT_TRUE(server::MakeSelfSignedCertificate(otherCa, (folder.path() / "other.key").string(),
                                                  {"127.0.0.1"}, 30, error))
        << error;
    for (const std::string& caFile : {std::string(), otherCa}) {
        SCOPED_TRACE(caFile.empty() ? "the system's store" : "another certificate");
        HttpClientSettings settings;
        settings.caFile = caFile;
        HttpClient client(settings);
        const auto result =
            Fetch(client, Post(server_->BaseUrl() + "/multiv4/multigame/gamelist.php"));
        ASSERT_TRUE(result.has_value());
        EXPECT_FALSE(result->completed);
        // The refusal comes during the TLS handshake, before any HTTP reply, so there is no status
        // to report.
        EXPECT_EQ(result->status, 0);
        EXPECT_TRUE(result->body.empty());
        EXPECT_NE(result->error.find("certificate"), std::string::npos) << result->error;
        EXPECT_NE(result->error.find("127.0.0.1"), std::string::npos) << result->error;
        // The full sentence is required only when a file was given; for the system's store the
        // word and the address are enough.
        if (!caFile.empty()) {
            EXPECT_NE(result->error.find("certificate of 127.0.0.1 does not verify"),
                      std::string::npos)
                << result->error;
        }
    }
}

}  // namespace
}  // namespace torva::test
