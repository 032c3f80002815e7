// Whole online games of three robot seats (headless game worlds, each with its own online client)
// through the real server on loopback with real TLS: a Torva game and then a Krevel game on the
// same worlds, with a chat line and an activated account whose score reaches the server's table;
// a game one player leaves; a game whose network is lost and found again.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "app/GameWorld.h"
#include "core/GameState.h"
#include "engine/Label.h"
#include "engine/Node.h"
#include "engine/TempFolder.h"
#include "online/NetController.h"
#include "tests/online/support/LiveNetTest.h"
#include "tests/support/LoopbackProxy.h"
#include "tools/OnlineRobots.h"
#include "ui/PopupMessage.h"

namespace torva::test {
namespace {

class OnlineRobotsTest : public LiveNetTest {
protected:
    // An online settings file for a client of `host` (the live server or a relay before it).
    std::filesystem::path WriteSettings(const std::string& host) {
        const OnlineSettings settings = SettingsOf(server());
        const std::filesystem::path file = folder_.path() / "client.conf";
        std::ofstream(file) << "host = " << host << "\n"
                            << "gamename = " << settings.gamename << "\n"
                            << "scorename = " << settings.scorename << "\n"
                            << "secret_code = " << settings.secret_code << "\n"
                            << "ca_file = " << settings.ca_file << "\n";
        return file;
    }

    OnlineRunOptions Options(const std::filesystem::path& settings, GameName variant) {
        OnlineRunOptions options;
        options.onFrame = ServerClockFollowingWorlds();
        options.settings = settings;
        options.seats = 3;
        options.choice.variant = variant;
        // Generous: the machine is shared; a game takes a few seconds here.
        options.wallSeconds = 90;
        return options;
    }

    // Plays the open game to its end and checks every seat ended it alike.
    static OnlineGameRecord PlayAndRecord(OnlineRobots& robots, int game) {
        EXPECT_TRUE(robots.PlayToEnd()) << robots.problem();
        OnlineGameRecord record = OnlineGameRecord::Of(game, robots.robots(), robots.left(), 0);
        EXPECT_TRUE(record.Ok()) << record.problem << "\n" << FormatGameRecord(record);
        return record;
    }

    // The chat bubble a world's table shows, or "".
    static std::string Bubble(OnlineRobot& robot) {
        Node* bubble = robot.world().popup().OnceMessage();
        if (bubble == nullptr) return "";
        auto* plate = bubble->GetComponent<PopupBubble>();
        return plate != nullptr ? plate->text.text : "";
    }

    static int Count(const OnlineGameRecord& record, ScoreResultat resultat) {
        return static_cast<int>(
            std::count_if(record.seats.begin(), record.seats.end(),
                          [&](const OnlineSeatResult& seat) { return seat.resultat == resultat; }));
    }
    static int Wins(const OnlineGameRecord& record) { return Count(record, ScoreResultat::win); }

private:
    TempFolder folder_{"torva-robots-test"};
};

TEST_F(OnlineRobotsTest, TorvaThenKrevelOnTheSameWorldsWithChatAndTheAccountsScore) {
    ASSERT_NE(server().NewAccount("anna@example.org", "Anna"), nullptr);
    OnlineRobots robots(Options(WriteSettings(server().BaseUrl()), GameName::Torva));
    ASSERT_TRUE(robots.ok());
    OnlineRobot& anna = robots.robot(0);
    anna.SignIn("anna@example.org", "secret-password");
    ASSERT_TRUE(robots.RunUntil([&] { return anna.SignedIn(); }));
    EXPECT_NE(std::find(anna.messages().begin(), anna.messages().end(), "reg_2"),
              anna.messages().end());
    ASSERT_TRUE(robots.SignInAll()) << robots.problem();

    // Torva, with a line said by the second seat half-way.
    ASSERT_TRUE(robots.Open()) << robots.problem();
    ASSERT_TRUE(robots.RunUntil([&] { return robots.robot(1).Steps() >= 6; }));
    const std::string line = "Всем привет";
    robots.robot(1).net().ActionSendChat(line, "-1");
    EXPECT_TRUE(robots.RunUntil(
        [&] { return Bubble(robots.robot(0)) == line && Bubble(robots.robot(2)) == line; }, 60))
        << "the line reached: '" << Bubble(robots.robot(0)) << "', '" << Bubble(robots.robot(2))
        << "'";
    const OnlineGameRecord torva = PlayAndRecord(robots, 1);
    EXPECT_EQ(torva.variant, GameName::Torva);
    ASSERT_EQ(torva.seats.size(), 3u);
    // The server's own shuffle can deal a drawn game: then the best seats share it.
    EXPECT_GE(Wins(torva) + Count(torva, ScoreResultat::draw), 1);
    EXPECT_GT(torva.steps, 10);

    // Krevel on the same worlds: the counters of the Torva game are gone, its states start anew.
    ASSERT_TRUE(robots.CloseAll()) << robots.problem();
    EXPECT_NE(std::find(anna.messages().begin(), anna.messages().end(), "reg_2"),
              anna.messages().end());
    robots.SetChoice({GameName::Krevel, 3, 0});
    ASSERT_TRUE(robots.Open()) << robots.problem();
    for (OnlineRobot* robot : robots.robots()) EXPECT_LE(robot->Steps(), 1) << robot->name();
    const OnlineGameRecord krevel = PlayAndRecord(robots, 2);
    EXPECT_EQ(krevel.variant, GameName::Krevel);
    EXPECT_EQ(krevel.seats.size(), 3u);

    // The account's games are in the server's table of the variant.
    for (const GameName variant : {GameName::Torva, GameName::Krevel}) {
        std::optional<BestPlayers> top;
        bool answered = false;
        anna.world().core().configSystem.indexgamename = variant;
        anna.net().GetOnlineScore([&](std::optional<BestPlayers> table) {
            answered = true;
            top = std::move(table);
        });
        ASSERT_TRUE(robots.RunUntil([&] { return answered; }, 60));
        ASSERT_TRUE(top.has_value());
        const auto listed =
            std::find_if(top->players.begin(), top->players.end(),
                         [](const Player& p) { return p.dataplayer.playername == "Anna"; });
        ASSERT_NE(listed, top->players.end()) << "variant " << ToInt(variant);
        ASSERT_FALSE(listed->datatopscore.datalist.empty());
        const Data& standing = listed->datatopscore.datalist.front();
        // Listed, so counted: the server deals with its own shuffle now, and a drawn game (or a
        // first place worth nothing) counts as neither won nor lost. RefereedGamesTest checks the
        // exact standing against the game's log.
        EXPECT_LE(standing.win + standing.lose, 1) << "variant " << ToInt(variant);
    }
}

TEST_F(OnlineRobotsTest, APlayerLeavesMidGameAndTheOthersFinish) {
    OnlineRobots robots(Options(WriteSettings(server().BaseUrl()), GameName::Torva));
    ASSERT_TRUE(robots.ok());
    ASSERT_TRUE(robots.SignInAll()) << robots.problem();
    ASSERT_TRUE(robots.Open()) << robots.problem();
    ASSERT_TRUE(robots.RunUntil([&] { return robots.robot(2).Steps() >= 8; }));
    // The server seats the joiners in the order their joins come.
    const int leaver = robots.robot(2).world().core().localplayer.dataplayer.playerindex;
    ASSERT_GE(leaver, 1);
    ASSERT_LE(leaver, 2);
    robots.robot(2).Leave();
    robots.MarkLeft(2);
    const OnlineGameRecord record = PlayAndRecord(robots, 1);
    ASSERT_EQ(record.seats.size(), 3u);
    // The leaver is counted out; the two who stayed played on to a result.
    EXPECT_NE(record.seats[static_cast<size_t>(leaver)].resultat, ScoreResultat::win);
    for (OnlineRobot* robot : {&robots.robot(0), &robots.robot(1)}) {
        const auto& seats = robot->state().players.playerslist;
        ASSERT_EQ(seats.size(), 3u);
        for (int seat = 0; seat < 3; ++seat) {
            EXPECT_EQ(seats[static_cast<size_t>(seat)].HasLeftGame(), seat == leaver)
                << robot->name() << ", seat " << seat;
        }
    }
    EXPECT_GT(record.steps, 8);
    // The one who left is back in the lobby.
    EXPECT_TRUE(robots.RunUntil([&] { return robots.robot(2).net().repeatTikList(); }, 60));
}

TEST_F(OnlineRobotsTest, ANetworkLostMidGameIsFoundAgainAndTheGameEnds) {
    LoopbackProxy relay(server().app().Port());
    ASSERT_TRUE(relay.ok());
    const std::string host = "https://127.0.0.1:" + std::to_string(relay.port());
    OnlineRobots robots(Options(WriteSettings(host), GameName::Krevel));
    ASSERT_TRUE(robots.ok());
    ASSERT_TRUE(robots.SignInAll()) << robots.problem();
    ASSERT_TRUE(robots.Open()) << robots.problem();
    ASSERT_TRUE(robots.RunUntil([&] { return robots.robot(0).Steps() >= 6; }));
    for (OnlineRobot* robot : robots.robots()) robot->ClearMessages();

    relay.Cut();
    std::vector<int> stepsAtCut;
    for (OnlineRobot* robot : robots.robots()) stepsAtCut.push_back(robot->Steps());
    // Nothing answers: every world waits on its request, its game where it was.
    EXPECT_TRUE(robots.RunUntil([&] { return relay.Held() >= 3; }, 60));
    EXPECT_FALSE(robots.RunUntil([] { return false; }, 1.5));
    for (size_t i = 0; i < 3; ++i) {
        OnlineRobot& robot = robots.robot(i);
        EXPECT_EQ(robot.Steps(), stepsAtCut[i]) << robot.name();
        EXPECT_EQ(robot.state().gameTurn.gameFinishStatus.finishgame, 0) << robot.name();
    }

    relay.Restore();
    EXPECT_TRUE(robots.RunUntil(
        [&] {
            for (OnlineRobot* robot : robots.robots()) {
                const auto& codes = robot->messages();
                if (std::find(codes.begin(), codes.end(), "1100") == codes.end()) return false;
            }
            return true;
        },
        60))
        << "every client raises 1100 for the request the lost network ended";
    const OnlineGameRecord record = PlayAndRecord(robots, 1);
    EXPECT_GT(record.steps, stepsAtCut[0]);
}

TEST_F(OnlineRobotsTest, JoiningRobotsFillTheFreeSeatsOfAGameSomeoneElseMade) {
    const std::filesystem::path settings = WriteSettings(server().BaseUrl());
    // The person: a world of its own that makes a game for three, its seat played by the robot.
    OnlineRobot person(settings, "Person", 99);
    ASSERT_TRUE(person.ok());
    OnlineRunOptions options = Options(settings, GameName::Krevel);
    options.seats = 2;
    options.join = true;
    OnlineRobots robots(options);
    ASSERT_TRUE(robots.ok());
    // The person's world moves on with the robots'.
    auto with = [&person](const std::function<bool()>& done) {
        return [&person, done] {
            if (person.NetworkBusy()) {
                person.Advance(OnlineRobots::kWaitMs);
            } else {
                person.Frame(OnlineRobots::kFrame);
            }
            return done();
        };
    };
    person.SignIn();
    ASSERT_TRUE(robots.RunUntil(with([&] { return person.SignedIn(); })));
    person.Make({GameName::Krevel, 3, 0});
    ASSERT_TRUE(robots.RunUntil(with([&] { return person.AtTable(); })));
    ASSERT_TRUE(robots.SignInAll()) << robots.problem();
    // The game waits for its players: the person's world need not move for the joins.
    ASSERT_TRUE(robots.Open()) << robots.problem();
    for (OnlineRobot* robot : robots.robots()) {
        EXPECT_EQ(robot->net().game_id(), person.net().game_id()) << robot->name();
    }
    ASSERT_TRUE(robots.RunUntil(with([&] {
        for (OnlineRobot* robot : robots.robots()) {
            if (!robot->Ended()) return false;
        }
        return person.Ended();
    }))) << person.LogTail(12);
    ASSERT_TRUE(robots.PlayToEnd()) << robots.problem();
    const std::vector<OnlineSeatResult> seen = SeatResultsOf(person);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].name, "Person");
    for (OnlineRobot* robot : robots.robots()) EXPECT_EQ(SeatResultsOf(*robot), seen);
}

}  // namespace
}  // namespace torva::test
