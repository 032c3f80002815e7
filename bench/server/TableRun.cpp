// A running game of the load (see the header).
#include "bench/server/TableRun.h"

namespace torva::bench {

// The game, script, prefix and stats are kept as references and must outlive this object. The
// links' callbacks hold its address, so it must stay where it is.
TableRun::TableRun(boost::asio::io_context& io, boost::asio::ssl::context& tls,
                   const std::vector<boost::asio::ip::tcp::endpoint>& servers, const LoadGame& game,
                   const LoadScript& script, const std::string& stepPrefix, LoadStats& stats,
                   Clock::duration stepEvery, std::uint64_t seed)
    : game_(game),
      script_(script),
      stepPrefix_(stepPrefix),
      stats_(stats),
      stepEvery_(stepEvery),
      random_(seed),
      stepTimer_(io) {
    for (const LoadSeat& seat : game.seats) {
        // Server numbers wrap around: seat server 5 with three endpoints uses endpoint 2. The list
        // must not be empty.
        const auto& server = servers[static_cast<std::size_t>(seat.server) % servers.size()];
        links_.push_back(std::make_unique<PlayerLink>(io, tls, server, seat, game.id, stats,
                                                      [this](int index) { Polled(index); }));
    }
}

void TableRun::Activate() {
    if (active_) return;
    active_ = true;
    if (stepping_) return;  // still landing from the last Deactivate: the links run on
    // Random offsets spread the links' starts over one second and the first step over one step
    // interval, so games activated together do not send in bursts.
    std::uniform_int_distribution<Clock::rep> second(
        0, std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)).count());
    for (auto& link : links_) link->Start(Clock::duration(second(random_)));
    ArmStep(
        Clock::duration(std::uniform_int_distribution<Clock::rep>(0, stepEvery_.count())(random_)));
}

void TableRun::Deactivate() {
    if (!active_) return;
    active_ = false;
    stepTimer_.cancel();
    if (!stepping_) StopLinks();
}

void TableRun::StopLinks() {
    for (auto& link : links_) link->Stop();
}

void TableRun::ArmStep(Clock::duration after) {
    stepTimer_.expires_after(after);
    stepTimer_.async_wait([this](boost::system::error_code error) {
        // A cancelled wait arrives with an error. One already queued when the timer is cancelled
        // can still arrive without, which is why Step checks active_ again.
        if (!error) Step();
    });
}

void TableRun::Step() {
    if (!active_ || stepping_ || lost_ || finished_) return;
    // Indexes count from 1, so index 1 sends steps[0]. Past the script's end the game is counted
    // as finished once, since finished_ stops later calls.
    const std::size_t k = static_cast<std::size_t>(index_ - 1);
    if (index_ < 1 || k >= script_.steps.size()) {
        finished_ = true;
        ++stats_.finishedGames;
        return;
    }
    const auto seat = static_cast<std::size_t>(script_.steps[k].seat);
    stepping_ = true;
    links_[seat]->QueueStep(
        stepPrefix_ + script_.Data(k, index_) + game_.seats[seat].stepSuffix,
        [this](PlayerLink::StepOutcome outcome, int next) { Stepped(outcome, next); });
}

void TableRun::Stepped(PlayerLink::StepOutcome outcome, int next) {
    stepping_ = false;
    // Anything but acceptance with exactly the next index leaves the position in doubt, so no
    // further step is armed until Polled supplies one.
    if (outcome == PlayerLink::StepOutcome::Accepted && next == index_ + 1) {
        index_ = next;
    } else {
        lost_ = true;  // the next poll tells where the game is
    }
    if (!active_) return StopLinks();
    if (!lost_) ArmStep(stepEvery_);
}

void TableRun::Polled(int index) {
    // Poll results matter only after a lost step. While one is in flight its own outcome decides
    // the index.
    if (!lost_ || stepping_) return;
    lost_ = false;
    index_ = index;
    if (active_) ArmStep(stepEvery_);
}

}  // namespace torva::bench
