// A frequent log line counted into one line a second: the first event is written at once, the
// next ones wait for the second to pass and the line then counts every one, none lost.
#include <gtest/gtest.h>

#include "server/http/TallyLog.h"
#include "server/services/ServerLog.h"

namespace torva::server {
namespace {

TEST(TallyLogTest, WritesOneLineASecondCountingEveryEvent) {
    ServerLog log(false, 100);
    TallyLog tally(log, [](long long count) { return "closed " + std::to_string(count); });
    const TallyLog::Clock::time_point start{};
    const auto at = [&](int milliseconds) {
        return start + std::chrono::milliseconds(milliseconds);
    };
    struct Event {
        int milliseconds;
        const char* line;  // written by this event; empty: none
    };
    const Event events[] = {
        {1000, "closed 1"}, {1200, ""},         {1500, ""}, {1999, ""},
        {2000, "closed 4"}, {9000, "closed 1"}, {9001, ""}, {12000, "closed 2"},
    };
    std::size_t lines = 0;
    for (const Event& event : events) {
        tally.Note(at(event.milliseconds));
        const auto written = log.Lines();
        if (*event.line != '\0') {
            ASSERT_EQ(written.size(), ++lines) << event.milliseconds;
            EXPECT_EQ(written.back(), event.line) << event.milliseconds;
        } else {
            EXPECT_EQ(written.size(), lines) << event.milliseconds;
        }
    }
    EXPECT_EQ(tally.Total(), 8);
}

}  // namespace
}  // namespace torva::server
