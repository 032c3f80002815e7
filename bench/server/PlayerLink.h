// One robot player's connection to a server process: a kept-alive TLS connection on which it polls
// its game's table once a second and sends the steps its game hands it, one request at a time as
// a game client does. Poll latency counts from when the poll was due, so a late server cannot hide
// behind a player that waited. Lost connections are counted and made again a second later.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>

#include "bench/server/LoadGame.h"
#include "bench/server/LoadStats.h"

namespace torva::bench {

class PlayerLink {
public:
    using Clock = std::chrono::steady_clock;
    // What became of a step: accepted (with the game's next index), refused, or no answer.
    enum class StepOutcome { Accepted, Refused, Failed };
    using StepDone = std::function<void(StepOutcome, int nextIndex)>;
    // Every state polled: its step index.
    using Polled = std::function<void(int index)>;

    PlayerLink(boost::asio::io_context& io, boost::asio::ssl::context& tls,
               boost::asio::ip::tcp::endpoint server, const LoadSeat& seat,
               const std::string& gameId, LoadStats& stats, Polled polled);
    ~PlayerLink();

    // Connects and begins polling, the first poll `phase` from now; Stop closes the connection
    // and forgets what was due.
    void Start(Clock::duration phase);
    void Stop();
    // Sends this body as the seat's next step, after the request in flight if there is one.
    void QueueStep(std::string body, StepDone done);

private:
    struct Connection;
    enum class Sent { None, Poll, Step };

    void Connect();
    void ArmPoll();
    void Pump();
    void Send(const std::string& target, const std::string& body);
    void Answered(const std::string& body, unsigned status);
    void Lost();

    boost::asio::io_context& io_;
    boost::asio::ssl::context& tls_;
    boost::asio::ip::tcp::endpoint server_;
    const LoadSeat& seat_;
    const std::string& gameId_;
    LoadStats& stats_;
    Polled polled_;
    boost::asio::steady_timer pollTimer_;
    boost::asio::steady_timer retryTimer_;
    std::shared_ptr<Connection> connection_;
    std::uint64_t generation_ = 0;  // raised by Stop: handlers of an older one do nothing
    bool connected_ = false;
    Sent inFlight_ = Sent::None;
    bool pollDue_ = false;
    bool stepDue_ = false;
    Clock::time_point pollAt_;  // when the due (or next) poll is meant to go
    Clock::time_point sentAt_;  // when the request in flight was meant to go
    std::string stepBody_;
    StepDone stepDone_;
};

}  // namespace torva::bench
