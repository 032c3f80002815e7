// What a database back end has seen of its storage itself: failures that are the storage's fault
// (no connection can be made, a lost one that cannot be made again, an I/O error), the last one's
// text, and whether storage has answered since. Read by whoever tells clients and the operator.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace torva::server {

class StorageHealth {
public:
    // Storage failed; `error` is the back end's own text (never parameter values).
    void Failed(std::string_view error);
    // A statement went through to storage and back.
    void Answered() {
        if (down_.load(std::memory_order_relaxed)) down_.store(false);
    }

    // Storage failures so far: a request compares the count before and after it ran.
    std::uint64_t Failures() const { return failures_.load(); }
    // The last operation on storage failed and none has gone through since.
    bool Down() const { return down_.load(); }
    // The last failure's text, on one line.
    std::string LastError() const;

private:
    std::atomic<std::uint64_t> failures_{0};
    std::atomic<bool> down_{false};
    mutable std::mutex mutex_;
    std::string lastError_;
};

}  // namespace torva::server
