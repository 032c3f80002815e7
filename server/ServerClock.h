// The server's time in whole seconds since 1970 (UTC). Tests move it forward to see what happens
// when polls stop or links expire.
#pragma once

#include <atomic>
#include <ctime>

namespace torva::server {

class ServerClock {
public:
    long long Now() const { return static_cast<long long>(std::time(nullptr)) + offset_.load(); }
    void Advance(long long seconds) { offset_ += seconds; }

private:
    std::atomic<long long> offset_{0};
};

}  // namespace torva::server
