// The game's command line, and where the log of the world it makes goes: to the log file in the
// data folder, and to standard error only with --verbose.
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "app/World.h"
#include "engine/TempFolder.h"

namespace torva::test {
namespace {

// Checks how command-line arguments become application options, and how those options decide where
// a world's log lines end up. The parameterised suite feeds one row at a time to the parser and
// compares flags only for rows that parse. The remaining tests look at paths, the help text and
// the options a world is built from. For the log, arguments go through the parser and into a real
// world, one line is written, and the captured standard error is compared with the file read back.
struct LineCase {
    const char* name;
    std::vector<std::string_view> args;
    bool ok;
    bool verbose;
    bool headless;
};

class CommandLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLineTest, ReadsEachOption) {
    const CommandLine line = CommandLine::Parse(GetParam().args, "/default");
    EXPECT_EQ(line.ok(), GetParam().ok) << line.error;
    // A refused line has no flags worth comparing: the DataWithoutFolder row passes --verbose
    // first yet lists verbose as false, and that value is not looked at.
    if (!line.ok()) return;
    EXPECT_EQ(line.app.verbose, GetParam().verbose);
    EXPECT_EQ(line.app.headless, GetParam().headless);
}

// Each row's name becomes part of the test's name, so it must be unique and free of spaces and
// dashes.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineTest,
    ::testing::Values(LineCase{"Nothing", {}, true, false, false},
                      LineCase{"Verbose", {"--verbose"}, true, true, false},
                      LineCase{"VerboseHeadless", {"--headless", "--verbose"}, true, true, true},
                      LineCase{"Unknown", {"--loud"}, false, false, false},
                      LineCase{"DataWithoutFolder", {"--verbose", "--data"}, false, false, false},
                      LineCase{"BadSize", {"--size", "0x5"}, false, false, false}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(CommandLine, TheDataFolderAndTheHelpNameTheLog) {
    EXPECT_EQ(CommandLine::Parse({}, "/default").app.dataFolder, "/default");
    const CommandLine line =
        CommandLine::Parse({"--data", "/elsewhere", "--size", "300x400"}, "/d");
    EXPECT_EQ(line.app.dataFolder, "/elsewhere");
    EXPECT_EQ(line.app.width, 300);
    EXPECT_EQ(line.app.height, 400);
    // Without --online the path is derived from the data folder; with it, the given path is used
    // whole and "/d" plays no part.
    EXPECT_EQ(Application::OnlineSettingsFor(line.app), "/elsewhere/online.conf");
    EXPECT_EQ(Application::OnlineSettingsFor(
                  CommandLine::Parse({"--online", "/srv/client.conf"}, "/d").app),
              "/srv/client.conf");
    const std::string help = CommandLine::Help();
    EXPECT_NE(help.find("--verbose"), std::string::npos);
    EXPECT_NE(help.find("--online"), std::string::npos);
    EXPECT_NE(help.find(Application::kLogFileName), std::string::npos);
}

// A file that cannot be opened yields an empty string, so a caller's search for text simply finds
// nothing.
std::string Contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The world a command line makes writes one line; what reached stderr and the file.
struct Written {
    std::string stderrText;
    std::string fileText;
};

Written WriteALine(std::vector<std::string_view> args) {
    TempFolder folder{"torva-cmdline"};
    // The arguments are views, so this string needs a name that outlives the parsing; a temporary
    // would leave them dangling.
    const std::string data = (folder.path() / "data").string();
    args.insert(args.begin(), {"--data", data});
    const CommandLine line = CommandLine::Parse(args, "/default");
    EXPECT_TRUE(line.ok()) << line.error;
    // Built before the capture starts, so whatever start-up prints is not counted as the line's
    // output.
    World world(Application::WorldFor(line.app));
    ::testing::internal::CaptureStderr();
    world.log().Write("turn 7");
    Written written{::testing::internal::GetCapturedStderr(), {}};
    // Read while the world is still alive, so the line must reach the file without waiting for the
    // log to close.
    written.fileText = Contents(folder.path() / "data" / Application::kLogFileName);
    return written;
}

TEST(CommandLine, TheGameKeepsTheAccountsSecretsInTheDesktopsKeyring) {
    const CommandLine line = CommandLine::Parse({"--data", "/tmp/x", "--headless"}, "/default");
    ASSERT_TRUE(line.ok()) << line.error;
    EXPECT_TRUE(Application::WorldFor(line.app).secretService);
}

TEST(CommandLine, TheLogGoesToTheFileAndOnlyWithVerboseToStandardError) {
    const Written quiet = WriteALine({});
    EXPECT_EQ(quiet.stderrText, "");
    EXPECT_NE(quiet.fileText.find("turn 7\n"), std::string::npos);

    const Written verbose = WriteALine({"--verbose"});
    // Equality rules out any prefix or extra line here, while the file is only searched.
    EXPECT_EQ(verbose.stderrText, "turn 7\n");
    EXPECT_NE(verbose.fileText.find("turn 7\n"), std::string::npos);
}

}  // namespace
}  // namespace torva::test
