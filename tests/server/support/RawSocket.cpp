// The raw loopback test connection.
#include "tests/server/support/RawSocket.h"

#include <cerrno>
#include <cstdlib>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace torva::test {

// Holds one plain TCP connection to a port on this machine, so a test can send bytes of its choice
// and watch how the server answers or hangs up. A failed socket or connect leaves fd_ at -1, and
// the calls then return without waiting. pending_ links the reading calls: bytes received past one
// reply, or while checking for a close, wait there for the next read. A receive gives up after the
// safety limit, so a silent server does not block it for good.
RawSocket::RawSocket(unsigned short port, double safetySeconds) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return;
    timeval limit{};
    limit.tv_sec = static_cast<time_t>(safetySeconds);
    // The fraction goes into microseconds: 2.5 becomes 2 seconds and 500000 microseconds.
    limit.tv_usec =
        static_cast<suseconds_t>((safetySeconds - static_cast<double>(limit.tv_sec)) * 1e6);
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

RawSocket::~RawSocket() {
    if (fd_ >= 0) ::close(fd_);
}

bool RawSocket::Send(std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL makes a send to a closed peer return an error; SIGPIPE would by default end
        // the test process.
        const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

// Bytes read, 0 at the server's close (or a reset), -1 when the safety limit ran out.
long RawSocket::ReadSome(std::string& into) {
    char chunk[16384];
    for (;;) {
        const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? -1 : 0;
        into.append(chunk, static_cast<std::size_t>(got));
        return static_cast<long>(got);
    }
}

std::string RawSocket::ReadToClose(bool& closed) {
    std::string all = std::move(pending_);
    pending_.clear();
    closed = false;
    if (fd_ < 0) return all;
    for (;;) {
        const long got = ReadSome(all);
        // Stays false when the safety limit ended the reading, which tells a silent server from
        // one that closed.
        if (got == 0) closed = true;
        if (got <= 0) return all;
    }
}

std::string RawSocket::ReadReply() {
    for (;;) {
        const std::size_t end = pending_.find("\r\n\r\n");
        if (end != std::string::npos) {
            const std::size_t mark = pending_.find("Content-Length: ");
            // A match past the header end lies in the body and is ignored; 16 is the length of the
            // searched text.
            const std::size_t length = mark != std::string::npos && mark < end
                                           ? std::strtoul(pending_.c_str() + mark + 16, nullptr, 10)
                                           : 0;
            // With the blank line found at 100 and a length of 20 the reply is 124 bytes; what
            // follows stays for the next call.
            if (pending_.size() >= end + 4 + length) {
                std::string reply = pending_.substr(0, end + 4 + length);
                pending_.erase(0, end + 4 + length);
                return reply;
            }
        }
        if (fd_ < 0 || ReadSome(pending_) <= 0) return {};
    }
}

bool RawSocket::ClosedByServer(double seconds) {
    if (fd_ < 0) return true;
    pollfd watched{fd_, POLLIN | POLLRDHUP, 0};
    if (::poll(&watched, 1, static_cast<int>(seconds * 1000)) <= 0) return false;
    if ((watched.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0) return true;
    // Readable with no hangup reported: either data, which is kept for later reads, or the end of
    // the stream.
    return ReadSome(pending_) == 0;
}

}  // namespace torva::test
