// The buffered server log: every line written out whole and once, in each writer's order, by the
// time the log is gone; a line written at once comes after every line buffered before it; a
// buffered line goes out on its own, without a stop.
#include <chrono>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "server/services/ServerLog.h"

namespace torva::server {
namespace {

// An unnamed temporary file standing in for standard error.
class LogFile {
public:
    LogFile() : file_(std::tmpfile()) {}
    ~LogFile() {
        if (file_ != nullptr) std::fclose(file_);
    }
    int Descriptor() const { return fileno(file_); }
    std::string Text() const {
        std::string text;
        char chunk[65536];
        for (off_t at = 0;;) {
            const ssize_t got = ::pread(Descriptor(), chunk, sizeof chunk, at);
            if (got <= 0) return text;
            text.append(chunk, static_cast<std::size_t>(got));
            at += got;
        }
    }
    // The lines without their time stamps ("2026-01-01T00:00:00Z " is 21 characters).
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::istringstream text(Text());
        for (std::string line; std::getline(text, line);) {
            EXPECT_GT(line.size(), 21u) << line;
            EXPECT_EQ(line[20], ' ') << line;
            lines.push_back(line.size() > 21 ? line.substr(21) : line);
        }
        return lines;
    }

private:
    std::FILE* file_;
};

TEST(ServerLogTest, ManyWritersLoseNoLineAtStopAndKeepEachWhole) {
    constexpr int kThreads = 8;
    constexpr int kLines = 20000;
    LogFile file;
    {
        ServerLog log(true, 0, file.Descriptor());
        std::vector<std::thread> writers;
        for (int t = 0; t < kThreads; ++t) {
            writers.emplace_back([&log, t] {
                // Long enough that a line cut at a buffer's edge would show.
                const std::string padding(100 + t * 13, static_cast<char>('a' + t));
                for (int i = 0; i < kLines; ++i) {
                    log.WriteSoon("writer " + std::to_string(t) + " line " + std::to_string(i) +
                                  " " + padding);
                }
            });
        }
        for (std::thread& writer : writers) writer.join();
    }
    std::map<int, int> next;  // writer → its next line number
    std::size_t count = 0;
    for (const std::string& line : file.Lines()) {
        int t = -1, i = -1;
        char rest[8] = {};
        ASSERT_EQ(std::sscanf(line.c_str(), "writer %d line %d %1s", &t, &i, rest), 3) << line;
        ASSERT_TRUE(t >= 0 && t < kThreads) << line;
        const std::string padding(100 + t * 13, static_cast<char>('a' + t));
        EXPECT_EQ(line,
                  "writer " + std::to_string(t) + " line " + std::to_string(i) + " " + padding);
        EXPECT_EQ(i, next[t]++) << "writer " << t << " out of order or a line lost";
        ++count;
    }
    EXPECT_EQ(count, std::size_t{kThreads} * kLines);
}

TEST(ServerLogTest, AWriteAtOnceFollowsTheBufferedLinesBeforeIt) {
    LogFile file;
    ServerLog log(true, 10, file.Descriptor());
    log.WriteSoon("GET /a 200 - 0.1ms");
    log.WriteSoon("GET /b 200 - 0.1ms");
    log.Write("stopping on SIGTERM");
    // Written before Write returned: no stop, no waiting.
    EXPECT_EQ(file.Lines(), (std::vector<std::string>{"GET /a 200 - 0.1ms", "GET /b 200 - 0.1ms",
                                                      "stopping on SIGTERM"}));
    EXPECT_EQ(log.Lines().size(), 3u);
    EXPECT_TRUE(log.Contains("/b 200"));
}

TEST(ServerLogTest, ABufferedLineGoesOutWithoutAStop) {
    LogFile file;
    ServerLog log(true, 0, file.Descriptor());
    log.WriteSoon("POST /multiv4/multigame/gametable.php 200 - 0.2ms");
    // The flusher runs every ServerLog::kFlushEvery; this waits far longer, but only to tell a
    // flusher that never runs from one that does.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (file.Text().empty() && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(file.Lines(),
              std::vector<std::string>{"POST /multiv4/multigame/gametable.php 200 - 0.2ms"});
}

TEST(ServerLogTest, WithoutEchoNothingIsWrittenButLinesAreKept) {
    LogFile file;
    {
        ServerLog log(false, 2, file.Descriptor());
        for (const char* line : {"one", "two", "three"}) log.WriteSoon(line);
        log.Write("four");
        EXPECT_EQ(log.Lines(), (std::deque<std::string>{"three", "four"}));
    }
    EXPECT_EQ(file.Text(), "");
}

}  // namespace
}  // namespace torva::server
