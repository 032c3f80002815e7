// The PostgreSQL connection of one process that listens on channel torva_tables, in a thread of its
// own: each notification (a game's id, sent by the transaction that changed the game) drops the
// game from the TableCache. Every 200 ms it asks the server a question; the answer proves that
// every change committed before the question was heard, which keeps the cache serving. A lost
// connection stops the cache serving at once; on reconnecting it forgets everything and serves
// again.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

struct pg_conn;

namespace torva::server {

class Database;
class TableCache;

class TableListener {
public:
    // Starts listening on `target` (a postgresql:// address) for `cache`, which must outlive it.
    TableListener(std::string target, TableCache& cache);
    ~TableListener();
    TableListener(const TableListener&) = delete;
    TableListener& operator=(const TableListener&) = delete;

    // Waits until every change committed before the call has been heard: a notification of its own
    // sent through `db` comes back (notifications arrive in commit order). False when it does not
    // within `timeout` (the channel is down).
    bool CatchUp(Database& db, std::chrono::milliseconds timeout);

    // Connections made so far (a test sees a reconnection here).
    int Connections() const;

private:
    void Run();
    pg_conn* Connect();
    bool WaitForConnection(pg_conn* connection);
    // Serves one connection until it is lost or the listener stops.
    void Serve(pg_conn* connection);
    // Reads what arrived; false when the connection is lost.
    bool Receive(pg_conn* connection, bool& pinging,
                 std::chrono::steady_clock::time_point pingSent);
    void Heard(std::string_view payload);
    // Sleeps until `wait` passes or the listener stops; false when it stops.
    bool Pause(std::chrono::milliseconds wait);
    // Waits until the socket (or the stop signal) is ready, `events` as poll(2) takes them.
    void WaitFor(int socket, short events, std::chrono::milliseconds wait) const;

    const std::string target_;
    TableCache& cache_;
    const std::string syncPrefix_;  // "sync:<this listener>:" of its own CatchUp notifications
    int wake_ = -1;                 // an eventfd: signalled to stop
    mutable std::mutex mutex_;
    std::condition_variable heard_;
    bool stopping_ = false;
    std::uint64_t syncSent_ = 0;
    std::uint64_t syncHeard_ = 0;
    int connections_ = 0;
    std::thread thread_;
};

}  // namespace torva::server
