// The HTTPS transport against real clients on loopback: what reaches the handler, keep-alive, the
// body and header limits, dropped slow clients, plain HTTP's loopback rule, the graceful stop and
// the log line.
#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/TempFolder.h"
#include "server/http/Certificate.h"
#include "server/http/HttpServer.h"
#include "tests/server/support/HttpsClient.h"
#include "tests/server/support/RawSocket.h"

namespace torva::server {
namespace {

using test::HttpsClient;
using test::RawSocket;

// Each test gets a fresh fixture with its own folder, certificate, log and request list. The
// handler given to the server captures this and runs on the server's threads, so whatever it
// touches must outlive the server.
class HttpServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(MakeSelfSignedCertificate(cert_, key_, {"localhost", "127.0.0.1"}, 2, error))
            << error;
    }

    // No port is set here, so tests ask the running server for its port. The certificate paths are
    // filled in even when tls is false, and tests change single fields on the returned copy.
    HttpServerOptions Options(bool tls = true) const {
        HttpServerOptions options;
        options.tls = tls;
        options.certFile = cert_;
        options.keyFile = key_;
        options.threads = 2;
        return options;
    }

    // Starts a server whose handler records each request and echoes its body.
    HttpServer& Start(HttpServerOptions options) {
        // The new server is built first, then the assignment destroys the previous one, and the
        // new one starts after that. A test may therefore call Start in a loop, but a reference
        // from an earlier call no longer holds.
        server_ = std::make_unique<HttpServer>(
            std::move(options), [this](const HttpRequest& request) { return Record(request); },
            log_);
        std::string error;
        // EXPECT rather than ASSERT, because ASSERT needs a function that returns void. After a
        // failed start the test body still runs on.
        EXPECT_TRUE(server_->Start(error)) << error;
        return *server_;
    }

    // The request is recorded before the hook or the throw, so a request that waits or fails still
    // counts in Seen.
    HttpReply Record(const HttpRequest& request) {
        {
            // The lock ends before slow_ runs. Held any longer, a waiting handler would block Seen
            // and the other handlers.
            std::lock_guard lock(mutex_);
            seen_.push_back(request);
        }
        // Read without the lock, so a test must set slow_ before Start and may clear it once the
        // server is gone.
        if (slow_) slow_(request);
        // The exception text carries the query on purpose: for "/throw?token=hidden" it ends in
        // "token=hidden", which lets a test check that the text stays out of the log.
        if (request.path == "/throw") throw std::runtime_error("handler failure " + request.query);
        HttpReply reply;
        reply.body = "echo:" + request.body;
        reply.code = "ok-code";
        return reply;
    }

    // Returns a copy taken under the lock, so a test can index it while server threads go on
    // appending.
    std::vector<HttpRequest> Seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }

    // Needs a server in server_, since the port comes from it.
    std::string Url(bool tls = true) const {
        return std::string(tls ? "https" : "http") +
               "://127.0.0.1:" + std::to_string(server_->Port());
    }
    // The certificate is self-signed, so the client is handed that same file as the authority to
    // trust.
    HttpsClient Client(bool tls = true) const { return HttpsClient(Url(tls), cert_); }

    // Must come before cert_ and key_, whose initialisers call folder_.path(); members are
    // initialised in the order they are declared.
    TempFolder folder_{"torva-http"};
    const std::string cert_ = (folder_.path() / "cert.pem").string();
    const std::string key_ = (folder_.path() / "key.pem").string();
    ServerLog log_{false, 100};
    std::mutex mutex_;
    std::vector<HttpRequest> seen_;
    // Optional hook that Record calls on the server's thread; while empty it is skipped.
    std::function<void(const HttpRequest&)> slow_;
    // Declared last so that it is destroyed first, while the log, the mutex, the list and the hook
    // used by its handler still exist.
    std::unique_ptr<HttpServer> server_;
};

TEST_F(HttpServerTest, TheRequestFieldsReachTheHandler) {
    Start(Options());
    HttpsClient client = Client();
    // The values hold a space, a two-byte UTF-8 letter and both form separators. Unescaped, the
    // "&" and "=" in the second value would read as a new field.
    const HttpsClient::Form form{{"secret_code", "a b"}, {"name", "\xc3\xa9&="}};
    const HttpsClient::Result posted = client.Post("/games/join?token=abc&x=1", form);
    ASSERT_TRUE(posted.transportOk);
    EXPECT_EQ(posted.status, 200);
    // The echo shows that the handler gets the body still percent-encoded: "a b" arrives as
    // "a%20b".
    EXPECT_EQ(posted.body, "echo:secret_code=a%20b&name=%C3%A9%26%3D");
    ASSERT_TRUE(client.Get("/lobby").transportOk);

    const std::vector<HttpRequest> seen = Seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].path, "/games/join");
    EXPECT_EQ(seen[0].query, "token=abc&x=1");
    EXPECT_EQ(seen[0].contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(seen[0].body, "secret_code=a%20b&name=%C3%A9%26%3D");
    EXPECT_EQ(seen[0].peer, "127.0.0.1");
    EXPECT_EQ(seen[1].method, "GET");
    EXPECT_EQ(seen[1].path, "/lobby");
    // Empty query and body on the second request show that nothing of the POST before it is left
    // over.
    EXPECT_EQ(seen[1].query, "");
    EXPECT_EQ(seen[1].body, "");
}

// Proxies may send the list on several lines; only its right end names the hops nearest the
// server, so a list too long loses whole entries at its left. Nothing carries over to the next
// request on the connection.
TEST_F(HttpServerTest, TheForwardedForLinesReachTheHandlerAsOneList) {
    Start(Options(false));
    std::string crowd;
    // The 300 entries come to 4330 characters, well past the 2048 that the list may keep.
    for (int i = 0; i < 300; ++i) crowd += "203.0.113." + std::to_string(i % 250) + ", ";
    RawSocket socket(server_->Port());
    ASSERT_TRUE(socket.connected());
    // All three requests go out in one write. The first spreads its list over two lines, with the
    // name in different case and blanks around the second value; these must be trimmed and joined
    // with ", ". The last asks for a close, which ends the read below.
    ASSERT_TRUE(
        socket.Send("GET /one HTTP/1.1\r\nHost: x\r\nX-Forwarded-For: 6.6.6.6, 198.51.100.1\r\n"
                    "x-forwarded-for:  10.0.0.2 \r\n\r\n"
                    "GET /two HTTP/1.1\r\nHost: x\r\n\r\n"
                    "GET /three HTTP/1.1\r\nHost: x\r\nConnection: close\r\nX-Forwarded-For: " +
                    crowd + "198.51.100.9\r\n\r\n"));
    bool closed = false;
    socket.ReadToClose(closed);
    EXPECT_TRUE(closed);
    const std::vector<HttpRequest> seen = Seen();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].forwardedFor, "6.6.6.6, 198.51.100.1, 10.0.0.2");
    EXPECT_EQ(seen[1].forwardedFor, "");
    const std::string& cut = seen[2].forwardedFor;
    EXPECT_LE(cut.size(), 2048u);
    // An entry with its separator is at most 15 characters, so dropping whole entries leaves the
    // list just under 2048. The lower bound catches a cut that throws away far more than needed.
    EXPECT_GT(cut.size(), 1900u);
    // The 14 characters are the separator and the 12 of the last address, the one that must
    // survive the cut.
    EXPECT_EQ(cut.substr(cut.size() - 14), ", 198.51.100.9");
    EXPECT_NE(crowd.find(" " + cut.substr(0, cut.find(',')) + ","), std::string::npos)
        << "a whole entry first: " << cut.substr(0, 40);
}

TEST_F(HttpServerTest, KeepAliveReusesTheConnection) {
    Start(Options());
    HttpsClient client = Client();
    for (int i = 0; i < 3; ++i) {
        const HttpsClient::Result result = client.Post("/step", {{"n", std::to_string(i)}});
        ASSERT_TRUE(result.transportOk);
        EXPECT_EQ(result.body, "echo:n=" + std::to_string(i));
        // The first request opens the connection, and the later ones must report no new connect.
        EXPECT_EQ(result.connectsMade, i == 0 ? 1 : 0) << "request " << i;
    }
}

TEST_F(HttpServerTest, BodiesOverTheLimitAreRefusedBeforeTheHandler) {
    HttpServerOptions options = Options();
    // The limit is inclusive: 1024 bytes pass and 1025 are refused.
    options.bodyLimit = 1024;
    Start(options);
    struct Case {
        std::size_t size;
        long status;
    };
    // Above 1 KB curl also waits for "100 Continue", which a refused body never gets.
    for (const Case& c : {Case{1024, 200}, Case{1025, 413}, Case{5000, 413}, Case{200000, 413}}) {
        // A new client for each size, so a refusal in one case cannot affect the connection of the
        // next.
        HttpsClient client = Client();
        const std::size_t before = Seen().size();
        const HttpsClient::Result result =
            client.PostRaw("/up", std::string(c.size, 'x'), "text/plain");
        ASSERT_TRUE(result.transportOk) << c.size;
        EXPECT_EQ(result.status, c.status) << c.size;
        // The list grows over all the cases, so the difference from before is what tells whether
        // this body reached the handler.
        EXPECT_EQ(Seen().size() - before, c.status == 200 ? 1u : 0u) << c.size;
        if (c.status == 413) {
            EXPECT_EQ(result.body, "1003");
        }
    }
}

TEST_F(HttpServerTest, ALargeBodyArrivesWhole) {
    Start(Options());
    // That is 204800 bytes, and bodyLimit keeps its default, so the test also needs the default to
    // be at least that large.
    std::string body(200 * 1024, ' ');
    // The repeating alphabet makes a misplaced piece visible, which a body of one repeated letter
    // would hide.
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + i % 26);
    HttpsClient client = Client();
    const HttpsClient::Result result = client.PostRaw("/big", body, "application/octet-stream");
    ASSERT_TRUE(result.transportOk);
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.body, "echo:" + body);
}

TEST_F(HttpServerTest, AHandlerThatThrowsGivesAServerError) {
    Start(Options());
    HttpsClient client = Client();
    const HttpsClient::Result failed = client.Post("/throw?token=hidden", {{"a", "1"}});
    ASSERT_TRUE(failed.transportOk);
    EXPECT_EQ(failed.status, 500);
    EXPECT_TRUE(log_.Contains("POST /throw 500 exception"));
    // The token stands both in the request's query and in the exception's text, so this covers
    // both ways into the log.
    EXPECT_FALSE(log_.Contains("hidden"));
    // The connection and the server carry on.
    const HttpsClient::Result next = client.Post("/fine", {});
    EXPECT_EQ(next.status, 200);
    EXPECT_EQ(next.connectsMade, 0);
}

TEST_F(HttpServerTest, OneLogLinePerRequestWithoutTheQuery) {
    HttpServerOptions options = Options();
    // The form body "password=SECRET-PASSWORD" is 24 bytes and passes, while the 100-byte body is
    // refused, so both outcomes are logged.
    options.bodyLimit = 64;
    Start(options);
    HttpsClient client = Client();
    ASSERT_TRUE(client.Post("/games/join?token=SECRET-TOKEN", {{"password", "SECRET-PASSWORD"}})
                    .transportOk);
    ASSERT_TRUE(
        client.PostRaw("/big?token=SECRET-TOKEN", std::string(100, 'x'), "text/plain").transportOk);
    // Read with no wait, so the test counts on each line being written by the time the client has
    // its reply.
    const std::deque<std::string> lines = log_.Lines();
    ASSERT_EQ(lines.size(), 2u);
    // The word after the status is the code that Record sets; the refused request has 1003 in that
    // place.
    EXPECT_NE(lines[0].find("POST /games/join 200 ok-code "), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("ms"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("POST /big 413 1003 "), std::string::npos) << lines[1];
    // The token and the password both contain "SECRET", so one search covers query and body.
    for (const std::string& line : lines) EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
}

// What a raw client sends to a plain loopback server, and what must come back before the close.
TEST_F(HttpServerTest, RawRequestsGetTheRightStatus) {
    HttpServerOptions options = Options(false);
    // Chosen to lie between one chunk of 1024 bytes and two, which make 2048.
    options.bodyLimit = 1500;
    Start(options);
    // Chunk sizes are written in hexadecimal, so "400" announces 1024 bytes.
    const std::string chunk = "400\r\n" + std::string(0x400, 'c') + "\r\n";
    struct Case {
        const char* name;
        std::string send;
        std::vector<std::string> expected;  // in order
        std::size_t handled;
    };
    // The case with the long Content-Length sends no body, so the refusal must come from the
    // header alone. The chunked case past the limit sends no final chunk, so the server must
    // refuse without waiting for the end. Each case must also end with the server closing, as the
    // read below runs until then.
    const std::vector<Case> cases{
        {"malformed", "GARBAGE\r\n\r\n", {"HTTP/1.1 400 ", "\r\n\r\n1003"}, 0},
        {"bad header", "GET / HTTP/1.1\r\nHost x\r\n\r\n", {"HTTP/1.1 400 "}, 0},
        {"length over limit",
         "POST /a HTTP/1.1\r\nHost: x\r\nContent-Length: 1501\r\n\r\n",
         {"HTTP/1.1 413 ", "1003"},
         0},
        {"chunked past limit",
         "POST /a HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n" + chunk + chunk,
         {"HTTP/1.1 413 ", "Connection: close"},
         0},
        {"header too large",
         "GET / HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(17000, 'h') + "\r\n\r\n",
         {"HTTP/1.1 431 "},
         0},
        {"pipelined",
         "GET /one HTTP/1.1\r\nHost: x\r\n\r\nGET /two HTTP/1.1\r\nHost: x\r\nConnection: "
         "close\r\n\r\n",
         {"HTTP/1.1 200 OK\r\n", "Cache-Control: no-store\r\n", "echo:", "HTTP/1.1 200 OK\r\n",
          "Connection: close"},
         2},
        {"HTTP/1.0 closes", "GET /old HTTP/1.0\r\n\r\n", {"HTTP/1.1 200 ", "Connection: close"}, 1},
        {"chunked within limit",
         "POST /c HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n" +
             chunk + "0\r\n\r\n",
         {"HTTP/1.1 200 ", "echo:cccc"},
         1},
    };
    for (const Case& c : cases) {
        const std::size_t before = Seen().size();
        RawSocket socket(server_->Port());
        ASSERT_TRUE(socket.connected());
        ASSERT_TRUE(socket.Send(c.send)) << c.name;
        bool closed = false;
        const std::string reply = socket.ReadToClose(closed);
        EXPECT_TRUE(closed) << c.name;
        std::size_t at = 0;
        for (const std::string& part : c.expected) {
            // Each search starts after the previous match, so the two "200 OK" entries of the
            // pipelined case need two separate replies.
            const std::size_t found = reply.find(part, at);
            EXPECT_NE(found, std::string::npos)
                << c.name << ": no \"" << part << "\" in " << reply.substr(0, 300);
            // On a miss the position stays where it was, so the remaining parts are still checked.
            if (found != std::string::npos) at = found + part.size();
        }
        EXPECT_EQ(Seen().size() - before, c.handled) << c.name;
    }
}

// A client that stalls is dropped without an answer, and the server keeps serving others.
TEST_F(HttpServerTest, StalledClientsAreDroppedAfterTheHeaderTimeout) {
    struct Case {
        const char* name;
        bool tls;
        std::string send;
    };
    // The last entry gives its length, 5, because its bytes include a zero that would otherwise
    // end the string early.
    const std::vector<Case> cases{
        {"half a header", false, "POST /a HTTP/1.1\r\nHost: x\r\n"},
        {"nothing at all", false, ""},
        {"no TLS handshake", true, ""},
        {"half a TLS hello", true, std::string("\x16\x03\x01\x00\xff", 5)},
    };
    for (const Case& c : cases) {
        HttpServerOptions options = Options(c.tls);
        options.headerTimeoutSeconds = 0.3;
        // Replaces the server of the previous case.
        Start(options);
        RawSocket socket(server_->Port());
        ASSERT_TRUE(socket.connected());
        ASSERT_TRUE(socket.Send(c.send));
        bool closed = false;
        // Nothing may come back, not even an error status.
        EXPECT_EQ(socket.ReadToClose(closed), "") << c.name;
        EXPECT_TRUE(closed) << c.name;
        const HttpsClient::Result after = Client(c.tls).Get("/after");
        EXPECT_EQ(after.status, 200) << c.name;
    }
}

TEST_F(HttpServerTest, AFailedHandshakeJustCloses) {
    Start(Options());
    RawSocket socket(server_->Port());
    ASSERT_TRUE(socket.Send("GET / HTTP/1.1\r\nHost: x\r\n\r\n"));
    bool closed = false;
    const std::string reply = socket.ReadToClose(closed);
    EXPECT_TRUE(closed);
    // Looks for the absence of an HTTP reply rather than of any bytes, since a TLS server may send
    // an alert before it closes.
    EXPECT_EQ(reply.find("HTTP/1.1"), std::string::npos);
    EXPECT_TRUE(Seen().empty());
    EXPECT_EQ(Client().Get("/after").status, 200);
}

TEST_F(HttpServerTest, PlainHttpIsRefusedOffLoopback) {
    // The first two addresses mean every interface, and the third is an ordinary address that is
    // not loopback.
    for (const char* address : {"0.0.0.0", "::", "192.0.2.1"}) {
        HttpServerOptions options = Options(false);
        options.address = address;
        HttpServer server(
            options, [](const HttpRequest&) { return HttpReply{}; }, log_);
        std::string error;
        EXPECT_FALSE(server.Start(error)) << address;
        EXPECT_NE(error.find("loopback"), std::string::npos) << error;
    }
}

TEST_F(HttpServerTest, PlainHttpServesOnLoopback) {
    Start(Options(false));
    HttpsClient client = Client(false);
    const HttpsClient::Result result = client.Post("/plain?q=1", {{"a", "b"}});
    ASSERT_TRUE(result.transportOk);
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.body, "echo:a=b");
    EXPECT_EQ(client.Get("/again").connectsMade, 0);
}

TEST_F(HttpServerTest, StartFailsOnAMissingCertificateOrABusyPort) {
    HttpServerOptions missing = Options();
    missing.certFile = (folder_.path() / "none.pem").string();
    HttpServer noCert(
        missing, [](const HttpRequest&) { return HttpReply{}; }, log_);
    std::string error;
    EXPECT_FALSE(noCert.Start(error));
    EXPECT_FALSE(error.empty());

    // This server must stay up until the end of the test, as it holds the port that the second one
    // asks for.
    Start(Options());
    HttpServerOptions sameTarget = Options();
    sameTarget.port = server_->Port();
    HttpServer second(
        sameTarget, [](const HttpRequest&) { return HttpReply{}; }, log_);
    // Clears the text of the first failure, so the check below sees just what the second Start
    // reports.
    error.clear();
    EXPECT_FALSE(second.Start(error));
    EXPECT_NE(error.find("cannot listen"), std::string::npos) << error;
}

// Stop while a handler is still working: its reply is still written, then the server ends.
// On the I/O thread or on the handler pool alike, a request in flight when Stop comes is answered.
TEST_F(HttpServerTest, StopLetsARequestInFlightFinish) {
    for (const int handlerThreads : {0, 3}) {
        SCOPED_TRACE(handlerThreads);
        // The two promises fix the order: the handler reports that it is running, the test calls
        // Stop, and then the handler may go on.
        std::promise<void> entered;
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::atomic<bool> first{true};
        // The hook refers to locals of this loop pass. The exchange lets one "/slow" request
        // through to set_value, because setting a promise twice throws.
        slow_ = [&](const HttpRequest& request) {
            if (request.path != "/slow" || !first.exchange(false)) return;
            entered.set_value();
            released.wait();
        };
        HttpServerOptions options = Options();
        // Long enough that the grace period does not run out while the handler is held.
        options.stopGraceSeconds = 60;
        options.handlerThreads = handlerThreads;
        HttpServer& server = Start(options);
        // The client needs its own thread, since Post blocks until the handler is released. With a
        // deferred launch it would not start before get, and the wait on entered would hang.
        std::future<HttpsClient::Result> reply =
            std::async(std::launch::async, [url = Url(), ca = cert_] {
                return HttpsClient(url, ca).Post("/slow", {{"k", "v"}});
            });
        entered.get_future().wait();
        // Stop must return while the handler still waits, as the release comes after it; a Stop
        // that waited for requests would hang here.
        server.Stop();
        release.set_value();
        const HttpsClient::Result result = reply.get();
        ASSERT_TRUE(result.transportOk);
        EXPECT_EQ(result.status, 200);
        EXPECT_EQ(result.body, "echo:k=v");
        server.Wait();
        EXPECT_TRUE(log_.Contains("POST /slow 200"));
        // Client still asks server_ for the port, so this has to come before the reset.
        EXPECT_FALSE(Client().Get("/gone").transportOk);
        // The server goes first and the hook after it, so no server thread can still be using the
        // hook or the locals it refers to.
        server_.reset();
        slow_ = nullptr;
    }
}

// With a handler pool, a handler that waits (on a database, say) holds up no other connection of
// its I/O thread: with one I/O thread, a second client is answered while the first still waits.
TEST_F(HttpServerTest, AWaitingHandlerOnThePoolHoldsUpNoOtherConnection) {
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // No guard against a second call is needed, as this test sends a single "/slow" request.
    slow_ = [&](const HttpRequest& request) {
        if (request.path != "/slow") return;
        entered.set_value();
        released.wait();
    };
    HttpServerOptions options = Options();
    options.threads = 1;
    options.handlerThreads = 2;
    Start(options);
    std::future<HttpsClient::Result> waiting =
        std::async(std::launch::async, [url = Url(), ca = cert_] {
            return HttpsClient(url, ca).Post("/slow", {{"k", "1"}});
        });
    entered.get_future().wait();
    // The release comes after this call, so if the waiting handler held the I/O thread, this
    // request could not be answered.
    const HttpsClient::Result other = Client().Post("/quick", {{"k", "2"}});
    EXPECT_EQ(other.body, "echo:k=2");
    release.set_value();
    EXPECT_EQ(waiting.get().body, "echo:k=1");
}

// Stop closes a keep-alive connection that waits between requests instead of waiting out its idle
// time (60 s here, longer than the raw socket's patience).
TEST_F(HttpServerTest, StopClosesIdleKeepAliveConnections) {
    HttpServerOptions options = Options(false);
    options.idleTimeoutSeconds = 60;
    options.stopGraceSeconds = 60;
    HttpServer& server = Start(options);
    RawSocket idle(server.Port(), 30);
    ASSERT_TRUE(idle.Send("GET /first HTTP/1.1\r\nHost: x\r\n\r\n"));
    // Reading the whole reply first puts the connection between requests when Stop comes, and
    // leaves no old bytes for the check below.
    ASSERT_NE(idle.ReadReply().find("HTTP/1.1 200 "), std::string::npos);
    server.Stop();
    bool closed = false;
    // The close must come without further bytes, since no request is outstanding.
    EXPECT_EQ(idle.ReadToClose(closed), "");
    EXPECT_TRUE(closed);
    server.Wait();
}

}  // namespace
}  // namespace torva::server
