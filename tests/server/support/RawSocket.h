// A plain TCP connection to a loopback port for tests that must send what no HTTP client would:
// half a header, garbage, pipelined requests. Every read gives up after a safety limit so a broken
// server fails the test instead of hanging it.
#pragma once

#include <string>
#include <string_view>

namespace torva::test {

class RawSocket {
public:
    explicit RawSocket(unsigned short port, double safetySeconds = 20);
    ~RawSocket();
    RawSocket(const RawSocket&) = delete;
    RawSocket& operator=(const RawSocket&) = delete;

    bool connected() const { return fd_ >= 0; }
    bool Send(std::string_view bytes);
    // Reads until the server closes. `closed` is false when the safety limit ran out first.
    std::string ReadToClose(bool& closed);
    // Reads one reply whose length the Content-Length header gives; empty if none arrives whole.
    std::string ReadReply();
    // Whether the server has closed (or reset) the connection, waiting up to `seconds` for it;
    // bytes it sent meanwhile are kept for the reads.
    bool ClosedByServer(double seconds);

private:
    long ReadSome(std::string& into);

    int fd_ = -1;
    std::string pending_;
};

}  // namespace torva::test
