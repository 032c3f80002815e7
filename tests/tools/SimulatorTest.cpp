// Tests of the self-play runs: short runs of both variants whose states file reads back with every
// state playable, starts each game at step 1, deals each variant's hand and repeats by seed.
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/StateValidator.h"
#include "engine/Json.h"
#include "engine/TempFolder.h"
#include "tools/Simulator.h"

namespace torva::test {
namespace {

// A file that cannot be opened gives an empty string, not an error, so callers have to check that
// they got some content before trusting a comparison.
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
    // All six cases write to the same states.jsonl in this one folder, so each run has to replace
    // the previous file. If runs appended, the second case would count four game starts instead of
    // two.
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
        // ASSERT ends the test here, because the states file is only worth reading after a run
        // that returned 0.
        ASSERT_EQ(RunSimulation(options, out, err), 0) << out.str() << err.str();
        EXPECT_NE(out.str().find("games         2 (0 stuck)"), std::string::npos) << out.str();

        std::istringstream lines(ReadFile(options.statesFile));
        std::vector<int> steps;
        int gameStarts = 0;
        for (std::string line; std::getline(lines, line);) {
            const auto state = json::Read<GameState>(line);
            // One entry is added to steps per accepted line, so steps.size() + 1 is the one-based
            // number of the line that failed to parse.
            ASSERT_TRUE(state) << "line " << steps.size() + 1;
            const int step = state->gameTurn.gameturnindex;
            // Step 1 opens a new game and any other step must follow the one before it. The
            // sequence 1, 2, 3, 1, 2 passes with two starts, while 1, 2, 4 fails at the 4.
            if (step == 1) {
                ++gameStarts;
            } else {
                // Guards steps.back() below: a file whose first state is not step 1 stops here.
                ASSERT_FALSE(steps.empty());
                EXPECT_EQ(step, steps.back() + 1) << "states are in commit order";
            }
            EXPECT_EQ(state->gameSettings.indexgamename, c.variant);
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

struct StartCase {
    GameName variant;
    int players;
    // Compared with indexrubber for Torva and with indexpenaltyscore for Krevel, since each
    // variant keeps its length in a different setting.
    int length;
    int hand;  // the cards of every hand after the first deal
};

// The states of one game of `c`, in commit order.
std::vector<GameState> OneGame(const StartCase& c, const std::filesystem::path& file) {
    SimOptions options;
    options.variant = c.variant;
    options.players = c.players;
    options.length = c.length;
    options.games = 1;
    options.seed = 3;
    options.statesFile = file.string();
    std::ostringstream out, err;
    // EXPECT, because the ASSERT macros return without a value and do not compile in a function
    // that returns one. After a failed run the caller still gets whatever states could be read.
    EXPECT_EQ(RunSimulation(options, out, err), 0) << out.str() << err.str();
    std::vector<GameState> states;
    std::istringstream lines(ReadFile(file));
    for (std::string line; std::getline(lines, line);) {
        // A line that does not parse is dropped silently, so the result may be shorter than the
        // file.
        if (auto state = json::Read<GameState>(line)) states.push_back(std::move(*state));
    }
    return states;
}

TEST(Simulator, EachVariantIsDealtItsOwnHandWithEveryoneInGame) {
    const std::vector<StartCase> cases = {
        {GameName::Torva, 3, 1, 3},
        {GameName::Krevel, 3, 0, 4},
        {GameName::Krevel, 4, 1, 4},
    };
    TempFolder folder("torva-sim-test");
    for (const StartCase& c : cases) {
        SCOPED_TRACE("variant " + std::to_string(ToInt(c.variant)) + ", players " +
                     std::to_string(c.players));
        const std::vector<GameState> states = OneGame(c, folder.path() / "states.jsonl");
        ASSERT_FALSE(states.empty());
        // The first state is looked at on its own, before searching for the deal, so this covers
        // the status that players have when the game starts.
        for (const Player& player : states.front().players.playerslist) {
            EXPECT_EQ(player.datagamescore.resultat, ScoreResultat::ingame)
                << "seat " << player.dataplayer.playerindex << " at the start";
        }
        const GameSettings& settings = states.front().gameSettings;
        EXPECT_EQ(settings.indexgamename, c.variant);
        EXPECT_EQ(c.variant == GameName::Torva ? settings.indexrubber : settings.indexpenaltyscore,
                  c.length);

        // Finds the first state in which at least one hand holds cards. The checks below then want
        // full hands for all seats in that same state, so a deal spread over several states, one
        // card at a time, would fail them.
        const auto dealt = std::find_if(states.begin(), states.end(), [](const GameState& s) {
            const auto& hands = s.cardsonfield.cardshandlist;
            return std::any_of(hands.begin(), hands.end(),
                               [](const Cards& hand) { return !hand.cardslist.empty(); });
        });
        // dealt is dereferenced from here on, so the end iterator has to stop the test.
        ASSERT_NE(dealt, states.end()) << "no state after the first deal";
        EXPECT_EQ(dealt->gameSettings.maxcardsinhand, c.hand);
        ASSERT_EQ(dealt->cardsonfield.cardshandlist.size(), static_cast<size_t>(c.players));
        for (const Cards& hand : dealt->cardsonfield.cardshandlist) {
            EXPECT_EQ(hand.cardslist.size(), static_cast<size_t>(c.hand));
        }
    }
}

TEST(Simulator, TheSameSeedGivesTheSameStatesAndAnotherSeedOthers) {
    TempFolder folder("torva-sim-test");
    // Runs one simulation that differs from the others only in seed and file name, and returns the
    // whole text of its states file.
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
    // Without this, two runs that wrote nothing would count as equal below.
    EXPECT_FALSE(first.empty());
    // The comparison sits inside EXPECT_TRUE because EXPECT_EQ would print both complete files on
    // a mismatch.
    EXPECT_TRUE(run(5, "b.jsonl") == first) << "the same seed wrote other states";
    EXPECT_FALSE(run(6, "c.jsonl") == first) << "another seed wrote the same states";
}

TEST(Simulator, AnUnwritableStatesFileIsABadCommandLine) {
    TempFolder folder("torva-sim-test");
    SimOptions options;
    // The middle folder is never created, so the file cannot be opened for writing.
    options.statesFile = (folder.path() / "no-such-folder" / "states.jsonl").string();
    std::ostringstream out, err;
    // The status is 2 here, against 0 for a completed run, and the message goes to err while out
    // stays empty.
    EXPECT_EQ(RunSimulation(options, out, err), 2);
    EXPECT_NE(err.str().find("cannot write"), std::string::npos);
    EXPECT_TRUE(out.str().empty());
}

}  // namespace
}  // namespace torva::test
