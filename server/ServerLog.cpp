// The thread-safe server log.
#include "server/ServerLog.h"

#include <ctime>

namespace torva::server {

// Writes each line to stderr with a UTC time when echo_ is set, and keeps the newest keep_ lines
// for Lines and Contains; one mutex covers both.
void ServerLog::Write(std::string_view line) {
    std::lock_guard lock(mutex_);
    if (echo_) {
        const std::time_t now = std::time(nullptr);
        std::tm parts{};
        gmtime_r(&now, &parts);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &parts);
        // A string_view need not end in a zero byte, so its length is passed.
        std::fprintf(stderr, "%s %.*s\n", stamp, static_cast<int>(line.size()), line.data());
    }
    if (keep_ == 0) return;
    lines_.emplace_back(line);
    while (lines_.size() > keep_) lines_.pop_front();
}

std::deque<std::string> ServerLog::Lines() const {
    std::lock_guard lock(mutex_);
    // Copied under the lock, so callers can read it while others write.
    return lines_;
}

bool ServerLog::Contains(std::string_view text) const {
    std::lock_guard lock(mutex_);
    for (const std::string& line : lines_) {
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

}  // namespace torva::server
