// The server's log: lines to standard error (or another descriptor), safe to write from every
// thread. Never given a secret: callers write paths, codes and counts only.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <ctime>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace torva::server {

class ServerLog {
public:
    // `keep` lines are also kept in memory for tests; 0 keeps none. `output` is the descriptor
    // written to when `echo`; the log never closes it.
    explicit ServerLog(bool echo = true, std::size_t keep = 0, int output = 2);
    // Writes every line still buffered: a normal stop loses none.
    ~ServerLog();
    ServerLog(const ServerLog&) = delete;
    ServerLog& operator=(const ServerLog&) = delete;

    // Written before it returns, after every line buffered before it.
    void Write(std::string_view line);
    // Buffered, and written by the log's own thread within kFlushEvery (sooner when much is
    // buffered): for the line every request leaves, which written at once would cost a system
    // call and a contended lock each.
    void WriteSoon(std::string_view line);
    // Writes what is buffered now.
    void Flush();

    // The kept lines, oldest first (a copy: other threads may be writing).
    std::deque<std::string> Lines() const;
    bool Contains(std::string_view text) const;

    static constexpr std::chrono::milliseconds kFlushEvery{100};

private:
    void Append(std::string_view line);
    void FlushLoop();

    mutable std::mutex mutex_;  // buffer_, the stamp, lines_, stopping_
    std::condition_variable wake_;
    std::string buffer_;
    std::time_t stampSecond_ = -1;
    std::string stamp_;
    std::deque<std::string> lines_;
    bool stopping_ = false;
    // Held while writing, so the lines of two flushes never interleave or swap places.
    std::mutex outputMutex_;
    std::string writing_;  // the lines being written; its capacity is kept for the next flush
    bool echo_;
    std::size_t keep_;
    int output_;
    std::thread flusher_;  // last: started once everything above is ready
};

}  // namespace torva::server
