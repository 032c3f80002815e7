// The self-signed certificate maker: the key stays private, and real TLS clients accept the
// certificate for exactly the names it was made for.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "engine/TempFolder.h"
#include "server/http/Certificate.h"
#include "server/http/HttpServer.h"
#include "tests/server/support/HttpsClient.h"

namespace torva::server {
namespace {

// Makes key and certificate files in a temporary folder and checks their mode bits and text, the
// refusal of unusable names and lifetimes, and what a real HTTPS client makes of them. For the
// client checks, each case writes its certificates, starts a server on one of them and connects
// with a chosen certificate file as the client's trust. The order matters: the files come first,
// then Start(), then Port() for the URL. The cases share the paths in folder_, so a later case
// replaces the files of an earlier one.
class CertificateTest : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return (folder_.path() / name).string(); }

    static unsigned Mode(const std::string& path) {
        struct stat info {};
        // The mask keeps the permission bits and drops the file type. A failed stat yields 0xffff,
        // which is above 07777, so a missing file can never match an expected mode.
        return ::stat(path.c_str(), &info) == 0 ? static_cast<unsigned>(info.st_mode & 07777)
                                                : 0xffffu;
    }

    TempFolder folder_{"torva-cert"};
    ServerLog log_{false, 0};
};

TEST_F(CertificateTest, TheKeyFileIsPrivateEvenWhenItReplacesAnOpenOne) {
    const std::string key = Path("key.pem");
    // The temporary stream closes at the end of this statement, so the old file is complete on
    // disk before chmod opens it to other readers.
    std::ofstream(key) << "old";
    ::chmod(key.c_str(), 0644);
    std::string error;
    ASSERT_TRUE(MakeSelfSignedCertificate(Path("cert.pem"), key, {"localhost"}, 30, error))
        << error;
    EXPECT_EQ(Mode(key), 0600u);
    EXPECT_EQ(Mode(Path("cert.pem")), 0644u);
    std::ifstream text(key);
    const std::string first((std::istreambuf_iterator<char>(text)),
                            std::istreambuf_iterator<char>());
    EXPECT_NE(first.find("BEGIN PRIVATE KEY"), std::string::npos);
}

TEST_F(CertificateTest, UnusableRequestsAreRefused) {
    struct Case {
        const char* why;
        std::vector<std::string> names;
        int days;
    };
    // Each row has a single fault: the bad names come with a valid 30 days, and the bad day counts
    // with a valid name, so a refusal can be put down to that fault.
    const std::vector<Case> cases{
        {"no names", {}, 30},
        {"empty name", {""}, 30},
        {"comma", {"a.test,IP:1.2.3.4"}, 30},
        {"space", {"a test"}, 30},
        {"zero days", {"localhost"}, 0},
        {"negative days", {"localhost"}, -5},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(
            MakeSelfSignedCertificate(Path("c.pem"), Path("k.pem"), c.names, c.days, error))
            << c.why;
        EXPECT_FALSE(error.empty()) << c.why;
    }
}

// A server on 127.0.0.1 with a certificate made for `names`, reached as `host` by a client that
// trusts `trusted` (the server's own certificate unless another is named).
TEST_F(CertificateTest, ClientsVerifyTheCertificateForItsNamesOnly) {
    struct Case {
        const char* why;
        std::vector<std::string> names;
        const char* host;
        bool otherCa;
        bool ok;
    };
    const std::vector<Case> cases{
        {"IP entry", {"localhost", "127.0.0.1", "::1"}, "127.0.0.1", false, true},
        {"DNS entry", {"localhost", "127.0.0.1", "::1"}, "localhost", false, true},
        {"an IP only as DNS text is no IP entry", {"localhost"}, "127.0.0.1", false, false},
        {"another name", {"other.test", "192.0.2.7"}, "127.0.0.1", false, false},
        {"another certificate as CA", {"localhost", "127.0.0.1"}, "127.0.0.1", true, false},
    };
    for (const Case& c : cases) {
        std::string error;
        const std::string cert = Path("cert.pem"), key = Path("key.pem"), other = Path("other.pem");
        ASSERT_TRUE(MakeSelfSignedCertificate(cert, key, c.names, 1, error)) << error;
        // The second certificate carries the same names as the server's. In the row that trusts
        // it, the names would match, so the connection can fail only for lack of trust.
        ASSERT_TRUE(MakeSelfSignedCertificate(other, Path("other-key.pem"), c.names, 1, error))
            << error;
        HttpServerOptions options;
        options.certFile = cert;
        options.keyFile = key;
        options.threads = 1;
        HttpServer server(
            options,
            [](const HttpRequest&) {
                return HttpReply{200, "text/plain", "ok", ""};
            },
            log_);
        ASSERT_TRUE(server.Start(error)) << error;
        const std::string url =
            std::string("https://") + c.host + ":" + std::to_string(server.Port());
        test::HttpsClient client(url, c.otherCa ? other : cert);
        const test::HttpsClient::Result result = client.Get("/");
        // A refused certificate shows up as a transport failure, before there is any reply, so the
        // body is compared only where success is expected.
        EXPECT_EQ(result.transportOk, c.ok) << c.why;
        if (c.ok) {
            EXPECT_EQ(result.body, "ok") << c.why;
        }
    }
}

}  // namespace
}  // namespace torva::server
