// Tests of the online settings file: good and bad files, a relative certificate file, a missing
// file, and when the settings are usable.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/TempFolder.h"
#include "online/OnlineSettings.h"

namespace torva::test {
namespace {

// Parser cases hand text straight to ParseOnlineSettings, and file cases write into a TempFolder
// and go through ReadOnlineSettings; both look at the optional result and the error text. A
// GoodFile row pairs an input with the whole struct it must give, built by With and compared by
// ExpectSame, so a row also pins the fields its text leaves out. The last test parses nothing: it
// builds settings in memory and holds Usable and Problem to one verdict.
struct GoodFile {
    const char* name;
    const char* text;
    OnlineSettings expected;
};

OnlineSettings With(std::string host, std::string code, std::string gamename = "???") {
    OnlineSettings settings;
    settings.host = std::move(host);
    settings.secret_code = std::move(code);
    settings.gamename = std::move(gamename);
    return settings;
}

// Going field by field lets a failure name the field. A field added to OnlineSettings stays
// unchecked until it gets a line here.
void ExpectSame(const OnlineSettings& got, const OnlineSettings& expected) {
    EXPECT_EQ(got.host, expected.host);
    EXPECT_EQ(got.gamename, expected.gamename);
    EXPECT_EQ(got.scorename, expected.scorename);
    EXPECT_EQ(got.secret_code, expected.secret_code);
    EXPECT_EQ(got.ca_file, expected.ca_file);
    EXPECT_EQ(got.site, expected.site);
}

TEST(OnlineSettingsFile, ReadsGoodFiles) {
    // Only the first '=' splits a line, and '#' opens a comment only at a line's start, so the
    // code keeps "a=b # not a comment" whole.
    OnlineSettings full = With("https://games.example.org:8443", "a=b # not a comment", "torva");
    full.scorename = "torvascore";
    full.site = "https://example.org/";
    const GoodFile files[] = {
        {"empty", "", OnlineSettings{}},
        {"comments and blank lines only", "# settings\n\n   \n#host = https://x\n",
         OnlineSettings{}},
        {"spaces, tabs, CR line ends, unknown keys",
         "\xEF\xBB\xBF host\t=  https://games.example.org:8443  \r\n"
         "gamename=torva\r\nscorename = torvascore\ncolour = green\n"
         "secret_code = a=b # not a comment\nsite = https://example.org/",
         full},
        {"trailing slashes of the host dropped", "host = https://h.example//\nsecret_code = s\n",
         With("https://h.example", "s")},
        {"the last of a repeated key holds", "host = https://a\nhost = https://b\n",
         With("https://b", "")},
        {"an empty value", "gamename =\n", With("", "", "")},
    };
    for (const GoodFile& file : files) {
        SCOPED_TRACE(file.name);
        std::string error;
        const auto settings = ParseOnlineSettings(file.text, "/etc/torva", error);
        // ASSERT stops before the dereference below, which would be undefined on an empty
        // optional.
        ASSERT_TRUE(settings.has_value()) << error;
        ExpectSame(*settings, file.expected);
    }
}

TEST(OnlineSettingsFile, RefusesALineThatIsNotKeyEqualsValueNamingIt) {
    const std::pair<const char*, const char*> files[] = {
        {"host = https://a\nsecret_code\n", "line 2"},
        {"# fine\n = value\n", "line 2"},
        {"just words", "line 1"},
    };
    for (const auto& [text, where] : files) {
        std::string error;
        EXPECT_FALSE(ParseOnlineSettings(text, "/", error).has_value()) << text;
        EXPECT_NE(error.find(where), std::string::npos) << error;
    }
}

TEST(OnlineSettingsFile, ARelativeCertificateFileLiesBesideTheSettings) {
    TempFolder folder("torva-online-settings");
    const auto path = folder.path() / "conf" / "client.conf";
    std::filesystem::create_directories(path.parent_path());
    // The unnamed stream closes at the end of this statement, so the text is on disk before it is
    // read.
    std::ofstream(path) << "host = https://127.0.0.1:4433\nsecret_code = code\n"
                           "ca_file = certs/../server.crt\n";
    std::string error;
    const auto settings = ReadOnlineSettings(path, error);
    ASSERT_TRUE(settings.has_value()) << error;
    // "certs/.." folds away although no certs folder exists.
    EXPECT_EQ(settings->ca_file, (folder.path() / "conf" / "server.crt").string());
    EXPECT_TRUE(settings->Usable());

    // Reopening truncates the file, so host is gone. Reading still succeeds: a missing host
    // matters to Usable, not to the reader.
    std::ofstream(path) << "ca_file = /etc/ssl/own.pem\n";
    const auto absolute = ReadOnlineSettings(path, error);
    ASSERT_TRUE(absolute.has_value()) << error;
    EXPECT_EQ(absolute->ca_file, "/etc/ssl/own.pem");
}

TEST(OnlineSettingsFile, AMissingFileOrAFolderIsAnErrorNamingIt) {
    TempFolder folder("torva-online-settings");
    for (const auto& path : {folder.path() / "online.conf", folder.path()}) {
        std::string error;
        EXPECT_FALSE(ReadOnlineSettings(path, error).has_value());
        EXPECT_NE(error.find(path.string()), std::string::npos) << error;
    }
}

TEST(OnlineSettings, AreUsableWithAnHttpsHostAndAnAccessCode) {
    const std::pair<OnlineSettings, bool> cases[] = {
        {With("https://games.example.org", "code"), true},
        {With("https://127.0.0.1:4433", "code"), true},
        {With("http://games.example.org", "code"), false},
        {With("https://", "code"), false},
        {With("games.example.org", "code"), false},
        {With("https://games.example.org", ""), false},
        {OnlineSettings{}, false},
    };
    for (const auto& [settings, usable] : cases) {
        EXPECT_EQ(settings.Usable(), usable) << settings.host;
        // Problem is empty exactly when Usable is true.
        EXPECT_EQ(settings.Problem().empty(), usable) << settings.host;
    }
    // The note says what is wrong, never the code itself.
    OnlineSettings plain = With("http://h", "do-not-show-me");
    EXPECT_EQ(plain.Problem().find("do-not-show-me"), std::string::npos);
}

}  // namespace
}  // namespace torva::test
