// The game log's purge timer.
#include "server/services/GameLogPurge.h"

#include <string>

#include "server/services/ServerClock.h"
#include "server/services/ServerLog.h"
#include "server/storage/GameLog.h"

namespace torva::server {

// Deletes old game log steps at a fixed interval on its own thread. Start launches Loop, which
// calls PurgeNow after each full wait, and the destructor ends it through stopping_ and wake_.
GameLogPurge::GameLogPurge(Database& db, ServerLog& log, const ServerClock& clock, int days,
                           std::chrono::milliseconds every)
    : db_(db), log_(log), clock_(clock), days_(days), every_(every) {}

GameLogPurge::~GameLogPurge() {
    {
        // Set under the mutex, so Loop cannot miss it between testing stopping_ and going to
        // sleep.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (timer_.joinable()) timer_.join();
}

std::optional<long long> GameLogPurge::PurgeNow() {
    // Widened before multiplying, so a large day count does not overflow int; 30 days give 2592000
    // seconds.
    const long long before = clock_.Now() - static_cast<long long>(days_) * 86400;
    const std::optional<long long> purged = GameLog::Purge(db_, before);
    const std::string kept = " (kept " + std::to_string(days_) + " days)";
    log_.Write(purged ? "game log: " + std::to_string(*purged) + " steps purged" + kept
                      : "game log: the purge failed" + kept);
    return purged;
}

void GameLogPurge::Start() {
    if (!timer_.joinable()) timer_ = std::thread([this] { Loop(); });
}

void GameLogPurge::Loop() {
    std::unique_lock lock(mutex_);
    while (!wake_.wait_for(lock, every_, [this] { return stopping_; })) {
        // Released during the purge, so the destructor can set stopping_ meanwhile; the next
        // wait_for then returns at once.
        lock.unlock();
        PurgeNow();
        lock.lock();
    }
}

}  // namespace torva::server
