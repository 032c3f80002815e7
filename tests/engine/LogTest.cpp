// Tests of the debug log: lines in order, whole-line lookup, the bound on kept lines and the echo.
#include <string>

#include <gtest/gtest.h>

#include "engine/Log.h"

namespace torva::test {
namespace {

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
    log.Write("quiet");
    log.SetEcho(true);
    log.Write("loud");
    const std::string echoed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(echoed, "loud\n");
    EXPECT_TRUE(log.Contains("quiet"));
}

}  // namespace
}  // namespace torva::test
