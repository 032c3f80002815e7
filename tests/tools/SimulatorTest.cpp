// Tests of the self-play runs: short runs of both variants whose states file reads back with every
// state playable, starts each game at step 1 and repeats by seed.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/StateValidator.h"
#include "engine/Json.h"
#include "engine/TempFolder.h"
#include "tools/Simulator.h"

namespace torva::test {
namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct RunCase {
    GameName variant;
    int players;
};

TEST(Simulator, ShortRunsFinishIntactAndWriteReadableStates) {
    const std::vector<RunCase> cases = {
        {GameName::Torva, 2},  {GameName::Torva, 3},  {GameName::Torva, 4},
        {GameName::Krevel, 2}, {GameName::Krevel, 3}, {GameName::Krevel, 4},
    };
    TempFolder folder("torva-sim-test");
    for (const RunCase& c : cases) {
        SCOPED_TRACE("variant " + std::to_string(ToInt(c.variant)) + ", players " +
                     std::to_string(c.players));
        SimOptions options;
        options.variant = c.variant;
        options.players = c.players;
        options.games = 2;
        options.seed = 11;
        options.statesFile = (folder.path() / "states.jsonl").string();
        std::ostringstream out, err;
        ASSERT_EQ(RunSimulation(options, out, err), 0) << out.str() << err.str();
        EXPECT_NE(out.str().find("games         2 (0 stuck)"), std::string::npos) << out.str();

        std::istringstream lines(ReadFile(options.statesFile));
        std::vector<int> steps;
        int gameStarts = 0;
        for (std::string line; std::getline(lines, line);) {
            const auto state = json::Read<GameState>(line);
            ASSERT_TRUE(state) << "line " << steps.size() + 1;
            const int step = state->gameTurn.gameturnindex;
            if (step == 1) {
                ++gameStarts;
            } else {
                ASSERT_FALSE(steps.empty());
                EXPECT_EQ(step, steps.back() + 1) << "states are in commit order";
            }
            EXPECT_EQ(state->gameSettings.indexgamename, ToInt(c.variant));
            EXPECT_EQ(state->players.Count(), c.players);
            std::string why;
            EXPECT_TRUE(StateValidator::IsPlayable(*state, &why)) << why;
            steps.push_back(step);
        }
        ASSERT_FALSE(steps.empty());
        EXPECT_EQ(steps.front(), 1);
        EXPECT_EQ(gameStarts, 2);
    }
}

TEST(Simulator, TheSameSeedGivesTheSameStatesAndAnotherSeedOthers) {
    TempFolder folder("torva-sim-test");
    auto run = [&](std::uint64_t seed, const char* name) {
        SimOptions options;
        options.variant = GameName::Krevel;
        options.players = 3;
        options.length = 0;
        options.games = 2;
        options.seed = seed;
        options.statesFile = (folder.path() / name).string();
        std::ostringstream out, err;
        EXPECT_EQ(RunSimulation(options, out, err), 0) << err.str();
        return ReadFile(options.statesFile);
    };
    const std::string first = run(5, "a.jsonl");
    EXPECT_FALSE(first.empty());
    EXPECT_TRUE(run(5, "b.jsonl") == first) << "the same seed wrote other states";
    EXPECT_FALSE(run(6, "c.jsonl") == first) << "another seed wrote the same states";
}

TEST(Simulator, AnUnwritableStatesFileIsABadCommandLine) {
    TempFolder folder("torva-sim-test");
    SimOptions options;
    options.statesFile = (folder.path() / "no-such-folder" / "states.jsonl").string();
    std::ostringstream out, err;
    EXPECT_EQ(RunSimulation(options, out, err), 2);
    EXPECT_NE(err.str().find("cannot write"), std::string::npos);
    EXPECT_TRUE(out.str().empty());
}

}  // namespace
}  // namespace torva::test
