// Storage failures seen by requests, and their log lines.
#include "server/services/StorageWatch.h"

#include <string>

#include "server/services/ServerLog.h"
#include "server/storage/StorageHealth.h"

namespace torva::server {

namespace {

// An outage fails every request; one line a second names it without flooding the log.
constexpr std::chrono::seconds kLinePause{1};

}  // namespace

std::uint64_t StorageWatch::Mark() const {
    return health_.Failures();
}

bool StorageWatch::FailedSince(std::uint64_t mark) {
    if (health_.Failures() != mark) {
        LogFailure();
        return true;
    }
    if (outage_.load(std::memory_order_relaxed) && !health_.Down()) LogRecovery();
    return false;
}

void StorageWatch::LogFailure() {
    std::lock_guard lock(mutex_);
    outage_ = true;
    const auto now = std::chrono::steady_clock::now();
    if (loggedLine_ && now - lastLine_ < kLinePause) return;
    loggedLine_ = true;
    lastLine_ = now;
    log_.Write("storage failed, requests answered 503: " + health_.LastError());
}

void StorageWatch::LogRecovery() {
    std::lock_guard lock(mutex_);
    if (!outage_ || health_.Down()) return;
    outage_ = false;
    log_.Write("storage answers again");
}

}  // namespace torva::server
