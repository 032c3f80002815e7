// A TCP relay on 127.0.0.1 (an ephemeral port) in front of a server on another loopback port, that
// a test can cut: the network between a client and its server lost and found again. Bytes pass
// through untouched (TLS included). Cut closes every connection and holds new ones open without an
// answer, as a network that has gone; Restore closes the held ones and relays again.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace torva::test {

class LoopbackProxy {
public:
    explicit LoopbackProxy(unsigned short target);
    ~LoopbackProxy();
    LoopbackProxy(const LoopbackProxy&) = delete;
    LoopbackProxy& operator=(const LoopbackProxy&) = delete;

    bool ok() const { return listener_ >= 0; }
    unsigned short port() const { return port_; }

    void Cut();
    void Restore();
    // Connections accepted while cut.
    int Held() const { return held_; }

private:
    void AcceptLoop();
    void Relay(int client, int server);
    // Ends every relayed and held connection.
    void ShutAll();

    const unsigned short target_;
    int listener_ = -1;
    unsigned short port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> cut_{false};
    std::atomic<int> held_{0};
    std::mutex mutex_;
    std::vector<int> open_;  // every socket of the relayed and held connections
    std::vector<std::thread> workers_;
    std::thread acceptor_;
};

}  // namespace torva::test
