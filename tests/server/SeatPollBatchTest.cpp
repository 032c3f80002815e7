// The polls' liveness marks gathered and written together, on both back ends: every noted seat is
// written by one flush, a mark never moves back, a seat taken meanwhile by another player keeps
// its own mark, and marks that could not be written are kept for the next flush.
#include <gtest/gtest.h>

#include "server/storage/SeatPollBatch.h"
#include "tests/server/support/TestDatabases.h"

namespace torva::server {
namespace {

class SeatPollBatchTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (IsSkipped()) return;
        for (const auto& [seat, player, mark] :
             {std::tuple{0, 11, 100}, {1, 12, 100}, {2, 13, 500}})
            ASSERT_TRUE(db().Exec("INSERT INTO seats (game_id, seat, netindex, last_poll) "
                                  "VALUES (7, $1, $2, $3)",
                                  {static_cast<long long>(seat), static_cast<long long>(player),
                                   static_cast<long long>(mark)})
                            .ok);
    }
    long long Mark(long long seat) {
        return db()
            .Exec("SELECT last_poll FROM seats WHERE game_id = 7 AND seat = $1", {seat})
            .Int(0, 0)
            .value_or(-1);
    }

    SeatPollBatch batch_;
};

TEST_P(SeatPollBatchTest, OneFlushWritesEveryNotedSeatForwardOnlyAndForTheSamePlayerOnly) {
    batch_.Note(7, 0, 11, 200);
    batch_.Note(7, 0, 11, 210);  // the newer poll of the same seat wins
    batch_.Note(7, 1, 99, 200);  // someone else sits there now
    batch_.Note(7, 2, 13, 300);  // older than the stored mark
    EXPECT_EQ(batch_.Pending(), 3u);
    ASSERT_TRUE(batch_.Flush(db()));
    EXPECT_EQ(batch_.Pending(), 0u);
    EXPECT_EQ(Mark(0), 210);
    EXPECT_EQ(Mark(1), 100);
    EXPECT_EQ(Mark(2), 500);
}

TEST_P(SeatPollBatchTest, MarksThatCannotBeWrittenAreKeptForTheNextFlush) {
    batch_.Note(7, 0, 11, 200);
    ASSERT_TRUE(db().Exec("ALTER TABLE seats RENAME TO seats_away").ok);
    EXPECT_FALSE(batch_.Flush(db()));
    EXPECT_EQ(batch_.Pending(), 1u);
    ASSERT_TRUE(db().Exec("ALTER TABLE seats_away RENAME TO seats").ok);
    ASSERT_TRUE(batch_.Flush(db()));
    EXPECT_EQ(Mark(0), 200);
}

TORVA_ON_EVERY_BACKEND(SeatPollBatchTest);

}  // namespace
}  // namespace torva::server
