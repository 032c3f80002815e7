// A pool of database connections shared by every thread: a connection serves one thread at a time,
// new ones are made on demand up to a limit, and a thread that finds none free waits for one.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace torva::server {

// The wait before run `attempt` of a statement or transaction that met a conflict: 10, 20, 40 ms...
inline void RetryBackoff(int attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5 << attempt));
}

template <class Connection>
class ConnectionPool {
public:
    // Makes a new connection; none, with `error` set, when it cannot.
    using Factory = std::function<std::unique_ptr<Connection>(std::string& error)>;

    // A connection on loan; goes back to the pool when the lease ends.
    class Lease {
    public:
        Lease() = default;
        Lease(ConnectionPool* pool, std::unique_ptr<Connection> connection)
            : pool_(pool), connection_(std::move(connection)) {}
        Lease(Lease&& other) noexcept = default;
        Lease& operator=(Lease&& other) noexcept {
            if (this != &other) {
                GiveBack();
                pool_ = other.pool_;
                connection_ = std::move(other.connection_);
            }
            return *this;
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease() { GiveBack(); }

        explicit operator bool() const { return connection_ != nullptr; }
        Connection& operator*() const { return *connection_; }
        Connection* operator->() const { return connection_.get(); }

        // Closes a connection that cannot be used again instead of giving it back.
        void Discard() {
            if (pool_ && connection_) {
                connection_.reset();
                pool_->Forget();
            }
        }

    private:
        void GiveBack() {
            if (pool_ && connection_) pool_->Release(std::move(connection_));
        }

        ConnectionPool* pool_ = nullptr;
        std::unique_ptr<Connection> connection_;
    };

    ConnectionPool(Factory factory, std::size_t limit)
        : factory_(std::move(factory)), limit_(limit == 0 ? 1 : limit) {}
    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;

    // A free connection, a new one while under the limit, or else the next one given back.
    // An empty lease, with `error` set, when a new connection cannot be made.
    Lease Acquire(std::string& error) {
        std::unique_lock lock(mutex_);
        released_.wait(lock, [this] { return !idle_.empty() || open_ < limit_; });
        if (!idle_.empty()) {
            std::unique_ptr<Connection> connection = std::move(idle_.back());
            idle_.pop_back();
            return Lease(this, std::move(connection));
        }
        ++open_;  // counted before making it, so that waiters see the limit while it is made
        lock.unlock();
        std::unique_ptr<Connection> connection = factory_(error);
        if (!connection) {
            lock.lock();
            --open_;
            released_.notify_one();
            return Lease();
        }
        return Lease(this, std::move(connection));
    }

    // Connections currently made, in use or idle.
    std::size_t Open() const {
        std::lock_guard lock(mutex_);
        return open_;
    }

private:
    void Forget() {
        {
            std::lock_guard lock(mutex_);
            --open_;
        }
        released_.notify_one();
    }

    void Release(std::unique_ptr<Connection> connection) {
        {
            std::lock_guard lock(mutex_);
            idle_.push_back(std::move(connection));
        }
        released_.notify_one();
    }

    Factory factory_;
    const std::size_t limit_;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    std::vector<std::unique_ptr<Connection>> idle_;
    std::size_t open_ = 0;
};

}  // namespace torva::server
