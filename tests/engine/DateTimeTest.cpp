// Tests of the local date text: writing and reading back, refusal of malformed texts, ordering as
// points in time, and the clock a test can fix.
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "engine/DateTime.h"

namespace torva::test {
namespace {

using namespace std::chrono_literals;

// These cases treat the date text and the moment it stands for as two forms of one value. Parse
// turns text into an optional moment and Format writes it back, and the first tests run that trip
// in both directions. Later ones check which texts Parse refuses, how Compare ranks texts
// including unreadable ones, and how Clock switches between a fixed moment and running time.
TEST(DateTimeText, ParseThenFormatGivesTheSameText) {
    // Midday dates stay clear of any summer-time change in the local zone.
    for (const char* text : {"2026/01/31 12:00:00", "2024/02/29 13:45:07", "2025/12/31 11:59:59",
                             "1999/07/04 09:08:07"}) {
        const auto moment = datetime::Parse(text);
        ASSERT_TRUE(moment.has_value()) << text;
        EXPECT_EQ(datetime::Format(*moment), text);
    }
}

TEST(DateTimeText, FormatThenParseGivesTheSameSecond) {
    // The text holds whole seconds only, so the current time is floored first; otherwise its
    // fraction would be lost on the way and the equality below would fail.
    const auto moment = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    const auto back = datetime::Parse(datetime::Format(moment));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, moment);
    // Parts of a second are dropped.
    EXPECT_EQ(datetime::Format(moment + 999ms), datetime::Format(moment));
}

TEST(DateTimeText, NextSecondIsOneSecondLater) {
    const auto first = datetime::Parse("2026/03/10 12:59:59");
    const auto second = datetime::Parse("2026/03/10 13:00:00");
    ASSERT_TRUE(first && second);
    // The subtraction is between time points, so the carry from 12:59:59 into a new minute and
    // hour must come out as exactly one second.
    EXPECT_EQ(*second - *first, 1s);
}

TEST(DateTimeText, InvalidTextsGiveNone) {
    // Several entries have the right 19 characters and fail on something else. "2026/1/31
    // 12:00:000" makes up for its short month with a long second, "+026" and "-1" would satisfy a
    // lenient number reader, and "2025/02/29" names a day that exists only in leap years. The last
    // entry shows that the year 1899 is refused.
    for (const char* text : {
             "",
             "2026/01/31",
             "2026/01/31 12:00",
             "2026/01/31 12:00:000",
             " 2026/01/31 12:00:00",
             "2026-01-31 12:00:00",
             "2026/01/31T12:00:00",
             "2026/01/31 12.00.00",
             "2026/1/31 12:00:000",
             "2026/13/01 12:00:00",
             "2026/00/10 12:00:00",
             "2026/01/00 12:00:00",
             "2026/01/32 12:00:00",
             "2026/02/30 12:00:00",
             "2025/02/29 12:00:00",
             "2026/04/31 12:00:00",
             "2026/01/31 24:00:00",
             "2026/01/31 12:60:00",
             "2026/01/31 12:00:61",
             "2026/O1/31 12:00:00",
             "abcd/ef/gh ij:kl:mn",
             "2026/01/3x 12:00:00",
             "+026/01/31 12:00:00",
             "2026/01/31 -1:00:00",
             "1899/12/31 12:00:00",
         }) {
        EXPECT_FALSE(datetime::Parse(text).has_value()) << '"' << text << '"';
    }
}

TEST(DateTimeCompare, OrdersAsPointsInTime) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    // Entries such as "2026/13/01" sort later than "2026/05/01" as plain text, so they tell a
    // comparison of moments from one of strings.
    for (const Case& c : {
             Case{"2026/01/31 23:59:59", "2026/02/01 00:00:00", -1},
             Case{"2025/12/31 23:59:59", "2026/01/01 00:00:00", -1},
             Case{"2026/05/01 10:00:01", "2026/05/01 10:00:00", 1},
             Case{"2030/01/01 00:00:00", "2029/12/31 12:00:00", 1},
             Case{"2026/05/01 10:00:00", "2026/05/01 10:00:00", 0},
             // An unreadable text is the earliest moment, though as text it sorts later.
             Case{"zzz", "1900/01/01 12:00:00", -1},
             Case{"2026/05/01 10:00:00", "2026/13/01 10:00:00", 1},
             Case{"", "1900/01/01 12:00:00", -1},
             // Two unreadable texts are the same moment, even when they differ as text.
             Case{"junk", "", 0},
         }) {
        const int result = datetime::Compare(c.a, c.b);
        // Only the sign of the result is part of the contract, so it is reduced to -1, 0 or 1
        // before the check; a result of 5 becomes 1 - 0 = 1.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
        // Swapping the arguments must flip the sign, and equal moments must give 0 both ways, as a
        // consistent ordering needs.
        const int reverse = datetime::Compare(c.b, c.a);
        EXPECT_EQ((reverse > 0) - (reverse < 0), -c.sign) << c.b << " vs " << c.a;
    }
}

TEST(DateTimeClock, FixedMomentIsWhatTheClockTells) {
    Clock clock;
    const auto fixed = datetime::Parse("2026/12/23 10:00:00");
    ASSERT_TRUE(fixed.has_value());
    clock.SetFixed(fixed);
    EXPECT_EQ(clock.Now(), *fixed);
    EXPECT_EQ(clock.NowText(), "2026/12/23 10:00:00");
    // An empty optional releases the clock, after which its text must differ from the fixed one
    // and still be readable by Parse.
    clock.SetFixed(std::nullopt);
    EXPECT_NE(clock.NowText(), "2026/12/23 10:00:00");
    EXPECT_TRUE(datetime::Parse(clock.NowText()).has_value());
    EXPECT_TRUE(datetime::Parse(datetime::NowText()).has_value());
}

}  // namespace
}  // namespace torva::test
