// Tests of the self-play command line: a table of accepted and refused command lines.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/SimOptions.h"

namespace torva::test {
namespace {

// Command lines go through ParseSimOptions and the outcome is checked against tables of rows.
// Words splits a line at white space into the arguments the parser takes; it knows no quotes, so
// an argument with a space in it cannot be written in these tables. An accepted line yields
// options, which are compared field by field. A refused one yields no options and an error text,
// in which a given part is looked for. A call for help sets a flag of its own and yields no
// options either.
std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

struct GoodCase {
    const char* line;
    GameName variant;
    int players, length, games;
    std::uint64_t seed;
    const char* states;
};

TEST(SimOptions, AcceptsEveryValidCommandLine) {
    // The first two seeds are the ends of the unsigned 64-bit range, 0 and 18446744073709551615; a
    // signed type could not hold the second. The last row shows that options may come in another
    // order and that a value may follow an equals sign.
    const std::vector<GoodCase> cases = {
        {"--variant torva --players 2 --length 0 --games 1 --seed 0", GameName::Torva, 2, 0, 1, 0,
         ""},
        {"--variant krevel --players 6 --length 2 --games 100 --seed 18446744073709551615 "
         "--states out.jsonl",
         GameName::Krevel, 6, 2, 100, 18446744073709551615ULL, "out.jsonl"},
        {"--seed=7 --games=3 --length=1 --players=4 --variant=torva", GameName::Torva, 4, 1, 3, 7,
         ""},
    };
    for (const GoodCase& c : cases) {
        SCOPED_TRACE(c.line);
        const SimParse parsed = ParseSimOptions(Words(c.line));
        // Stops the test on a refusal, because the checks below open the optional.
        ASSERT_TRUE(parsed.options) << parsed.error;
        EXPECT_FALSE(parsed.help);
        EXPECT_EQ(parsed.options->variant, c.variant);
        EXPECT_EQ(parsed.options->players, c.players);
        EXPECT_EQ(parsed.options->length, c.length);
        EXPECT_EQ(parsed.options->games, c.games);
        EXPECT_EQ(parsed.options->seed, c.seed);
        EXPECT_EQ(parsed.options->statesFile, c.states);
    }
}

struct BadCase {
    const char* line;
    const char* says;  // a part of the message
};

TEST(SimOptions, RefusesBadAndMissingValuesWithAClearMessage) {
    const std::string rest = " --games 1 --seed 1";
    // After the empty line, each row spoils one thing in an otherwise valid line, so the message
    // can be tied to it. The limit on length depends on the variant: 2 is accepted for krevel in
    // the table above but refused for torva, and krevel refuses 3. The seed of twenty nines is
    // larger than 64 bits can hold.
    const std::vector<BadCase> cases = {
        {"", "missing --variant"},
        {"--variant torva --players 2 --length 0 --games 1", "missing --seed"},
        {"--variant chess --players 2 --length 0 --games 1 --seed 1", "--variant"},
        {"--variant torva --players 1 --length 0 --games 1 --seed 1", "--players"},
        {"--variant torva --players 7 --length 0 --games 1 --seed 1", "--players"},
        {"--variant torva --players 3x --length 0 --games 1 --seed 1", "--players"},
        {"--variant torva --players 2 --length 2 --games 1 --seed 1", "rubber"},
        {"--variant krevel --players 2 --length 3 --games 1 --seed 1", "penalty"},
        {"--variant krevel --players 2 --length -1 --games 1 --seed 1", "--length"},
        {"--variant torva --players 2 --length 0 --games 0 --seed 1", "--games"},
        {"--variant torva --players 2 --length 0 --games 1 --seed -5", "--seed"},
        {"--variant torva --players 2 --length 0 --games 1 --seed 99999999999999999999", "--seed"},
        {"--variant torva --players 2 --length 0 --games 1 --seed", "missing value for --seed"},
        {"--variant torva --players 2 --length 0 --games 1 --seed 1 --states=", "--states"},
        {"--variant torva --players 2 --players 3 --length 0 --games 1 --seed 1", "more than once"},
        {"--variant torva --players 2 --length 0 --games 1 --seed 1 --fast", "unknown argument"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.line);
        const SimParse parsed = ParseSimOptions(Words(c.line));
        EXPECT_FALSE(parsed.options);
        EXPECT_FALSE(parsed.help);
        // Looks for a part of the text, so the wording may change as long as the option or the
        // reason is still named.
        EXPECT_NE(parsed.error.find(c.says), std::string::npos) << parsed.error;
    }
}

struct OnlineCase {
    const char* line;
    const char* says;  // empty: accepted
    int seats;
    bool join;
    GameName variant;
    int games;
};

TEST(SimOptions, OnlineRobotSeatsNeedTheSettingsFileAndASeatCount) {
    // One seat is accepted together with --join and refused without it. When left out, --games
    // gives 1 and --variant gives Torva. In the refused rows the columns after the message are
    // fillers that no check reads.
    const std::vector<OnlineCase> cases = {
        {"--online client.conf --seats 3", "", 3, false, GameName::Torva, 1},
        {"--online c.conf --seats 2 --join --variant krevel --games 4", "", 2, true,
         GameName::Krevel, 4},
        {"--online c.conf --seats 1 --join", "", 1, true, GameName::Torva, 1},
        {"--online c.conf", "missing --seats", 0, false, GameName::Torva, 0},
        {"--online c.conf --seats 1", "--seats", 0, false, GameName::Torva, 0},
        {"--online c.conf --seats 7", "--seats", 0, false, GameName::Torva, 0},
        {"--online c.conf --seats 3 --join --join", "more than once", 0, false, GameName::Torva, 0},
        {"--online= --seats 3", "--online", 0, false, GameName::Torva, 0},
        {"--online c.conf --seats 3 --players 3", "offline", 0, false, GameName::Torva, 0},
        {"--online c.conf --seats 3 --states s.jsonl", "offline", 0, false, GameName::Torva, 0},
        {"--variant torva --players 2 --length 0 --games 1 --seed 1 --seats 3", "needs --online", 0,
         false, GameName::Torva, 0},
        {"--variant torva --players 2 --length 0 --games 1 --seed 1 --join", "needs --online", 0,
         false, GameName::Torva, 0},
    };
    for (const OnlineCase& c : cases) {
        SCOPED_TRACE(c.line);
        const SimParse parsed = ParseSimOptions(Words(c.line));
        if (std::string(c.says).empty()) {
            ASSERT_TRUE(parsed.options) << parsed.error;
            EXPECT_FALSE(parsed.options->onlineFile.empty());
            EXPECT_EQ(parsed.options->seats, c.seats);
            EXPECT_EQ(parsed.options->join, c.join);
            EXPECT_EQ(parsed.options->variant, c.variant);
            EXPECT_EQ(parsed.options->games, c.games);
        } else {
            EXPECT_FALSE(parsed.options);
            EXPECT_NE(parsed.error.find(c.says), std::string::npos) << parsed.error;
        }
    }
}

struct WaitingCase {
    const char* line;
    const char* says;  // empty: accepted
    bool anyVariant;
    GameName variant;
    int games;  // 0: until stopped
};

TEST(SimOptions, WaitingRobotsJoinOthersGamesUntilStoppedOrACount) {
    // Waiting turns on joining by itself: the first row has no --join. It also changes what a
    // missing option means: without --variant any variant will do, though the variant field still
    // reads Torva, and without --games the count is 0. Typing --games 0 is refused all the same.
    const std::vector<WaitingCase> cases = {
        {"--online c.conf --seats 2 --wait-for-games", "", true, GameName::Torva, 0},
        {"--online c.conf --seats 1 --wait-for-games --variant krevel --games 3", "", false,
         GameName::Krevel, 3},
        {"--online c.conf --seats 2 --join --wait-for-games", "", true, GameName::Torva, 0},
        {"--online c.conf --seats 2 --wait-for-games --games 0", "--games", false, GameName::Torva,
         0},
        {"--online c.conf --seats 2 --wait-for-games --wait-for-games", "more than once", false,
         GameName::Torva, 0},
        {"--online c.conf --wait-for-games", "missing --seats", false, GameName::Torva, 0},
        {"--variant torva --players 2 --length 0 --games 1 --seed 1 --wait-for-games",
         "needs --online", false, GameName::Torva, 0},
    };
    for (const WaitingCase& c : cases) {
        SCOPED_TRACE(c.line);
        const SimParse parsed = ParseSimOptions(Words(c.line));
        if (std::string(c.says).empty()) {
            ASSERT_TRUE(parsed.options) << parsed.error;
            EXPECT_TRUE(parsed.options->waitForGames);
            EXPECT_TRUE(parsed.options->join);
            EXPECT_EQ(parsed.options->anyVariant, c.anyVariant);
            EXPECT_EQ(parsed.options->variant, c.variant);
            EXPECT_EQ(parsed.options->games, c.games);
        } else {
            EXPECT_FALSE(parsed.options);
            EXPECT_NE(parsed.error.find(c.says), std::string::npos) << parsed.error;
        }
    }
    // Without it the robots play the games they are told to, as before.
    const SimParse joining = ParseSimOptions(Words("--online c.conf --seats 2 --join"));
    ASSERT_TRUE(joining.options) << joining.error;
    EXPECT_FALSE(joining.options->waitForGames);
    EXPECT_FALSE(joining.options->anyVariant);
    // One game here, against 0 in the first waiting row, which has no --games either.
    EXPECT_EQ(joining.options->games, 1);
}

TEST(SimOptions, HelpWinsAndNamesEveryOption) {
    // The variant chess is refused on its own, as a row above shows, so help has to win even when
    // a bad value stands before it.
    const SimParse parsed = ParseSimOptions(Words("--variant chess --help"));
    EXPECT_TRUE(parsed.help);
    EXPECT_FALSE(parsed.options);
    // This list is kept by hand: a new option has to be added here as well, or its absence from
    // the usage text goes unnoticed.
    for (const char* option :
         {"--variant", "--players", "--length", "--games", "--seed", "--states", "--online",
          "--seats", "--join", "--wait-for-games", "--help"}) {
        EXPECT_NE(SimUsage().find(option), std::string::npos) << option;
    }
}

}  // namespace
}  // namespace torva::test
