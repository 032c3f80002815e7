// The robot client: N robot seats on one game server, signed in as guests, playing online games
// together (one makes each game, the others join it from the lobby) or joining the first open game
// someone else made. The worlds' virtual clocks move on while the network is pumped; a world whose
// request is on its way waits for the reply, bounded by real time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tools/OnlineGameRecord.h"
#include "tools/OnlineRobot.h"

namespace torva {

struct OnlineRunOptions {
    std::filesystem::path settings;
    int seats = 3;
    int games = 1;
    OnlineGameChoice choice;
    // Join the first open game of the variant instead of making one.
    bool join = false;
    // Robots that wait for games (RunWaitingRobots) look at the lobbies of every variant, else
    // at the choice's.
    bool anyVariant = false;
    std::uint64_t seed = 1;
    // Seconds of the worlds' time per second of real time in RunRealTime (1 for people; the
    // tests play faster).
    float pace = 1;
    // The most wall time one game (or the sign-in, or a join) may take.
    double wallSeconds = 600;
    // Called once a frame in which some world moved on, with the seconds of the worlds' time the
    // frame stands for: a test lets its server's clock follow the worlds' time with it.
    std::function<void(float)> onFrame;
};

class OnlineRobots {
public:
    static constexpr float kFrame = 0.1f;
    static constexpr int kWaitMs = 2;
    // The pause between real-time frames: a waiting robot costs next to nothing.
    static constexpr int kRealFrameMs = 10;

    explicit OnlineRobots(OnlineRunOptions options);
    ~OnlineRobots();

    // False when the settings file gives no usable online settings.
    bool ok() const;

    // Plays every game, printing each as it ends; the records, one per game played.
    std::vector<OnlineGameRecord> Run(std::ostream& out);

    // The steps of one game, for the tests and for Run.
    bool SignInAll();
    // Every robot at the table of one game; the game's variant is the options'.
    bool Open();
    // Until the game has ended on every robot's seat and nothing is on its way.
    bool PlayToEnd();
    // Every robot leaves its game and signs in again (as the account it was, or a guest).
    bool CloseAll();
    // Until every robot is signed in and polls the lobby.
    bool AwaitLobby();
    // The game the next Open makes or joins.
    void SetChoice(const OnlineGameChoice& choice) { options_.choice = choice; }

    // Moves every world on, frame by frame, while pumping the network, until `done` holds or
    // `wallSeconds` of real time have passed (none: the options' bound); false then.
    bool RunUntil(const std::function<bool()>& done, double wallSeconds = 0);
    // Moves every world on at the pace of real time, as the game's own frame loop does, until
    // `done` holds; no bound (the robots that wait for people run until stopped).
    void RunRealTime(const std::function<bool()>& done);

    std::vector<OnlineRobot*> robots() const;
    OnlineRobot& robot(size_t index) { return *robots_.at(index); }
    const OnlineRunOptions& options() const { return options_; }
    // Marks a robot as one that left the game: it is not waited for, nor compared.
    void MarkLeft(size_t index) { left_.at(index) = true; }
    const std::vector<bool>& left() const { return left_; }
    // Why the last step failed, with the log of the robot that was waited for.
    const std::string& problem() const { return problem_; }

private:
    bool Failed(const std::string& what);
    // The first robot that is not at the table of the game, or none.
    OnlineRobot* NotAtTable();

    OnlineRunOptions options_;
    std::vector<std::unique_ptr<OnlineRobot>> robots_;
    std::vector<bool> left_;
    std::string gameId_;
    std::string problem_;
};

// The whole run behind torva-sim --online: 0 when every game ended on every seat with the same
// result, 1 otherwise.
int RunOnlineRobots(const OnlineRunOptions& options, std::ostream& out, std::ostream& err);

}  // namespace torva
