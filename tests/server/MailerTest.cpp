// Letters as the mailer builds them: headers that cannot be split by what a sender typed, subjects
// in any language encoded for headers, and outbox files that hold exactly the message.
#include <filesystem>
#include <fstream>
#include <thread>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/TempFolder.h"
#include "server/services/Mailer.h"
#include "server/services/Secrets.h"
#include "server/services/ServerConfig.h"
#include "server/services/ServerLog.h"

namespace torva::server {
namespace {

// Checks the mailer from three sides: the message text it builds, the file it leaves in the
// outbox, and how far it goes with a mail server that offers no TLS. The helpers undo the wire
// form so that a test can compare with what was typed: Lines cuts a message at CRLF, and
// DecodeWords finds the encoded words of a header and passes each to FromBase64. PlainSmtpServer
// answers one client on its own thread, and its record may be read only after that thread has
// ended.
std::string FromBase64(const std::string& text) {
    static const std::string kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    unsigned bits = 0;
    int count = 0;
    for (const char c : text) {
        if (c == '=') break;
        const std::size_t value = kAlphabet.find(c);
        if (value == std::string::npos) return "<not base64>";
        // Each character adds six bits, and a byte leaves as soon as eight are waiting. For
        // "SGk=", S and G give 12 bits, of which the top 8 are 72, "H"; k brings the remaining 4
        // up to 10, which gives 105, "i". The last 2 bits are padding and are dropped.
        bits = (bits << 6) | static_cast<unsigned>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return bytes;
}

// The text of a header value made of encoded words, decoded again.
std::string DecodeWords(const std::string& header) {
    std::string text;
    std::size_t at = 0;
    while ((at = header.find("=?UTF-8?B?", at)) != std::string::npos) {
        // The opening mark "=?UTF-8?B?" is 10 characters long. Text outside encoded words is
        // skipped, so a subject compares equal only if the whole of it was encoded.
        const std::size_t start = at + 10;
        const std::size_t end = header.find("?=", start);
        if (end == std::string::npos) return "<unterminated>";
        text += FromBase64(header.substr(start, end - start));
        at = end + 2;
    }
    return text;
}

std::vector<std::string> Lines(const std::string& message) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    // A blank line comes back as an empty string, which is how the tests find the end of the
    // headers. Text after the last CRLF is not returned; the check below fails on it instead.
    for (std::size_t end; (end = message.find("\r\n", at)) != std::string::npos; at = end + 2) {
        lines.push_back(message.substr(at, end - at));
    }
    EXPECT_EQ(at, message.size()) << "every line ends in CRLF";
    return lines;
}

class MailerTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps googletest from running the test body, so no test goes on
    // without Init having succeeded.
    void SetUp() override { ASSERT_TRUE(Secrets::Init()); }
};

TEST_F(MailerTest, AMessageHasItsHeadersThenTheBodyWithCrlfLines) {
    // The body mixes a bare LF, a CRLF and an unfinished last line; all three must come out as
    // lines ending in one CRLF.
    const auto message = Mailer::Message("torva@example.org", "ann@example.org", "Hello",
                                         "line one\nline two\r\nend", 1700000000);
    ASSERT_TRUE(message.has_value());
    const std::vector<std::string> lines = Lines(*message);
    // Fatal, because the fixed indexes below would otherwise read past the end of a short list.
    ASSERT_GE(lines.size(), 10u);
    EXPECT_EQ(lines[0], "Date: Tue, 14 Nov 2023 22:13:20 +0000");
    EXPECT_EQ(lines[1], "From: <torva@example.org>");
    EXPECT_EQ(lines[2], "To: <ann@example.org>");
    EXPECT_EQ(lines[3], "Subject: Hello");
    EXPECT_EQ(lines[4].rfind("Message-ID: <", 0), 0u);
    EXPECT_NE(lines[4].find("@example.org>"), std::string::npos);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Content-Type: text/plain; charset=utf-8"),
              lines.end());
    // The first empty line ends the headers. Everything after it must be exactly the body, so an
    // extra blank line at the end would fail too.
    const auto blank = std::find(lines.begin(), lines.end(), "");
    ASSERT_NE(blank, lines.end());
    EXPECT_EQ(std::vector<std::string>(blank + 1, lines.end()),
              (std::vector<std::string>{"line one", "line two", "end"}));
}

TEST_F(MailerTest, SubjectsBeyondPlainAsciiAreEncodedWordsThatDecodeBack) {
    // The second subject is long and mixes characters of one to four bytes, so it needs more than
    // one line. The third is plain ASCII but looks like an encoded word: sent as it is, it would
    // decode to something else, so it has to be encoded as well.
    const std::string subjects[] = {
        "Torva: подтверждение аккаунта / account confirmation",
        std::string(30, 'a') + "ё" + std::string(30, 'b') + "€😀",
        "=?UTF-8?B?looks encoded?=",
    };
    for (const std::string& subject : subjects) {
        const std::string header = Mailer::HeaderText(subject);
        EXPECT_EQ(DecodeWords(header), subject);
        for (const std::string& line : Lines(header + "\r\n")) {
            // "Subject: " takes 9 characters, which leaves 67 for the text. The same limit is put
            // on the folded lines that follow, though they do not carry the name.
            EXPECT_LE(line.size() + 9, 76u) << "fits a header line after \"Subject: \": " << line;
            for (const char c : line) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << line;
        }
    }
    EXPECT_EQ(Mailer::HeaderText("Plain words"), "Plain words");
}

TEST_F(MailerTest, HeaderValuesThatCouldStartAnotherHeaderAreRefused) {
    struct Case {
        const char* what;
        std::string from;
        std::string to;
        std::string subject;
    };
    // Every case has one bad part and is otherwise a good letter, so a refusal can only come from
    // that part. The NUL case gives its length, 4, because a string made from the bare literal
    // would stop at "Hi" and be valid. The angle bracket would close the address in "To: <...>"
    // and open a second one.
    const Case cases[] = {
        {"CR LF in the address", "torva@example.org", "ann@example.org\r\nBcc: eve@example.org",
         "Hi"},
        {"LF in the address", "torva@example.org", "ann@example.org\nBcc: eve@example.org", "Hi"},
        {"CR in the subject", "torva@example.org", "ann@example.org", "Hi\rBcc: eve@example.org"},
        {"LF in the subject", "torva@example.org", "ann@example.org", "Hi\nBcc: eve@example.org"},
        {"NUL in the subject", "torva@example.org", "ann@example.org", std::string("Hi\0x", 4)},
        {"an angle bracket in the address", "torva@example.org",
         "ann@example.org> <eve@example.org", "Hi"},
        {"a line break in the sender", "torva@example.org\r\nX: y", "ann@example.org", "Hi"},
        {"no address", "torva@example.org", "", "Hi"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Mailer::Message(c.from, c.to, c.subject, "text", 0).has_value()) << c.what;
    }
}

TEST_F(MailerTest, OutboxLettersAreFilesOfTheMessageAndRefusedOnesLeaveNone) {
    TempFolder folder("torva-mailer");
    ServerConfig config;
    config.folder = folder.path();
    // A relative outbox is looked up under config.folder, and neither "letters" nor "out" exists
    // yet.
    config.outbox = "letters/out";
    ServerLog log(false, 10);
    const Mailer mailer(config, log);
    EXPECT_FALSE(mailer.Send("ann@example.org\r\nBcc: eve@example.org", "Hi", "text"));
    // The refused letter comes first, because after a good one the folder would exist and this
    // check could no longer tell whether a refusal leaves something behind.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "letters/out"));
    ASSERT_TRUE(mailer.Send("ann@example.org", "Привет", "Строка\nline"));
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path() / "letters/out")) {
        files.push_back(entry.path());
    }
    ASSERT_EQ(files.size(), 1u);
    // Binary mode keeps the CRLFs as they were written, which the searches below depend on.
    std::ifstream in(files[0], std::ios::binary);
    const std::string written{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(written.find("To: <ann@example.org>\r\n"), std::string::npos);
    EXPECT_NE(written.find("\r\n\r\nСтрока\r\nline\r\n"), std::string::npos);
    // The log has to lead to the letter by its file name without naming the person it was for.
    EXPECT_TRUE(log.Contains(files[0].filename().string()));
    EXPECT_FALSE(log.Contains("ann@example.org"));
}

// A mail server on loopback that offers no TLS: it answers every command as a willing server
// would and keeps what it hears.
class PlainSmtpServer {
public:
    // The port is left at 0, so the system picks a free one and getsockname reads it back. If a
    // call fails, port() stays 0 and no thread is started. The socket listens before the thread
    // starts, so a client that connects early waits in the queue until accept.
    PlainSmtpServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(listener_, 1) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            return;
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    // Serve ends once a client has connected and then closed its side, so a test that got a port
    // must let a client connect before this object goes away.
    ~PlainSmtpServer() {
        if (thread_.joinable()) thread_.join();
        if (listener_ >= 0) ::close(listener_);
    }
    int port() const { return port_; }
    // What the client sent; read once the client is done.
    std::string Heard() {
        // The join is what makes the read sound: heard_ has no lock and belongs to the serving
        // thread until that thread ends.
        if (thread_.joinable()) thread_.join();
        return heard_;
    }

private:
    void Serve() {
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0) return;
        Say(client, "220 plain.test ESMTP\r\n");
        char buffer[512];
        // Offset of the first byte not yet answered. A read may end in the middle of a command or
        // hold several: after "EHLO x\r\nQU" the first line is answered, the offset becomes 8, and
        // "QU" waits for the rest.
        std::size_t answered = 0;
        bool inData = false;
        for (ssize_t got; (got = ::read(client, buffer, sizeof buffer)) > 0;) {
            heard_.append(buffer, static_cast<std::size_t>(got));
            for (std::size_t end; (end = heard_.find("\r\n", answered)) != std::string::npos;
                 answered = end + 2) {
                const std::string line = heard_.substr(answered, end - answered);
                if (inData) {
                    // Lines of a letter get no reply of their own; only the lone dot that ends it
                    // does.
                    if (line == ".") inData = false, Say(client, "250 queued\r\n");
                } else if (line.rfind("EHLO", 0) == 0) {
                    // Login is offered but STARTTLS is not, so a mailer that cared only about its
                    // password would have all it needs to go on.
                    Say(client, "250-plain.test\r\n250 AUTH PLAIN LOGIN\r\n");
                } else if (line == "DATA") {
                    inData = true;
                    Say(client, "354 go on\r\n");
                } else if (line.rfind("AUTH", 0) == 0) {
                    Say(client, "235 welcome\r\n");
                } else if (line == "QUIT") {
                    Say(client, "221 bye\r\n");
                } else {
                    Say(client, "250 ok\r\n");
                }
            }
        }
        ::close(client);
    }
    // The negation uses the result of write, since GCC may still warn when a cast to void alone
    // drops it. A failed write needs no handling, because the read loop notices a closed client.
    static void Say(int client, const std::string& text) {
        (void)!::write(client, text.data(), text.size());
    }

    int listener_ = -1;
    int port_ = 0;
    std::string heard_;
    std::thread thread_;
};

TEST_F(MailerTest, ALetterIsNeverSentOverSmtpWithoutTls) {
    PlainSmtpServer server;
    ASSERT_NE(server.port(), 0);
    ServerConfig config;
    config.smtpUrl = "smtp://127.0.0.1:" + std::to_string(server.port());
    // With a user and a password set, the mailer has something to log in with, so the missing AUTH
    // below means it held back.
    config.smtpUser = "mailer";
    config.smtpPassword = "smtp-secret-password";
    ServerLog log(false, 10);
    const Mailer mailer(config, log);
    EXPECT_FALSE(mailer.Send("ann@example.org", "Hi", "confirm.php?key=0123"));
    const std::string heard = server.Heard();
    // Shows that a conversation took place; with nothing heard, the searches below would pass
    // without proving anything.
    EXPECT_EQ(heard.rfind("EHLO", 0), 0u) << heard;
    for (const char* never : {"AUTH", "MAIL FROM", "RCPT", "DATA", "confirm.php"}) {
        EXPECT_EQ(heard.find(never), std::string::npos) << never << " in " << heard;
    }
    // Something must have been logged, or the two checks after it would be searching an empty log.
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_FALSE(log.Contains("smtp-secret-password"));
    EXPECT_FALSE(log.Contains("ann@example.org"));
}

}  // namespace
}  // namespace torva::server
