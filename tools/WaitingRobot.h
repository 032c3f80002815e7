// One robot seat that waits for games other players make: in the lobby it joins the first listed
// game with a free seat, plays it at the table, and once the game is over (or gone) signs in again
// and waits for the next one. It never makes a game, so it only ever sits at someone else's.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "core/Enums.h"

namespace torva {

class OnlineRobot;

class WaitingRobot {
public:
    enum class Stage { SigningIn, Lobby, Joining, AtTable, Ended };

    // `variants`: the lobbies it looks at, in turn (none: every variant).
    WaitingRobot(OnlineRobot& robot, std::vector<GameName> variants);

    // Looks where the robot stands and takes its next step; call it between frames.
    void Step();
    // After an ended game has been recorded: leaves it and goes back to waiting.
    void Release();

    Stage stage() const { return stage_; }
    OnlineRobot& robot() { return robot_; }
    // The game the robot sits at (at the table or ended), else "".
    const std::string& gameId() const { return gameId_; }
    // Wall seconds since the robot sat down at its game.
    double SecondsAtTable() const;

private:
    using Clock = std::chrono::steady_clock;

    void SignInAgainIfRefused();
    void LookAtLobby();
    // The server says the game is gone, or the transport gave up: back to the lobby.
    bool GameLost();
    void GoBack();

    OnlineRobot& robot_;
    std::vector<GameName> variants_;
    size_t watching_ = 0;
    int seenReplies_ = 0;
    Stage stage_ = Stage::SigningIn;
    std::string gameId_;
    Clock::time_point since_ = Clock::now();
};

}  // namespace torva
