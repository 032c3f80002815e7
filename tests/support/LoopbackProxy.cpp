// The cuttable loopback relay.
#include "tests/support/LoopbackProxy.h"

#include <algorithm>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace torva::test {

namespace {

// Port and address are stored in network byte order. Port 0 asks the system for a free one when
// the address is bound.
sockaddr_in Loopback(unsigned short port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// The caller owns the returned descriptor; -1 means no connection, with nothing left open.
int Connect(unsigned short port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in address = Loopback(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Copies what one side has to the other; false when the connection is over.
bool Pass(int from, int to) {
    char buffer[16384];
    const ssize_t got = ::recv(from, buffer, sizeof buffer, 0);
    // Zero is an orderly close by the sender and a negative value an error; both end the relay.
    if (got <= 0) return false;
    // send may take only part: of 16384 bytes it might accept 10000, and the next round sends the
    // other 6384.
    for (ssize_t sent = 0; sent < got;) {
        // MSG_NOSIGNAL makes a write to a closed connection fail here instead of raising SIGPIPE,
        // which would by default kill the test process.
        const ssize_t n = ::send(to, buffer + sent, static_cast<size_t>(got - sent), MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += n;
    }
    return true;
}

}  // namespace

LoopbackProxy::LoopbackProxy(unsigned short target) : target_(target) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    // Bound to port 0, so getsockname must read back the port the system chose.
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 64) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return;
    }
    listener_ = fd;
    port_ = ntohs(address.sin_port);
    // Started last, because the thread uses listener_ as soon as it runs.
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

LoopbackProxy::~LoopbackProxy() {
    // The order matters: the flag and the shutdowns make the threads leave their loops, the
    // acceptor is joined before the workers because it alone adds to them, and descriptors are
    // closed only when no thread can still use them.
    stop_ = true;
    if (listener_ >= 0) ::shutdown(listener_, SHUT_RDWR);
    ShutAll();
    if (acceptor_.joinable()) acceptor_.join();
    for (std::thread& worker : workers_) worker.join();
    for (int fd : open_) ::close(fd);
    if (listener_ >= 0) ::close(listener_);
}

void LoopbackProxy::ShutAll() {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Shuts down without closing: the relay threads may still hold these numbers, and a closed one
    // could be reused for another connection.
    for (int fd : open_) ::shutdown(fd, SHUT_RDWR);
}

void LoopbackProxy::Cut() {
    // Set before the shutdown, so a client that reconnects as soon as its connection falls is held
    // and not relayed.
    cut_ = true;
    ShutAll();
}

void LoopbackProxy::Restore() {
    // A held client was never joined to the target, so its connection is ended too and it must
    // connect again.
    ShutAll();
    cut_ = false;
}

void LoopbackProxy::AcceptLoop() {
    while (!stop_) {
        pollfd wait{listener_, POLLIN, 0};
        // The 50 ms limit lets the loop look at stop_ even when nobody connects.
        if (::poll(&wait, 1, 50) <= 0) continue;
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        // A target that refuses the connection gives -1 as well, so its client is held just as
        // during a cut. Connecting happens outside the lock, so ShutAll need not wait for it.
        const int server = cut_ ? -1 : Connect(target_);
        const std::lock_guard<std::mutex> lock(mutex_);
        open_.push_back(client);
        if (server < 0) {
            // Held: accepted, never answered, until the restore or the end closes it.
            ++held_;
            continue;
        }
        open_.push_back(server);
        workers_.emplace_back([this, client, server] { Relay(client, server); });
    }
}

void LoopbackProxy::Relay(int client, int server) {
    pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    while (!stop_) {
        if (::poll(ends, 2, 50) < 0) break;
        // Hang-ups and errors also lead to a read, which reports the end; ignored, they would make
        // poll return at once on every round. When either side ends, both are shut down.
        if ((ends[0].revents & (POLLIN | POLLHUP | POLLERR)) && !Pass(client, server)) break;
        if ((ends[1].revents & (POLLIN | POLLHUP | POLLERR)) && !Pass(server, client)) break;
    }
    ::shutdown(client, SHUT_RDWR);
    ::shutdown(server, SHUT_RDWR);
}

}  // namespace torva::test
