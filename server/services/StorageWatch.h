// Whether storage failed while a request ran, for the router to answer it as a transport failure
// the client retries; and the operator's log of an outage: the back end's error at most once a
// second while it lasts, and one line when storage answers again.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

namespace torva::server {

class ServerLog;
class StorageHealth;

class StorageWatch {
public:
    StorageWatch(const StorageHealth& health, ServerLog& log) : health_(health), log_(log) {}

    // Taken before a request's handler runs.
    std::uint64_t Mark() const;
    // After it: whether storage failed since `mark` (by this request or one beside it: while
    // storage fails, every request that ran meanwhile is better tried again). Logs as it goes.
    bool FailedSince(std::uint64_t mark);

private:
    void LogFailure();
    void LogRecovery();

    const StorageHealth& health_;
    ServerLog& log_;
    std::mutex mutex_;
    std::chrono::steady_clock::time_point lastLine_{};
    bool loggedLine_ = false;
    // A failure was logged and no recovery yet: read on every request without the lock.
    std::atomic<bool> outage_{false};
};

}  // namespace torva::server
