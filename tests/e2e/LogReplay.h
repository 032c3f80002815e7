// A game's log replayed through the rules engine: every kept step must follow from the one before
// as the stage machine's automatic step (a combination laid at a turn's start ends its holder's
// move with it; with fewer than two seats still in, the game ends), as a legal move of the player
// whose turn it was (the move judge's verdict), as the robot's move for a departed seat, or as a
// seat leaving.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/GameState.h"

namespace torva::test {

class TestWorld;

enum class LogStepKind { Start, Stage, Deal, Move, Leave, Unexplained };

struct LogStepCheck {
    long long step = 0;
    LogStepKind kind = LogStepKind::Unexplained;
    int mover = -1;       // the seat whose move it was (Move), else -1
    bool robot = false;   // a departed seat's move, the robot's as the rules make it
    std::string problem;  // empty when the step follows
};

class LogReplay {
public:
    LogReplay();
    ~LogReplay();

    // One check per kept step, the first included.
    std::vector<LogStepCheck> Check(const std::vector<GameState>& steps);

    // Where two states differ on what a step may decide: the cards of every place (the deck in
    // order, the other places as sets), the lines' flags, the turn, the settings and every
    // player's score, subscore and result; "" when they agree.
    static std::string Difference(const GameState& expected, const GameState& actual);

private:
    LogStepCheck Follow(const GameState& prev, const GameState& next);
    bool StageGives(const GameState& prev, const GameState& next, std::string& why);
    // Fewer than two seats still in: the game ends, the departed counted out.
    bool EndGives(const GameState& prev, const GameState& next, std::string& why);
    bool DealGives(const GameState& prev, const GameState& next, std::string& why);
    bool MoveGives(const GameState& prev, const GameState& next, int mover, std::string& why,
                   bool& robot);

    // Worlds of other seeds, for the stages whose ties the rules break by chance.
    std::vector<std::unique_ptr<TestWorld>> worlds_;
};

const char* KindName(LogStepKind kind);

}  // namespace torva::test
