// The table's touch reports: closed input reports nothing, the grabbed point travels with the
// finger, and a far drag snaps to the finger.
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "input/TapController.h"

namespace torva {
namespace {

struct Report {
    TapController::Phase phase;
    Vec2 tappos;
    bool withOutMoved;
};

class TapControllerTest : public ::testing::Test {
protected:
    TapControllerTest() {
        tap.onCompletedEvent.Add([this](const TapController::ResultatTurn* r) {
            if (r == nullptr) {
                reports.push_back(std::nullopt);
            } else {
                reports.push_back(Report{r->phase, r->tappos, r->WithOutMoved});
            }
        });
    }

    TapController tap;
    std::vector<std::optional<Report>> reports;
};

TEST_F(TapControllerTest, ClosedInputReportsNothingForEveryPhase) {
    tap.OnPress({10, 10});
    tap.OnDrag({20, 20});
    tap.OnRelease({20, 20});
    ASSERT_EQ(reports.size(), 3u);
    for (const auto& report : reports) EXPECT_FALSE(report.has_value());
    EXPECT_FALSE(tap.isTap);
}

TEST_F(TapControllerTest, PressDragReleaseReportsThePhasesAndEndsTheTap) {
    tap.tapActive = true;
    tap.OnPress({100, 200});
    tap.OnDrag({110, 205});
    tap.OnRelease({120, 210});
    ASSERT_EQ(reports.size(), 3u);
    ASSERT_TRUE(reports[0] && reports[1] && reports[2]);
    EXPECT_EQ(reports[0]->phase, TapController::Phase::Began);
    EXPECT_TRUE(reports[0]->withOutMoved);
    EXPECT_EQ(reports[1]->phase, TapController::Phase::Moved);
    EXPECT_FALSE(reports[1]->withOutMoved);
    EXPECT_EQ(reports[2]->phase, TapController::Phase::Ended);
    EXPECT_FLOAT_EQ(reports[2]->tappos.x, 120);
    EXPECT_FALSE(tap.isTap);
    // A drag after the release, without a new press, is not a touch.
    tap.OnDrag({130, 210});
    EXPECT_FALSE(reports.back().has_value());
}

TEST_F(TapControllerTest, TheFirstTouchedPointTravelsWithTheFinger) {
    tap.tapActive = true;
    tap.OnPress({100, 200});
    tap.OnDrag({130, 240});  // the offset is taken here: the tracked point stays where it was
    tap.OnDrag({150, 250});  // then moves as the finger moves
    ASSERT_TRUE(reports[1] && reports[2]);
    EXPECT_FLOAT_EQ(reports[1]->tappos.x, 100);
    EXPECT_FLOAT_EQ(reports[1]->tappos.y, 200);
    EXPECT_FLOAT_EQ(reports[2]->tappos.x, 120);
    EXPECT_FLOAT_EQ(reports[2]->tappos.y, 210);
}

TEST_F(TapControllerTest, AFarOffsetSnapsToTheFinger) {
    tap.tapActive = true;
    tap.OnPress({100, 100});
    tap.OnDrag({250, 100});  // an offset of 150 is too far: the tracked point is the finger
    tap.OnDrag({260, 100});  // and from there it travels with the finger again
    tap.OnDrag({280, 100});
    ASSERT_TRUE(reports[1] && reports[2] && reports[3]);
    EXPECT_FLOAT_EQ(reports[1]->tappos.x, 250);
    EXPECT_FLOAT_EQ(reports[2]->tappos.x, 250);
    EXPECT_FLOAT_EQ(reports[3]->tappos.x, 270);
}

TEST_F(TapControllerTest, PositionsAreDividedByTheScaleFactorAndZeroIsIgnored) {
    tap.tapActive = true;
    tap.scalefactor = 2;
    tap.OnPress({100, 60});
    ASSERT_TRUE(reports[0]);
    EXPECT_FLOAT_EQ(reports[0]->tappos.x, 50);
    EXPECT_FLOAT_EQ(reports[0]->tappos.y, 30);
    tap.scalefactor = 0;
    tap.OnRelease({100, 60});
    ASSERT_TRUE(reports[1]);
    EXPECT_FLOAT_EQ(reports[1]->tappos.x, 100);
}

}  // namespace
}  // namespace torva
