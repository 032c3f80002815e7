// The server's time in whole seconds since 1970 (UTC). Tests stop it at a moment and move it
// forward to see what happens when polls stop or links expire.
#pragma once

#include <atomic>
#include <ctime>

namespace torva::server {

class ServerClock {
public:
    long long Now() const {
        const long long stopped = stopped_.load();
        return (stopped >= 0 ? stopped : static_cast<long long>(std::time(nullptr))) +
               offset_.load();
    }
    void Advance(long long seconds) { offset_ += seconds; }
    // From now on the clock moves only by Advance.
    void Stop() { stopped_ = static_cast<long long>(std::time(nullptr)); }

private:
    std::atomic<long long> offset_{0};
    std::atomic<long long> stopped_{-1};
};

}  // namespace torva::server
