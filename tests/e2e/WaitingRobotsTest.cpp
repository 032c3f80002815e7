// Robot seats that wait for games other players make (torva-sim --wait-for-games), through the
// real server on loopback with real TLS: two waiting robots make no game of their own, join the
// game a third world makes, play it to the end with it and wait again; the next game, for two,
// takes one of them while the other keeps waiting; a waiting game its maker closes sends the
// robots at it back to the lobby.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/TempFolder.h"
#include "online/NetController.h"
#include "tests/online/support/LiveNetTest.h"
#include "tools/OnlineRobot.h"
#include "tools/OnlineRobots.h"
#include "tools/WaitingRobots.h"

namespace torva::test {
namespace {

using Stage = WaitingRobot::Stage;

class WaitingRobotsTest : public LiveNetTest {
protected:
    void SetUp() override {
        LiveNetTest::SetUp();
        const OnlineSettings settings = SettingsOf(server());
        settings_ = folder_.path() / "client.conf";
        std::ofstream(settings_) << "host = " << server().BaseUrl() << "\n"
                                 << "gamename = " << settings.gamename << "\n"
                                 << "scorename = " << settings.scorename << "\n"
                                 << "secret_code = " << settings.secret_code << "\n"
                                 << "ca_file = " << settings.ca_file << "\n";
        OnlineRunOptions options;
        options.settings = settings_;
        options.seats = 2;
        options.join = true;
        options.wallSeconds = 90;
        options.onFrame = ServerClockFollowingWorlds();
        robots_ = std::make_unique<OnlineRobots>(options);
        ASSERT_TRUE(robots_->ok());
        // Every variant: the person's games below are Krevel, the lobby first looked at Torva's.
        waiting_ = std::make_unique<WaitingRobots>(*robots_, std::vector<GameName>{});
        person_ = std::make_unique<OnlineRobot>(settings_, "Person", 99);
        ASSERT_TRUE(person_->ok());
    }

    // Moves the robots and the person's world on, stepping the waiting robots, until `done`.
    bool RunUntil(const std::function<bool()>& done, double seconds = 0) {
        return robots_->RunUntil(
            [&] {
                if (person_->NetworkBusy()) {
                    person_->Advance(OnlineRobots::kWaitMs);
                } else {
                    person_->Frame(OnlineRobots::kFrame);
                }
                waiting_->Step(told_);
                return done();
            },
            seconds);
    }

    bool Both(Stage stage) {
        return waiting_->seat(0).stage() == stage && waiting_->seat(1).stage() == stage;
    }

    // The person makes a game; true once it is at its table.
    bool PersonMakes(const OnlineGameChoice& choice) {
        person_->Make(choice);
        return RunUntil([&] { return person_->AtTable(); });
    }

    TempFolder folder_{"torva-waiting-robots"};
    std::filesystem::path settings_;
    std::unique_ptr<OnlineRobots> robots_;
    std::unique_ptr<WaitingRobots> waiting_;
    std::unique_ptr<OnlineRobot> person_;
    std::ostringstream told_;
};

TEST_F(WaitingRobotsTest, JoinAGameAnotherWorldMadePlayItToTheEndAndWaitForTheNext) {
    waiting_->SignInAll();
    person_->SignIn();
    ASSERT_TRUE(RunUntil([&] { return waiting_->Ready() && person_->SignedIn(); })) << told_.str();
    EXPECT_NE(told_.str().find("Robot1, Robot2 signed in as guests"), std::string::npos)
        << told_.str();
    // Alone, they make nothing and sit nowhere: a lobby without games stays one.
    EXPECT_FALSE(RunUntil([] { return false; }, 1.5));
    EXPECT_TRUE(Both(Stage::Lobby));
    for (OnlineRobot* robot : robots_->robots()) EXPECT_EQ(robot->net().game_id(), "-1");

    ASSERT_TRUE(PersonMakes({GameName::Krevel, 3, 0}));
    const std::string first = person_->net().game_id();
    ASSERT_TRUE(RunUntil([&] { return waiting_->records().size() == 1 && person_->Ended(); }))
        << told_.str() << person_->LogTail(12);
    const OnlineGameRecord& record = waiting_->records().front();
    EXPECT_TRUE(record.Ok()) << FormatGameRecord(record);
    EXPECT_EQ(record.variant, GameName::Krevel);
    ASSERT_EQ(record.seats.size(), 3u);
    EXPECT_EQ(record.seats, SeatResultsOf(*person_));
    EXPECT_EQ(record.seats[0].name, "Person");
    EXPECT_NE(told_.str().find("sat down at game " + first), std::string::npos) << told_.str();

    // Ready for the next one: a game for two takes one robot, the other goes on waiting.
    ASSERT_TRUE(RunUntil([&] { return Both(Stage::Lobby); })) << told_.str();
    person_->Close();
    ASSERT_TRUE(RunUntil([&] { return person_->SignedIn() && person_->net().repeatTikList(); }));
    ASSERT_TRUE(PersonMakes({GameName::Krevel, 2, 0}));
    const std::string second = person_->net().game_id();
    ASSERT_NE(second, first);
    ASSERT_TRUE(RunUntil([&] { return waiting_->records().size() == 2 && person_->Ended(); }))
        << told_.str() << person_->LogTail(12);
    EXPECT_TRUE(waiting_->records().back().Ok()) << FormatGameRecord(waiting_->records().back());
    EXPECT_EQ(waiting_->records().back().seats.size(), 2u);
    int sat = 0;
    for (size_t i = 0; i < 2; ++i) {
        if (told_.str().find(robots_->robot(i).name() + " sat down at game " + second) !=
            std::string::npos) {
            ++sat;
        }
    }
    EXPECT_EQ(sat, 1) << told_.str();
    EXPECT_TRUE(RunUntil([&] { return Both(Stage::Lobby); })) << told_.str();
}

TEST_F(WaitingRobotsTest, AWaitingGameItsMakerClosesSendsTheRobotsBackToTheLobby) {
    waiting_->SignInAll();
    person_->SignIn();
    ASSERT_TRUE(RunUntil([&] { return waiting_->Ready() && person_->SignedIn(); })) << told_.str();
    // A game for four: the two robots sit down and it still waits for a player.
    ASSERT_TRUE(PersonMakes({GameName::Krevel, 4, 0}));
    ASSERT_TRUE(RunUntil([&] { return Both(Stage::AtTable); })) << told_.str();
    person_->Close();
    ASSERT_TRUE(RunUntil([&] { return Both(Stage::Lobby); })) << told_.str();
    EXPECT_NE(told_.str().find("left a game that is gone"), std::string::npos) << told_.str();
    EXPECT_TRUE(waiting_->records().empty());
}

// The whole run of torva-sim --online --wait-for-games --games 1, its worlds moved on by real
// time as the game's own frame loop moves (ten times faster here, to keep the test short): it
// ends by itself once the person's game has been played.
TEST_F(WaitingRobotsTest, TheWholeRunPlaysInRealTimeUntilItsCountOfGames) {
    OnlineRunOptions options = robots_->options();
    options.games = 1;
    options.anyVariant = true;
    options.pace = 10;
    waiting_.reset();
    robots_.reset();
    std::ostringstream out;
    std::ostringstream err;
    person_->SignIn();
    bool made = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    const int code = RunWaitingRobots(options, out, err, [&] {
        person_->Frame(OnlineRobots::kFrame);
        if (!made && person_->SignedIn() &&
            out.str().find("signed in as guests") != std::string::npos) {
            person_->Make({GameName::Krevel, 3, 0});
            made = true;
        }
        return std::chrono::steady_clock::now() > until;
    });
    EXPECT_EQ(code, 0) << out.str() << err.str();
    EXPECT_TRUE(made) << out.str();
    EXPECT_NE(out.str().find("game 1: krevel, 3 seats"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("stopped after 1 games"), std::string::npos) << out.str();
    const auto settled = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!person_->Ended() && std::chrono::steady_clock::now() < settled) {
        person_->Frame(OnlineRobots::kFrame);
        person_->Advance(OnlineRobots::kWaitMs);
    }
    EXPECT_TRUE(person_->Ended()) << person_->LogTail(12);
}

}  // namespace
}  // namespace torva::test
