// One game of the robot-player load while it runs: its three players' connections, and its moves:
// every few seconds the seat whose turn the recorded game says it is sends the next recorded step
// at the game's current index. After a refused or lost step the game waits for a poll to tell its
// index, then goes on from there.
#pragma once

#include <array>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>

#include "bench/server/LoadGame.h"
#include "bench/server/LoadScript.h"
#include "bench/server/PlayerLink.h"

namespace torva::bench {

class TableRun {
public:
    using Clock = PlayerLink::Clock;

    TableRun(boost::asio::io_context& io, boost::asio::ssl::context& tls,
             const std::vector<boost::asio::ip::tcp::endpoint>& servers, const LoadGame& game,
             const LoadScript& script, const std::string& stepPrefix, LoadStats& stats,
             Clock::duration stepEvery, std::uint64_t seed);

    // Both run on the game's own thread. Deactivate lets a step in flight land first, so the
    // game's index stays known for the next Activate.
    void Activate();
    void Deactivate();

private:
    void ArmStep(Clock::duration after);
    void Step();
    void Stepped(PlayerLink::StepOutcome outcome, int next);
    void Polled(int index);
    void StopLinks();

    const LoadGame& game_;
    const LoadScript& script_;
    const std::string& stepPrefix_;
    LoadStats& stats_;
    Clock::duration stepEvery_;
    std::mt19937_64 random_;
    boost::asio::steady_timer stepTimer_;
    std::vector<std::unique_ptr<PlayerLink>> links_;
    int index_ = 1;  // the step index the game is at
    bool active_ = false;
    bool stepping_ = false;  // a step is in flight
    bool lost_ = false;      // waiting for a poll to tell the index
    bool finished_ = false;
};

}  // namespace torva::bench
