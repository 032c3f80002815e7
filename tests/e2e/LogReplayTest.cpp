// The replay the refereed games are checked with, on logs made here by the rules themselves: a
// whole robot game of each variant is explained step by step, and a forged step is not.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/CoreController.h"
#include "core/NewGame.h"
#include "core/StageRules.h"
#include "tests/e2e/LogReplay.h"
#include "tests/support/TestWorld.h"

namespace torva::test {
namespace {

// Every step of a robot game of three seats as a server would keep it, numbered from 1.
std::vector<GameState> RobotGameLog(GameName variant) {
    TestWorld world(7);
    CoreController& core = world.core();
    GameSetup setup;
    setup.variant = variant;
    for (int seat = 0; seat < 3; ++seat) setup.seats.push_back({PlayerType::CPU, "P"});
    std::vector<GameState> steps;
    // A refused start gives back an empty log, which each test's first assertion on the log turns
    // into a failure.
    if (!NewGame(core).Start(setup)) return steps;
    StageRules rules(core);
    // A reference: the rules change this one state in place, and each push_back copies it as it
    // stands at that moment.
    GameState& state = core.gameState;
    state.gameTurn.gameturnindex = 1;
    steps.push_back(state);
    // The cap stops a game that never finishes; its log then ends with finishgame still 0, which
    // the first test asserts against.
    while (state.gameTurn.gameFinishStatus.finishgame == 0 && steps.size() < 20000) {
        if (StageRules::IsAutomatic(state.gameTurn.gameturnevent)) {
            // When the stage reports a combo, the holder's move is ended before the state is kept,
            // so both changes make one step of the log, not two.
            if (rules.RunStage().combo) rules.EndMove();
        } else if (!rules.RobotMove()) {
            break;
        }
        // Raised after the change and before the copy, so the step kept after number 1 carries
        // number 2.
        ++state.gameTurn.gameturnindex;
        steps.push_back(state);
    }
    return steps;
}

int Problems(const std::vector<LogStepCheck>& checks) {
    int count = 0;
    for (const LogStepCheck& check : checks) count += check.problem.empty() ? 0 : 1;
    return count;
}

TEST(LogReplay, ExplainsEveryStepOfAWholeRobotGameOfEachVariant) {
    for (const GameName variant : {GameName::Torva, GameName::Krevel}) {
        const std::vector<GameState> steps = RobotGameLog(variant);
        ASSERT_GT(steps.size(), 20u);
        // Relies on the size assertion above: back() on an empty log would be undefined.
        ASSERT_GT(steps.back().gameTurn.gameFinishStatus.finishgame, 0);
        const std::vector<LogStepCheck> checks = LogReplay().Check(steps);
        ASSERT_EQ(checks.size(), steps.size());
        EXPECT_EQ(Problems(checks), 0);
        for (const LogStepCheck& check : checks) {
            EXPECT_TRUE(check.problem.empty()) << "step " << check.step << ": " << check.problem;
        }
        // A step can be explained yet filed under the wrong kind, so the kinds are counted too.
        int deals = 0;
        int moves = 0;
        for (const LogStepCheck& check : checks) {
            deals += check.kind == LogStepKind::Deal ? 1 : 0;
            moves += check.kind == LogStepKind::Move ? 1 : 0;
        }
        EXPECT_GE(deals, 2);
        EXPECT_GE(moves, 10);
    }
}

struct ForgedStep {
    const char* name;
    std::function<void(std::vector<GameState>&, size_t)> forge;  // at the index of a move's step
};

TEST(LogReplay, FlagsAForgedStep) {
    const std::vector<ForgedStep> forgeries = {
        {"a card swapped between two hands",
         [](std::vector<GameState>& steps, size_t i) {
             // Both hands keep their sizes and no card is lost or doubled, so counting cards would
             // not reveal this one.
             auto& hands = steps[i].cardsonfield.cardshandlist;
             std::swap(hands[0].cardslist.front(), hands[1].cardslist.front());
         }},
        {"a card of the deck taken into a hand",
         [](std::vector<GameState>& steps, size_t i) {
             CardsOnField& field = steps[i].cardsonfield;
             field.cardshandlist[0].cardslist.push_back(field.deck.cardslist.back());
             field.deck.cardslist.pop_back();
         }},
        {"a changed score",
         [](std::vector<GameState>& steps, size_t i) {
             steps[i].players.playerslist[1].datagamescore.score += 5;
         }},
        {"a changed subscore",
         [](std::vector<GameState>& steps, size_t i) {
             steps[i].players.playerslist[0].datagamescore.subscore += 3;
         }},
        {"the game ended early",
         [](std::vector<GameState>& steps, size_t i) {
             steps[i].gameTurn.gameFinishStatus.finishgame = 1;
         }},
        {"a step left out", [](std::vector<GameState>& steps,
                               size_t i) { steps.erase(steps.begin() + static_cast<long>(i)); }},
    };
    const std::vector<GameState> steps = RobotGameLog(GameName::Torva);
    // The first move of the game whose hands and deck are full enough for every forgery.
    size_t move = 0;
    // Starts at 1 because each step is read with the one before it; that leaves 0 free to mean
    // that no step was found.
    for (size_t i = 1; i < steps.size() && move == 0; ++i) {
        const GameState& before = steps[i - 1];
        const CardsOnField& field = steps[i].cardsonfield;
        // The event is read from the state before, since that decides who acts next; the cards are
        // read from the step itself, the one the forgeries alter, where front() and back() need
        // cards to be there.
        if (!StageRules::IsAutomatic(before.gameTurn.gameturnevent) &&
            !field.deck.cardslist.empty() && !field.cardshandlist[0].cardslist.empty() &&
            !field.cardshandlist[1].cardslist.empty()) {
            move = i;
        }
    }
    ASSERT_GT(move, 0u);
    for (const ForgedStep& forged : forgeries) {
        // A fresh copy for each forgery, so that one cannot hide or cause the problem found for
        // another.
        std::vector<GameState> log = steps;
        forged.forge(log, move);
        // At least one problem, not exactly one: a changed state can disagree both with the step
        // before it and with the step after.
        EXPECT_GT(Problems(LogReplay().Check(log)), 0) << forged.name;
    }
}

}  // namespace
}  // namespace torva::test
