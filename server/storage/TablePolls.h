// What a server process keeps to answer table polls cheaply: the liveness marks of its polls,
// written once a second together (SeatPollBatch) by a thread of its own, so that a poll never
// waits for a write; and on PostgreSQL the games its polls read (TableCache) with the connection
// that hears of their changes (TableListener), to answer polls from memory.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "server/storage/SeatPollBatch.h"
#include "server/storage/TableCache.h"
#include "server/storage/TableListener.h"

namespace torva::server {

class Database;

class TablePolls {
public:
    // Listens on `target`, the address `db` was opened with; `db` must outlive this object.
    TablePolls(const std::string& target, Database& db);
    // Batches the marks only: the cache never serves (a database this process alone writes has
    // its own remembered reads).
    explicit TablePolls(Database& db);
    // Writes the polls still gathered.
    ~TablePolls();
    TablePolls(const TablePolls&) = delete;
    TablePolls& operator=(const TablePolls&) = delete;

    TableCache& cache() { return cache_; }
    SeatPollBatch& batch() { return batch_; }
    // Only for an object that listens.
    TableListener& listener() { return *listener_; }

private:
    void WriteEverySecond();

    Database& db_;
    TableCache cache_;
    SeatPollBatch batch_;
    std::unique_ptr<TableListener> listener_;
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopping_ = false;
    std::thread writer_;
};

}  // namespace torva::server
