// The misbehaving loopback server of the HTTP client's tests.
#include "tests/support/LoopbackServer.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace torva::test {

namespace {

// The loops look at stop_ between polls, so a thread waiting in poll notices the destructor within
// about 20 ms.
constexpr int kPollMs = 20;
// 100 << 20 is 104,857,600 bytes, which StreamEndless reaches after 1600 chunks of 64 KiB.
constexpr std::size_t kEndlessBytes = std::size_t{100} << 20;

// Port and address go in network byte order. Port 0 asks the system to choose a free one.
sockaddr_in Loopback(unsigned short port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A listening socket on an ephemeral loopback port; -1 when none can be made.
int Listen(unsigned short& port) {
    // Close-on-exec keeps a child process from inheriting the listener and holding the port.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    // The order matters: bind with port 0 makes the system choose, and only then can getsockname
    // read the choice. Since listen has also succeeded by then, a client may connect before the
    // accept loop runs; it waits in the backlog.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 64) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

std::size_t ContentLength(const std::string& head) {
    std::string lower = head;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The leading line break ties the match to the start of a header line, so "X-Content-Length:"
    // is not taken for it. The pattern is 17 characters long, hence the offset below; strtoul
    // skips the blank and stops at the line's end. No such header means no body.
    const std::size_t at = lower.find("\r\ncontent-length:");
    if (at == std::string::npos) return 0;
    return static_cast<std::size_t>(std::strtoul(lower.c_str() + at + 17, nullptr, 10));
}

const char* Reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

}  // namespace

LoopbackServer::LoopbackServer(Mode mode, std::vector<Reply> replies)
    : mode_(mode), replies_(std::move(replies)) {
    listener_ = Listen(port_);
    // The thread starts last, once listener_ and port_ are set, because AcceptLoop reads listener_
    // without a lock. Without a listener there is no thread and ok() is false.
    if (listener_ >= 0) acceptor_ = std::thread([this] { AcceptLoop(); });
}

LoopbackServer::~LoopbackServer() {
    // The acceptor is joined first because it alone adds to workers_; after that the vector can be
    // walked without a lock. The listener is closed last, since the acceptor polls it until it
    // ends.
    stop_ = true;
    if (acceptor_.joinable()) acceptor_.join();
    for (std::thread& worker : workers_) worker.join();
    if (listener_ >= 0) ::close(listener_);
}

std::string LoopbackServer::Url() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

void LoopbackServer::SetReplies(std::vector<Reply> replies) {
    const std::lock_guard lock(mutex_);
    replies_ = std::move(replies);
    // The new list starts from its first reply, however many of the old ones were used.
    nextReply_ = 0;
}

std::vector<std::string> LoopbackServer::Requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<std::string> LoopbackServer::Targets() const {
    std::vector<std::string> targets;
    // Requests() hands over a copy, so the mutex is not held while parsing. "GET /a?b=1 HTTP/1.1"
    // yields "/a?b=1"; a request without two spaces is skipped.
    for (const std::string& request : Requests()) {
        const std::size_t start = request.find(' ');
        const std::size_t end = request.find(' ', start + 1);
        if (start != std::string::npos && end != std::string::npos)
            targets.push_back(request.substr(start + 1, end - start - 1));
    }
    return targets;
}

unsigned short LoopbackServer::RefusingPort() {
    unsigned short port = 0;
    // Returns 0 when no socket could be made.
    const int fd = Listen(port);
    if (fd >= 0) ::close(fd);
    return port;
}

void LoopbackServer::AcceptLoop() {
    while (!stop_) {
        pollfd waiting{listener_, POLLIN, 0};
        if (::poll(&waiting, 1, kPollMs) <= 0) continue;
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Counted before the mode is looked at, so dropped connections count too.
        ++connections_;
        if (mode_ == Mode::Drop) {
            ::close(fd);
            continue;
        }
        // Each connection has its own thread, so a stalled one does not hold up the next. The
        // descriptor is captured by value and closed here on whichever path Serve returns.
        workers_.emplace_back([this, fd] {
            Serve(fd);
            ::close(fd);
        });
    }
}

std::string LoopbackServer::ReadRequest(int fd, std::string& pending) const {
    char chunk[16384];
    while (!stop_) {
        // The buffer is searched before waiting: pending may already hold the next request whole,
        // and polling first would wait for bytes that need not come.
        const std::size_t headEnd = pending.find("\r\n\r\n");
        if (headEnd != std::string::npos) {
            // The 4 is the blank line's "\r\n\r\n"; headEnd + 2 keeps the last header's line
            // break. With headEnd at 60 and a Content-Length of 5 the request is 69 bytes, and
            // what follows stays in pending for the next call.
            const std::size_t total = headEnd + 4 + ContentLength(pending.substr(0, headEnd + 2));
            if (pending.size() >= total) {
                std::string request = pending.substr(0, total);
                pending.erase(0, total);
                return request;
            }
        }
        pollfd waiting{fd, POLLIN, 0};
        if (::poll(&waiting, 1, kPollMs) <= 0) continue;
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        // The peer closed or the read failed; a half-read request is given up.
        if (got <= 0) return {};
        pending.append(chunk, static_cast<std::size_t>(got));
    }
    return {};
}

bool LoopbackServer::SendAll(int fd, const std::string& bytes) const {
    std::size_t sent = 0;
    while (sent < bytes.size() && !stop_) {
        pollfd waiting{fd, POLLOUT, 0};
        if (::poll(&waiting, 1, kPollMs) <= 0) continue;
        // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a
        // SIGPIPE that would end the test process. A short send is normal, so the loop goes on
        // from sent.
        const ssize_t done = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        sent += static_cast<std::size_t>(done);
    }
    return sent == bytes.size();
}

LoopbackServer::Reply LoopbackServer::NextReply() {
    const std::lock_guard lock(mutex_);
    if (replies_.empty()) return {};
    // Two replies are given as first, second, second and so on. The index belongs to the server,
    // so connections share one sequence. With no replies the default Reply goes out: 200 with an
    // empty body.
    const Reply reply = replies_[std::min(nextReply_, replies_.size() - 1)];
    ++nextReply_;
    return reply;
}

void LoopbackServer::StreamEndless(int fd) {
    // No Content-Length is sent, so the client learns the body's end only from the close.
    if (!SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n"))
        return;
    const std::string chunk(64 * 1024, 'x');
    while (bodySent_ < kEndlessBytes && SendAll(fd, chunk)) bodySent_ += chunk.size();
}

void LoopbackServer::Serve(int fd) {
    std::string pending;
    for (;;) {
        const std::string request = ReadRequest(fd, pending);
        if (request.empty()) return;
        {
            // Recorded before answering, so a client that has its reply finds its request in
            // Requests(). The block ends the lock here; NextReply takes the same mutex and would
            // otherwise deadlock.
            const std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        switch (mode_) {
            case Mode::Stall:
                while (!stop_) ::poll(nullptr, 0, kPollMs);
                return;
            case Mode::Garbage:
                SendAll(fd, "these bytes are not an HTTP reply\r\n\r\n");
                return;
            case Mode::Endless:
                StreamEndless(fd);
                return;
            // AcceptLoop closes such connections itself; the case completes the switch.
            case Mode::Drop:
                return;
            case Mode::Reply: {
                const Reply reply = NextReply();
                // The exact Content-Length lets the client find the end of the body while the
                // connection stays open.
                const std::string head =
                    "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) +
                    "\r\nContent-Type: " + reply.contentType +
                    "\r\nContent-Length: " + std::to_string(reply.body.size()) + "\r\n\r\n";
                if (!SendAll(fd, head + reply.body)) return;
                break;  // keep-alive: the next request on this connection
            }
        }
    }
}

}  // namespace torva::test
