// Tests of the debug log: lines in order, whole-line lookup, the bound on kept lines, the echo and
// the bounded log file.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/LogFile.h"
#include "engine/TempFolder.h"

namespace torva::test {
namespace {

// The tests feed lines to a fresh Log and read them back from memory, from captured standard error
// or from the file on disk. Lines stay findable in memory whether echo is on or off and whether a
// log file is open or was refused. The test of the size bound drives LogFile directly, so that it
// can choose a bound of 100 bytes.
TEST(LogLines, AreKeptOldestFirst) {
    Log log;
    log.Write("turn 0");
    log.Write("who first 1");
    log.Write("комбо ");
    ASSERT_EQ(log.Lines().size(), 3u);
    EXPECT_EQ(log.Lines()[0], "turn 0");
    EXPECT_EQ(log.Lines()[1], "who first 1");
    EXPECT_EQ(log.Lines()[2], "комбо ");
}

TEST(LogLines, ContainsMatchesWholeLinesOnly) {
    Log log;
    log.Write("turn 12");
    log.Write("");
    EXPECT_TRUE(log.Contains("turn 12"));
    EXPECT_TRUE(log.Contains(""));
    EXPECT_FALSE(log.Contains("turn 1"));
    EXPECT_FALSE(log.Contains("turn 12 "));
    log.Clear();
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_FALSE(log.Contains("turn 12"));
}

TEST(LogLines, OnlyTheNewestKeepLinesAreKept) {
    Log log;
    const std::size_t extra = 5;
    for (std::size_t i = 0; i < Log::kKeep + extra; ++i) log.Write("line " + std::to_string(i));
    ASSERT_EQ(log.Lines().size(), Log::kKeep);
    EXPECT_EQ(log.Lines().front(), "line " + std::to_string(extra));
    EXPECT_EQ(log.Lines().back(), "line " + std::to_string(Log::kKeep + extra - 1));
    EXPECT_FALSE(log.Contains("line " + std::to_string(extra - 1)));
}

TEST(LogEcho, WritesLinesToStandardErrorOnlyWhenOn) {
    Log log;
    ::testing::internal::CaptureStderr();
    // A new log has echo off, and turning it on afterwards does not replay this line to standard
    // error.
    log.Write("quiet");
    log.SetEcho(true);
    log.Write("loud");
    const std::string echoed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(echoed, "loud\n");
    EXPECT_TRUE(log.Contains("quiet"));
}

// Reads in binary so that sizes and line breaks compare byte for byte. A file that cannot be
// opened gives an empty string.
std::string Contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(LogFile, TakesTheLinesInsteadOfStandardErrorAndStartsAfreshAtEachOpen) {
    TempFolder folder{"torva-log"};
    const std::filesystem::path path = folder.path() / "logs" / "torva.log";
    {
        // This log ends with the block, before a second one opens the same path and has to drop
        // "turn 1".
        Log log;
        ASSERT_TRUE(log.WriteToFile(path));
        log.Write("turn 1");
    }
    Log log;
    ASSERT_TRUE(log.WriteToFile(path));
    ::testing::internal::CaptureStderr();
    log.Write("turn 2");
    log.Write("комбо ");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    // The second log is still open here, so its lines must have reached the file already.
    EXPECT_EQ(Contents(path), "turn 2\nкомбо \n");
    EXPECT_TRUE(log.Contains("turn 2"));
}

TEST(LogFile, AFullFileBecomesTheOlderOneSoBothStayBounded) {
    TempFolder folder{"torva-log"};
    const std::size_t bound = 100;
    auto file = LogFile::Open(folder.path() / "torva.log", bound);
    ASSERT_TRUE(file);
    const std::string line(29, 'x');  // 30 bytes with its line break
    for (int i = 0; i < 10; ++i) file->Write(line);
    file->Write("last");
    const std::string now = Contents(file->path());
    const std::string older = Contents(file->OlderPath());
    EXPECT_LE(now.size(), bound);
    EXPECT_LE(older.size(), bound);
    EXPECT_EQ(older, line + "\n" + line + "\n" + line + "\n");
    EXPECT_EQ(now, line + "\nlast\n");
    // A line longer than the bound still gets written, alone in its file.
    const std::string huge(250, 'y');
    file->Write(huge);
    EXPECT_EQ(Contents(file->path()), huge + "\n");
}

TEST(LogFile, AFileThatCannotBeMadeIsRefusedAndTheLogGoesOn) {
    TempFolder folder{"torva-log"};
    // A plain file now stands where the log's folder would have to be, so the path below it cannot
    // be made.
    std::ofstream(folder.path() / "plain") << "a file, not a folder";
    Log log;
    EXPECT_FALSE(log.WriteToFile(folder.path() / "plain" / "torva.log"));
    EXPECT_EQ(log.file(), nullptr);
    log.Write("still kept");
    EXPECT_TRUE(log.Contains("still kept"));
}

}  // namespace
}  // namespace torva::test
