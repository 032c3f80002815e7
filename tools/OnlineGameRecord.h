// What the robot client played in one online game: the variant, every seat's player and result as
// each robot's world ended the game, the steps and the wall time, and whether the seats agree.
#pragma once

#include <string>
#include <vector>

#include "core/Enums.h"

namespace torva {

class OnlineRobot;

struct OnlineSeatResult {
    std::string name;
    ScoreResultat resultat = ScoreResultat{-1};
    int score = 0;

    bool operator==(const OnlineSeatResult&) const = default;
};

struct OnlineGameRecord {
    int game = 0;  // counted from 1
    GameName variant = GameName::Torva;
    // The seats as the first robot still at the table ended the game.
    std::vector<OnlineSeatResult> seats;
    int steps = 0;
    double seconds = 0;
    // Empty when the game ended on every seat still in it with the same result.
    std::string problem;

    bool Ok() const { return problem.empty(); }

    // The record of the game the robots have just played; `left` marks the robots that left it
    // (their worlds stopped following the game).
    static OnlineGameRecord Of(int game, const std::vector<OnlineRobot*>& robots,
                               const std::vector<bool>& left, double seconds);
    // A game that could not be played to its end.
    static OnlineGameRecord Failed(int game, GameName variant, std::string problem);
};

// The seat's results of a robot's world, seat 0 first.
std::vector<OnlineSeatResult> SeatResultsOf(OnlineRobot& robot);

// "game 1: torva, 3 seats, 212 steps, 3.4 s" and a line per seat.
std::string FormatGameRecord(const OnlineGameRecord& record);

// The name of a result: "win", "lose", "draw", "endgame", "in game", "left".
std::string ResultWord(ScoreResultat resultat);

}  // namespace torva
