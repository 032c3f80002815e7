// A small plain-TCP server on 127.0.0.1 (an ephemeral port) for the HTTP client's tests: it
// answers with given replies or misbehaves as a broken server does — drops the connection,
// stalls, sends garbage or a body without end. It runs on threads of its own; every wait gives up
// when the server goes, so a broken client fails its test instead of hanging it.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace torva::test {

class LoopbackServer {
public:
    enum class Mode {
        Reply,    // answers every request with the next reply (the last one repeats)
        Drop,     // closes each connection as soon as it is accepted
        Stall,    // reads the request and never answers
        Garbage,  // answers with bytes that are not HTTP
        Endless,  // a 200 reply whose body goes on for 100 MB, ended by the close
    };
    struct Reply {
        int status = 200;
        std::string body;
        std::string contentType = "text/plain";
    };

    explicit LoopbackServer(Mode mode, std::vector<Reply> replies = {});
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    bool ok() const { return listener_ >= 0; }
    unsigned short port() const { return port_; }
    // "http://127.0.0.1:PORT"
    std::string Url() const;
    // Replies from now on (Reply mode).
    void SetReplies(std::vector<Reply> replies);

    // Connections accepted so far.
    int Connections() const { return connections_; }
    // The requests read so far, each its head and body as sent.
    std::vector<std::string> Requests() const;
    // The targets ("/path?query") of the requests read so far.
    std::vector<std::string> Targets() const;
    // The bytes of body sent in Endless mode.
    std::size_t BodyBytesSent() const { return bodySent_; }

    // A port on 127.0.0.1 that nothing listens on (it was bound and let go).
    static unsigned short RefusingPort();

private:
    void AcceptLoop();
    void Serve(int fd);
    // One request read whole; empty when the connection ended or the server stops.
    std::string ReadRequest(int fd, std::string& pending) const;
    bool SendAll(int fd, const std::string& bytes) const;
    Reply NextReply();
    void StreamEndless(int fd);

    const Mode mode_;
    int listener_ = -1;
    unsigned short port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::atomic<std::size_t> bodySent_{0};
    mutable std::mutex mutex_;
    std::vector<Reply> replies_;
    std::size_t nextReply_ = 0;
    std::vector<std::string> requests_;
    std::vector<std::thread> workers_;
    std::thread acceptor_;
};

}  // namespace torva::test
