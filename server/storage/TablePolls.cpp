// The table poll helpers of one process.
#include "server/storage/TablePolls.h"

namespace torva::server {

// A writer thread flushes the batch about once a second until the destructor stops it; mutex_
// guards only the stop flag.
TablePolls::TablePolls(const std::string& target, Database& db)
    : db_(db), listener_(std::make_unique<TableListener>(target, cache_)) {
    writer_ = std::thread([this] { WriteEverySecond(); });
}

TablePolls::TablePolls(Database& db) : db_(db) {
    writer_ = std::thread([this] { WriteEverySecond(); });
}

TablePolls::~TablePolls() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stop_.notify_all();
    // Joined before the last flush, so the writer's own flush and that one never overlap.
    writer_.join();
    listener_.reset();
    batch_.Flush(db_);
}

void TablePolls::WriteEverySecond() {
    std::unique_lock lock(mutex_);
    while (!stop_.wait_for(lock, std::chrono::seconds(1), [this] { return stopping_; })) {
        lock.unlock();
        batch_.Flush(db_);
        lock.lock();
    }
}

}  // namespace torva::server
