// The thread-safe server log, buffered between flushes.
#include "server/services/ServerLog.h"

#include <cerrno>
#include <ctime>

#include <unistd.h>

namespace torva::server {
namespace {

// The flusher is woken early past this much, and a writer past kMaxBuffered flushes itself: when
// the output is slow (a full pipe) the requests wait for it, as unbuffered writes did, rather than
// the buffer growing without end.
constexpr std::size_t kWakeAt = 64 * 1024;
constexpr std::size_t kMaxBuffered = 4 * 1024 * 1024;

// The UTC time stamp of `now` and a space.
std::string StampOf(std::time_t now) {
    std::tm parts{};
    gmtime_r(&now, &parts);
    char stamp[32];
    return std::string(stamp, std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ ", &parts));
}

// A failed write (a closed descriptor) drops the text: the server goes on without its log.
void WriteAll(int output, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(output, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace

ServerLog::ServerLog(bool echo, std::size_t keep, int output)
    : echo_(echo), keep_(keep), output_(output) {
    if (echo_) flusher_ = std::thread([this] { FlushLoop(); });
}

ServerLog::~ServerLog() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (flusher_.joinable()) flusher_.join();
    Flush();
}

void ServerLog::Write(std::string_view line) {
    Append(line);
    Flush();
}

void ServerLog::WriteSoon(std::string_view line) {
    Append(line);
}

void ServerLog::Append(std::string_view line) {
    std::size_t buffered = 0;
    if (echo_) {
        const std::time_t now = std::time(nullptr);
        std::lock_guard lock(mutex_);
        // Made once a second: glibc's time conversion takes a process-wide lock.
        if (now != stampSecond_) {
            stampSecond_ = now;
            stamp_ = StampOf(now);
        }
        buffer_.append(stamp_);
        buffer_.append(line);
        buffer_.push_back('\n');
        buffered = buffer_.size();
    }
    if (keep_ > 0) {
        std::lock_guard lock(mutex_);
        lines_.emplace_back(line);
        while (lines_.size() > keep_) lines_.pop_front();
    }
    if (buffered > kMaxBuffered) {
        Flush();
    } else if (buffered > kWakeAt) {
        wake_.notify_one();
    }
}

void ServerLog::Flush() {
    if (!echo_) return;
    std::lock_guard output(outputMutex_);
    writing_.clear();
    {
        std::lock_guard lock(mutex_);
        writing_.swap(buffer_);
    }
    WriteAll(output_, writing_);
}

void ServerLog::FlushLoop() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        wake_.wait_for(lock, kFlushEvery, [this] { return stopping_ || buffer_.size() > kWakeAt; });
        if (buffer_.empty()) continue;
        lock.unlock();
        Flush();
        lock.lock();
    }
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
