// One kind of log line that may come thousands of times a second (a refused connection, a failed
// accept): the events are counted and one line a second at most is written, carrying the count.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace torva::server {

class ServerLog;

class TallyLog {
public:
    using Clock = std::chrono::steady_clock;
    // `text` makes the line from the number of events it stands for.
    TallyLog(ServerLog& log, std::function<std::string(long long)> text,
             Clock::duration interval = std::chrono::seconds(1));

    // Counts one event and writes the line when the last one is an interval old. Events of a
    // quiet spell are carried to the next line, so none goes uncounted. Not thread-safe: one
    // caller (the acceptor's thread).
    void Note(Clock::time_point now = Clock::now());
    long long Total() const { return total_; }

private:
    ServerLog& log_;
    std::function<std::string(long long)> text_;
    Clock::duration interval_;
    Clock::time_point lastLine_{};
    bool wroteOnce_ = false;
    long long pending_ = 0;
    long long total_ = 0;
};

}  // namespace torva::server
