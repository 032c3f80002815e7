// Keeps the game log to its days: purges the steps older than that now and then every interval
// (an hour) on a thread of its own, which ends with this object. Each purge logs how many went.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace torva::server {

class Database;
class ServerClock;
class ServerLog;

class GameLogPurge {
public:
    static constexpr std::chrono::seconds kEvery{3600};

    GameLogPurge(Database& db, ServerLog& log, const ServerClock& clock, int days,
                 std::chrono::milliseconds every = kEvery);
    // Stops the timer, waiting for a purge under way.
    ~GameLogPurge();
    GameLogPurge(const GameLogPurge&) = delete;
    GameLogPurge& operator=(const GameLogPurge&) = delete;

    // Purges once now, on the caller's thread: how many steps went, none when the database
    // failed (logged either way).
    std::optional<long long> PurgeNow();
    // Starts the timer: a purge every interval from now on, until this object goes.
    void Start();

private:
    void Loop();

    Database& db_;
    ServerLog& log_;
    const ServerClock& clock_;
    int days_;
    std::chrono::milliseconds every_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread timer_;
};

}  // namespace torva::server
