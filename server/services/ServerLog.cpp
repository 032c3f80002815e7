// The thread-safe server log.
#include "server/services/ServerLog.h"

#include <ctime>
#include <string>

namespace torva::server {

namespace {

// The line as written: a UTC time stamp, the text, the end of line, made without any lock.
std::string Stamped(std::string_view line) {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char stamp[32];
    const std::size_t size = std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ ", &parts);
    std::string text;
    text.reserve(size + line.size() + 1);
    text.append(stamp, size);
    text.append(line);
    text.push_back('\n');
    return text;
}

}  // namespace

void ServerLog::Write(std::string_view line) {
    // One fwrite of the whole line: the stream's own lock keeps lines from different threads whole.
    if (echo_) {
        const std::string text = Stamped(line);
        std::fwrite(text.data(), 1, text.size(), stderr);
    }
    if (keep_ == 0) return;
    std::lock_guard lock(mutex_);
    lines_.emplace_back(line);
    while (lines_.size() > keep_) lines_.pop_front();
}

std::deque<std::string> ServerLog::Lines() const {
    std::lock_guard lock(mutex_);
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
