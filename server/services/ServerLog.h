// The server's log: one line at a time to standard error (and optionally a file), safe to write
// from every thread. Never given a secret: callers write paths, codes and counts only.
#pragma once

#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>

namespace torva::server {

class ServerLog {
public:
    // `keep` lines are also kept in memory for tests; 0 keeps none.
    explicit ServerLog(bool echo = true, std::size_t keep = 0) : echo_(echo), keep_(keep) {}

    void Write(std::string_view line);
    // The kept lines, oldest first (a copy: other threads may be writing).
    std::deque<std::string> Lines() const;
    bool Contains(std::string_view text) const;

private:
    mutable std::mutex mutex_;
    std::deque<std::string> lines_;
    bool echo_;
    std::size_t keep_;
};

}  // namespace torva::server
