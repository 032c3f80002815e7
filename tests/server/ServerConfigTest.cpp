// The settings file: values outside their range are refused with the file, the line and the
// allowed values; a written settings file reads back to the same settings; the listing names
// every key.
#include <fstream>

#include <gtest/gtest.h>

#include "engine/TempFolder.h"
#include "server/services/ServerConfig.h"
#include "server/services/SettingsTable.h"

namespace torva::test {
namespace {

using server::ServerConfig;

// Puts each settings text through ServerConfig::Load by way of a real file in a temporary folder,
// then checks either the settings that come back or the error text. LoadText is the one path to
// Load, and it leaves the refusal in error_ for the assertions after it. Refusals are checked for
// place and wording, accepted texts for their parsed values. The listing test needs no file, so it
// stands outside the fixture and compares Describe with the rows of SettingsTable.
class ServerConfigTest : public ::testing::Test {
protected:
    // Loads a file holding `text`; the error is kept for the refusals.
    std::optional<ServerConfig> LoadText(const std::string& text) {
        const auto file = folder_.path() / "server.conf";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before Load opens it.
        std::ofstream(file) << text;
        // Cleared on every load, so the refusal of an earlier case cannot satisfy the checks of
        // the next one.
        error_.clear();
        return ServerConfig::Load(file, error_);
    }

    TempFolder folder_;
    std::string error_;
};

TEST_F(ServerConfigTest, RefusesEveryValueOutsideItsRangeNamingTheLineAndTheRange) {
    struct Case {
        const char* line;
        const char* allowed;  // a part of the refusal
    };
    // Besides numbers too low or too high, the cases hold text that parses only in part, such as
    // two numbers on one line, and nan, which compares false with both ends of a range.
    const Case cases[] = {
        {"left_after = -3", "from 5 to 86400"},
        {"body_limit = 10", "from 65536 to 67108864"},
        {"port = 70000", "from 0 to 65535"},
        {"threads = 0", "from 1 to 256"},
        {"handler_threads = -2", "from -1 to 256"},
        {"waiting_expiry = 0", "from 10"},
        {"header_timeout = nan", "seconds from 1 to 300"},
        {"header_timeout = 0.5", "seconds from 1 to 300"},
        {"rate_limit_per_minute = 0", "from 1 to 10000"},
        {"max_connections = -1", "from 0"},
        {"password_memory_kb = 4", "from 8 to 4194304"},
        {"access_code = short", "16 characters or more"},
        {"address = localhost", "an IP address"},
        {"trusted_proxies = 10.0.0.1, proxy.example", "IP addresses separated by commas"},
        {"trusted_proxies = 10.0.0.0/33", "IP addresses separated by commas"},
        {"public_url = ftp://example.org", "http:// or https://"},
        {"gamename = ", "a name of 1 to 64 characters"},
        {"tls = maybe", "true or false"},
        {"port = 80 80", "from 0 to 65535"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Two good lines come first, so the line under test is the third and the refusal must say
        // 3, not 1.
        EXPECT_FALSE(LoadText("# settings\nthreads = 2\n" + std::string(c.line) + "\n"));
        EXPECT_NE(error_.find("server.conf:3: "), std::string::npos) << error_;
        EXPECT_NE(error_.find(c.allowed), std::string::npos) << error_;
    }
}

TEST_F(ServerConfigTest, RefusesUnknownKeysAndLinesWithoutAValue) {
    EXPECT_FALSE(LoadText("left_afterr = 15\n"));
    EXPECT_NE(error_.find(":1: no setting is called \"left_afterr\""), std::string::npos) << error_;
    EXPECT_FALSE(LoadText("\n\nleft_after\n"));
    EXPECT_NE(error_.find(":3: a setting reads"), std::string::npos) << error_;
}

TEST_F(ServerConfigTest, AcceptsTheEdgesOfEachRange) {
    const auto config = LoadText(
        "left_after = 5\nbody_limit = 65536\nport = 0\nthreads = 256\nheader_timeout = 2.5\n"
        "trusted_proxies = 10.0.0.1, ::1, fd00::/8\nmax_connections = 0\ngamename = Torva-2\n");
    ASSERT_TRUE(config) << error_;
    EXPECT_EQ(config->leftAfterSeconds, 5);
    EXPECT_EQ(config->bodyLimit, 65536u);
    EXPECT_EQ(config->threads, 256);
    EXPECT_DOUBLE_EQ(config->headerTimeoutSeconds, 2.5);
    EXPECT_EQ(config->trustedProxies, (std::vector<std::string>{"10.0.0.1", "::1", "fd00::/8"}));
    EXPECT_EQ(config->gameName, "Torva-2");
}

TEST_F(ServerConfigTest, AWrittenFileReadsBackToTheSameSettings) {
    ServerConfig written;
    written.accessCode = "AnAccessCodeOfTwentyChars";
    written.port = 9443;
    written.tls = false;
    written.leftAfterSeconds = 30;
    written.headerTimeoutSeconds = 7.5;
    written.rateLimitPerAddress = 1234;
    written.trustedProxies = {"192.0.2.1", "2001:db8::1"};
    written.gameName = "othergame";
    written.scoreName = "otherscores";
    written.maxConnections = 5000;
    // 64 * 1024 is a whole number of kilobytes, so a key that counts in kilobytes can carry it
    // without rounding.
    written.passwordCost = {3, 64 * 1024};
    const auto read = LoadText(written.Text());
    ASSERT_TRUE(read) << error_;
    // Every key goes through its row both ways, so the two texts match only when none is lost.
    EXPECT_EQ(read->Text(), written.Text());
    // Compared as fields too, so that the check does not rest only on two texts written by the
    // same code.
    EXPECT_EQ(read->trustedProxies, written.trustedProxies);
    EXPECT_EQ(read->passwordCost.memoryBytes, written.passwordCost.memoryBytes);
}

TEST(ServerSettingsListing, NamesEveryKeyWithItsDefaultAndRange) {
    const std::string listing = ServerConfig::Describe();
    for (const server::SettingRow& row : server::SettingsTable::Rows()) {
        // The leading spaces and the equals sign pin the whole key, so a key that is the tail of a
        // longer one is not found by accident.
        EXPECT_NE(listing.find("  " + row.key + " = "), std::string::npos) << row.key;
        EXPECT_NE(listing.find(row.allowed), std::string::npos) << row.key;
    }
    EXPECT_NE(listing.find("left_after = 15"), std::string::npos);
    // The access code must not be listed as a key with nothing after its equals sign.
    EXPECT_EQ(listing.find("access_code = \n"), std::string::npos);
}

}  // namespace
}  // namespace torva::test
