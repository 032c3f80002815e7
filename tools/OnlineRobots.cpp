// The robot client's runs: sign-in, make and join, play to the end, close; game after game.
#include "tools/OnlineRobots.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/GameWorld.h"
#include "core/GameState.h"
#include "online/NetController.h"

namespace torva {

namespace {

using SteadyClock = std::chrono::steady_clock;

// The robots' worlds get seeds of their own from the run's seed.
std::uint64_t RobotSeed(std::uint64_t seed, int robot) {
    // Run seed 1 gives the robots 1001, 1002, 1003, and run seed 2 starts at 2001, so the runs
    // share no seed while there are at most 1000 robots.
    return seed * 1000 + static_cast<std::uint64_t>(robot) + 1;
}

}  // namespace

// The argument has been moved from, so the body reads the member instead. Names count from 1 while
// seeds use the index from 0: the first robot is "Robot1" with index 0.
OnlineRobots::OnlineRobots(OnlineRunOptions options) : options_(std::move(options)) {
    for (int i = 0; i < options_.seats; ++i) {
        robots_.push_back(std::make_unique<OnlineRobot>(
            options_.settings, "Robot" + std::to_string(i + 1), RobotSeed(options_.seed, i)));
    }
    left_.assign(robots_.size(), false);
}

OnlineRobots::~OnlineRobots() = default;

bool OnlineRobots::ok() const {
    for (const auto& robot : robots_) {
        if (!robot->ok()) return false;
    }
    // A run with no seats is not usable either; Open relies on there being a first robot.
    return !robots_.empty();
}

std::vector<OnlineRobot*> OnlineRobots::robots() const {
    std::vector<OnlineRobot*> all;
    for (const auto& robot : robots_) all.push_back(robot.get());
    return all;
}

bool OnlineRobots::RunUntil(const std::function<bool()>& done, double wallSeconds) {
    // Zero or a negative bound falls back on the options' limit.
    const double bound = wallSeconds > 0 ? wallSeconds : options_.wallSeconds;
    const auto until =
        SteadyClock::now() + std::chrono::milliseconds(static_cast<long long>(bound * 1000));
    // The condition is tested before the clock, so one that already holds succeeds without moving
    // any world. The time is looked at once per round, so a slow round can overrun the bound a
    // little.
    while (!done()) {
        if (SteadyClock::now() > until) return false;
        // A world whose request is on its way waits for the reply: its clock stands while the
        // server works, so the pace of the game follows the server, not the machine's speed.
        bool framed = false;
        for (const auto& robot : robots_) {
            if (robot->NetworkBusy()) {
                robot->Advance(kWaitMs);
            } else {
                robot->Frame(kFrame);
                framed = true;
            }
        }
        // While every world waits for a reply, no time passes for them.
        if (framed && options_.onFrame) options_.onFrame(kFrame);
    }
    return true;
}

void OnlineRobots::RunRealTime(const std::function<bool()>& done) {
    auto last = SteadyClock::now();
    while (!done()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kRealFrameMs));
        const auto now = SteadyClock::now();
        // A stalled machine does not make the robots skip their waits at once.
        const float seconds =
            std::min(kFrame, options_.pace * std::chrono::duration<float>(now - last).count());
        // Moves up to now even when the step was capped, so the surplus is dropped and not made up
        // later. At pace 1 a stall of 0.5 s moves the worlds 0.1 s, and the other 0.4 s are lost.
        last = now;
        // Unlike RunUntil, this gives a frame to every world, also to one with a request on its
        // way.
        for (const auto& robot : robots_) robot->Frame(seconds);
        if (options_.onFrame) options_.onFrame(seconds);
    }
}

// Returns false so that a step can store its reason and fail in one statement. A later success
// does not clear the text.
bool OnlineRobots::Failed(const std::string& what) {
    problem_ = what;
    return false;
}

bool OnlineRobots::SignInAll() {
    for (const auto& robot : robots_) {
        if (!robot->SignedIn()) robot->SignIn();
    }
    return AwaitLobby();
}

// All robots must be signed in and polling the lobby in the same round; one that drops out again
// makes the others wait.
bool OnlineRobots::AwaitLobby() {
    const bool in = RunUntil([this] {
        for (const auto& robot : robots_) {
            if (!robot->SignedIn() || !robot->net().repeatTikList()) return false;
        }
        return true;
    });
    return in || Failed("the sign-in did not end in the lobby");
}

OnlineRobot* OnlineRobots::NotAtTable() {
    for (const auto& robot : robots_) {
        if (!robot->AtTable()) return robot.get();
    }
    return nullptr;
}

bool OnlineRobots::Open() {
    // Starts clean for each game: nobody has left, and the empty id lets JoinListed take any open
    // game of the variant.
    left_.assign(robots_.size(), false);
    gameId_.clear();
    const GameName variant = options_.choice.variant;
    size_t first = 0;
    if (!options_.join) {
        OnlineRobot& maker = *robots_.front();
        OnlineGameChoice choice = options_.choice;
        // The run's seat count overrides the choice's, so the table has exactly one seat for each
        // robot.
        choice.seats = options_.seats;
        maker.Make(choice);
        if (!RunUntil([&maker] { return maker.AtTable(); })) {
            return Failed(maker.name() + " could not make the game");
        }
        // The id is read only once the maker is at the table. From here on the others look for
        // this game alone and pass over any other in the lobby.
        gameId_ = maker.net().game_id();
        first = 1;
    }
    // The condition does the work itself: in every round each robot without a table tries to join.
    // The loop does not stop at the first such robot, so several can ask in the same round.
    const bool seated = RunUntil([&] {
        bool all = true;
        for (size_t i = first; i < robots_.size(); ++i) {
            OnlineRobot& robot = *robots_[i];
            if (robot.AtTable()) continue;
            all = false;
            robot.JoinListed(variant, gameId_);
        }
        return all;
    });
    if (!seated) {
        OnlineRobot* waiting = NotAtTable();
        return Failed((waiting != nullptr ? waiting->name() : std::string("a robot")) +
                      " found no game to join");
    }
    return true;
}

bool OnlineRobots::PlayToEnd() {
    const bool ended = RunUntil([this] {
        for (size_t i = 0; i < robots_.size(); ++i) {
            OnlineRobot& robot = *robots_[i];
            // A robot that left need not reach the end of the game, but its requests must still
            // have finished.
            if (robot.NetworkBusy()) return false;
            if (!left_[i] && !robot.Ended()) return false;
        }
        return true;
    });
    if (ended) return true;
    // Names the first robot that held up the game, with its step and the last 12 lines of its log.
    // If every remaining robot has ended, only a pending request can be the cause, which the last
    // return reports.
    for (size_t i = 0; i < robots_.size(); ++i) {
        if (!left_[i] && !robots_[i]->Ended()) {
            return Failed("the game did not end for " + robots_[i]->name() + " (step " +
                          std::to_string(robots_[i]->Steps()) + "); its log ends:\n" +
                          robots_[i]->LogTail(12));
        }
    }
    return Failed("requests were still on their way at the end");
}

bool OnlineRobots::CloseAll() {
    for (size_t i = 0; i < robots_.size(); ++i) {
        // A robot that left has closed its game already.
        if (!left_[i]) robots_[i]->Close();
    }
    return AwaitLobby();
}

// Plays the games in order and stops at the first step that fails, since the next game needs every
// robot back in the lobby. A failed sign-in is recorded as game 1.
std::vector<OnlineGameRecord> OnlineRobots::Run(std::ostream& out) {
    std::vector<OnlineGameRecord> records;
    const GameName variant = options_.choice.variant;
    if (!SignInAll()) {
        records.push_back(OnlineGameRecord::Failed(1, variant, problem_));
        return records;
    }
    for (int game = 1; game <= options_.games; ++game) {
        // Closing comes before the second and later games, so the last game is left to the quit at
        // the end.
        if (game > 1 && !CloseAll()) {
            records.push_back(OnlineGameRecord::Failed(game, variant, problem_));
            break;
        }
        // The time covers making, joining and playing, but not the sign-in or the closing of the
        // previous game.
        const auto start = SteadyClock::now();
        // PlayToEnd runs only if Open succeeded, so the stored problem belongs to the step that
        // failed.
        if (!Open() || !PlayToEnd()) {
            records.push_back(OnlineGameRecord::Failed(game, variant, problem_));
            out << FormatGameRecord(records.back()) << std::flush;
            break;
        }
        const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
        records.push_back(OnlineGameRecord::Of(game, robots(), left_, seconds));
        out << FormatGameRecord(records.back()) << std::flush;
    }
    // As the application quits: the sign-out, which also leaves a game still running.
    for (const auto& robot : robots_) robot->world().Quit();
    return records;
}

int RunOnlineRobots(const OnlineRunOptions& options, std::ostream& out, std::ostream& err) {
    OnlineRobots robots(options);
    if (!robots.ok()) {
        err << "torva-sim: no usable online settings in '" << options.settings.string() << "'\n";
        return 1;
    }
    out << "torva-sim: " << options.seats << " robot seats on "
        << robots.robot(0).world().online()->host << (options.join ? ", joining" : "") << "\n";
    const std::vector<OnlineGameRecord> records = robots.Run(out);
    int failed = 0;
    std::string problem = robots.problem();
    for (const OnlineGameRecord& record : records) {
        if (record.Ok()) continue;
        // The first failed record's text replaces the stored one, because seats that disagree are
        // noted in the record alone and not in problem().
        if (failed++ == 0) problem = record.problem;
    }
    // Games never reached after a break count as failures too. If the third of 5 games breaks off,
    // there are 3 records with 1 failed and 2 missing, and the line reads "games 2 of 5".
    const int missing = options.games - static_cast<int>(records.size());
    out << "games " << records.size() - static_cast<size_t>(failed) << " of " << options.games
        << " played to the end on every seat\n";
    if (failed > 0 || missing > 0) {
        err << "torva-sim: FAILED: " << problem << "\n";
        return 1;
    }
    return 0;
}

}  // namespace torva
