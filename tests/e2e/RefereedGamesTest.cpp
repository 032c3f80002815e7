// Whole online games of three robot clients refereed by the real server on loopback with real TLS,
// for Torva and for Krevel, a game a player leaves and a game with a move timer one robot stops
// moving in. For every game every reply any client received is scanned (a state shows its seat
// only its view, and every card shown lies where the server's full state has it), the server's
// game log replays through the rules engine step by step, and the scores the server counted and
// its top-score table match the log's final state.
#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/GameWorld.h"
#include "core/GameState.h"
#include "core/StageRules.h"
#include "engine/Json.h"
#include "engine/TempFolder.h"
#include "online/NetController.h"
#include "online/OnlineClient.h"
#include "server/program/ServerCommand.h"
#include "server/services/GameResultScorer.h"
#include "server/services/StandingRules.h"
#include "server/storage/GameLog.h"
#include "server/storage/ScoreRows.h"
#include "tests/e2e/LogReplay.h"
#include "tests/e2e/RecordedReplies.h"
#include "tests/e2e/ReplyScan.h"
#include "tests/online/support/LiveNetTest.h"
#include "tools/OnlineRobots.h"

namespace torva::test {
namespace {

using server::GameLog;
using server::GameResultScorer;
using server::ScoreRows;
using server::SeatResult;
using server::Standing;
using server::StandingRules;

// What one game's log showed.
struct CheckedGame {
    std::vector<GameState> steps;
    std::vector<LogStepCheck> checks;

    const GameState& Final() const { return steps.back(); }
    // The moves of `seat` among the kept steps after `from` up to `to`.
    int MovesOf(int seat, long long from, long long to) const {
        return static_cast<int>(std::count_if(checks.begin(), checks.end(), [&](const auto& c) {
            return c.kind == LogStepKind::Move && c.mover == seat && c.step > from && c.step <= to;
        }));
    }
    int Count(LogStepKind kind) const {
        return static_cast<int>(std::count_if(checks.begin(), checks.end(),
                                              [&](const auto& c) { return c.kind == kind; }));
    }
};

long long NumberOf(const std::string& text) {
    long long id = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), id);
    return failure == std::errc() && end == text.data() + text.size() ? id : -1;
}

int SeatOf(const GameState& state, const std::string& netindex) {
    for (size_t i = 0; i < state.players.playerslist.size(); ++i) {
        if (state.players.playerslist[i].netdatalogin.netindex == netindex)
            return static_cast<int>(i);
    }
    return -1;
}

class RefereedGamesTest : public LiveNetTest {
protected:
    std::filesystem::path WriteSettings() {
        const OnlineSettings settings = SettingsOf(server());
        const std::filesystem::path file = folder_.path() / "client.conf";
        std::ofstream(file) << "host = " << server().BaseUrl() << "\n"
                            << "gamename = " << settings.gamename << "\n"
                            << "scorename = " << settings.scorename << "\n"
                            << "secret_code = " << settings.secret_code << "\n"
                            << "ca_file = " << settings.ca_file << "\n";
        return file;
    }

    // The robots of a test, each world's replies recorded from the start.
    OnlineRobots* Robots(const OnlineGameChoice& choice, int seats = 3) {
        OnlineRunOptions options;
        options.settings = WriteSettings();
        options.seats = seats;
        options.choice = choice;
        // Generous: the machine is shared.
        options.wallSeconds = 240;
        options.onFrame = ServerClockFollowingWorlds();
        taps_.clear();
        robots_ = std::make_unique<OnlineRobots>(options);
        if (!robots_->ok()) return nullptr;
        for (OnlineRobot* robot : robots_->robots()) {
            taps_.push_back(
                std::make_unique<RecordedReplies>(robot->world().onlineClient()->http()));
        }
        return robots_.get();
    }

    // The game's kept steps as `torva-server game-log` writes them, one state a line.
    std::vector<GameState> LogOf(const std::string& gameId) {
        std::ostringstream out;
        std::ostringstream err;
        const server::ServerConfig& config = server().config();
        const int code = server::ServerCommand::Run(
            {"game-log", config.folder.string(), gameId, "--db", config.database}, out, err);
        EXPECT_EQ(code, 0) << err.str();
        std::vector<GameState> steps;
        std::istringstream lines(out.str());
        for (std::string line; std::getline(lines, line);) {
            std::optional<GameState> state = json::Read<GameState>(line);
            EXPECT_TRUE(state.has_value()) << "a line of game-log is no state";
            if (state) steps.push_back(std::move(*state));
        }
        return steps;
    }

    // The kept steps read straight from the server's database, for the waits of a running game.
    std::vector<GameState> StepsNow(const std::string& gameId) {
        return GameLog::Steps(server().app().db(), NumberOf(gameId))
            .value_or(std::vector<GameState>{});
    }

    // The replay of the game's log, every step explained, and every robot's replies scanned.
    CheckedGame CheckGame(const std::string& gameId) {
        CheckedGame game;
        game.steps = LogOf(gameId);
        ScanReplies(game.steps);
        if (game.steps.empty()) {
            ADD_FAILURE() << "game " << gameId << " has no steps in the log";
            return game;
        }
        game.checks = LogReplay().Check(game.steps);
        int unexplained = 0;
        for (const LogStepCheck& check : game.checks) {
            if (check.problem.empty()) continue;
            if (++unexplained <= 6) {
                ADD_FAILURE() << "step " << check.step << " (" << KindName(check.kind)
                              << "): " << check.problem;
            }
        }
        EXPECT_EQ(unexplained, 0) << "steps of the log that do not follow from the one before";
        EXPECT_GT(game.Final().gameTurn.gameFinishStatus.finishgame, 0) << "the log's last step";
        EXPECT_GE(game.Count(LogStepKind::Deal), 1);
        EXPECT_GE(game.Count(LogStepKind::Stage), 1);
        return game;
    }

    void ScanReplies(const std::vector<GameState>& steps) {
        std::map<long long, GameState> byStep;
        for (const GameState& state : steps) byStep[state.gameTurn.gameturnindex] = state;
        for (size_t i = 0; i < taps_.size(); ++i) {
            const ReplyScanResult scan = ReplyScan::Scan(taps_[i]->replies(), byStep);
            EXPECT_GT(scan.states, 0) << "robot " << i << " received no state";
            EXPECT_GT(scan.placeholders, 0) << "robot " << i << " was shown every card";
            for (const std::string& problem : scan.problems) {
                ADD_FAILURE() << "robot " << i << ": " << problem;
            }
        }
    }

    // Every robot still at the table ended the game with the log's final scores and the results
    // the server's scorer gives for it (a client works out the results of a game's end itself).
    static void ExpectRobotsSawTheFinal(OnlineRobots& robots, const CheckedGame& game) {
        const GameState& final = game.Final();
        const std::vector<SeatResult> results =
            GameResultScorer::Score(final, ToInt(final.gameSettings.indexgamename));
        ASSERT_EQ(results.size(), final.players.playerslist.size());
        for (size_t i = 0; i < robots.robots().size(); ++i) {
            if (robots.left()[i]) continue;
            const std::vector<OnlineSeatResult> seen = SeatResultsOf(robots.robot(i));
            ASSERT_EQ(seen.size(), results.size());
            for (size_t seat = 0; seat < seen.size(); ++seat) {
                EXPECT_EQ(seen[seat].score, final.players.playerslist[seat].datagamescore.score)
                    << robots.robot(i).name() << ", seat " << seat;
                EXPECT_EQ(ResultWord(seen[seat].resultat), ResultWord(results[seat].resultat))
                    << robots.robot(i).name() << ", seat " << seat;
            }
        }
    }

    // The account's counted standing and its row of the top-score table are the scorer's result
    // of the log's final state, counted once from nothing.
    void ExpectAccountScore(OnlineRobots& robots, OnlineRobot& account, const CheckedGame& game) {
        const std::string netindex = account.world().core().localplayer.netdatalogin.netindex;
        const int variant = ToInt(game.Final().gameSettings.indexgamename);
        const int seat = SeatOf(game.Final(), netindex);
        ASSERT_GE(seat, 0);
        const std::vector<SeatResult> results = GameResultScorer::Score(game.Final(), variant);
        ASSERT_LT(static_cast<size_t>(seat), results.size());
        const SeatResult& result = results[static_cast<size_t>(seat)];
        const Standing expected = StandingRules::After(Standing{}, result.resultat, result.exp,
                                                       result.win, StandingRules::kStartElo);
        std::optional<server::ScoreRow> row;
        ASSERT_TRUE(robots.RunUntil(
            [&] {
                row = ScoreRows::Of(server().app().db(), NumberOf(netindex), variant);
                return row.has_value();
            },
            60))
            << "the account's score of variant " << variant << " was never counted";
        EXPECT_EQ(row->exp, expected.exp);
        EXPECT_EQ(row->win, expected.win);
        EXPECT_EQ(row->lose, expected.lose);

        std::optional<BestPlayers> top;
        bool answered = false;
        account.world().core().configSystem.indexgamename = game.Final().gameSettings.indexgamename;
        account.net().GetOnlineScore([&](std::optional<BestPlayers> table) {
            answered = true;
            top = std::move(table);
        });
        ASSERT_TRUE(robots.RunUntil([&] { return answered; }, 60));
        ASSERT_TRUE(top.has_value());
        const auto listed = std::find_if(top->players.begin(), top->players.end(), [&](auto& p) {
            return p.netdatalogin.netindex == netindex;
        });
        ASSERT_NE(listed, top->players.end());
        ASSERT_FALSE(listed->datatopscore.datalist.empty());
        const Data& standing = listed->datatopscore.datalist.front();
        EXPECT_EQ(standing.exp, expected.exp);
        EXPECT_EQ(standing.win, expected.win);
        EXPECT_EQ(standing.lose, expected.lose);
    }

    std::unique_ptr<OnlineRobots> robots_;
    // After the robots: each tap goes before the world it listens to.
    std::vector<std::unique_ptr<RecordedReplies>> taps_;

private:
    TempFolder folder_{"torva-refereed-test"};
};

TEST_F(RefereedGamesTest, TorvaThenKrevelWithAnAccountAreRefereedSeenOnlyAsViewsAndScored) {
    ASSERT_NE(server().NewAccount("anna@example.org", "Anna"), nullptr);
    OnlineRobots* robots = Robots({GameName::Torva, 3, 0});
    ASSERT_NE(robots, nullptr);
    OnlineRobot& anna = robots->robot(0);
    anna.SignIn("anna@example.org", "secret-password");
    ASSERT_TRUE(robots->RunUntil([&] { return anna.SignedIn(); }));
    ASSERT_TRUE(robots->SignInAll()) << robots->problem();

    for (const GameName variant : {GameName::Torva, GameName::Krevel}) {
        SCOPED_TRACE(variant == GameName::Torva ? "Torva" : "Krevel");
        if (variant == GameName::Krevel) {
            ASSERT_TRUE(robots->CloseAll()) << robots->problem();
            robots->SetChoice({GameName::Krevel, 3, 0});
        }
        for (const auto& tap : taps_) tap->Clear();
        ASSERT_TRUE(robots->Open()) << robots->problem();
        const std::string gameId = anna.net().game_id();
        ASSERT_TRUE(robots->PlayToEnd()) << robots->problem();
        const CheckedGame game = CheckGame(gameId);
        ASSERT_FALSE(game.steps.empty());
        EXPECT_EQ(game.Final().gameSettings.indexgamename, variant);
        EXPECT_GE(game.Count(LogStepKind::Move), 6);
        ExpectRobotsSawTheFinal(*robots, game);
        ExpectAccountScore(*robots, anna, game);
    }
}

struct LeaveCase {
    const char* name;
    GameName variant;
    int seats;
    bool gameEnds;  // fewer than two stay: the game ends at once
};

void PrintTo(const LeaveCase& leave, std::ostream* out) {
    *out << leave.name;
}

class RefereedLeaveTest : public RefereedGamesTest,
                          public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(RefereedLeaveTest, APlayerLeavesMidGame) {
    const LeaveCase& leave = GetParam();
    OnlineRobots* robots = Robots({leave.variant, leave.seats, 0}, leave.seats);
    ASSERT_NE(robots, nullptr);
    ASSERT_TRUE(robots->SignInAll()) << robots->problem();
    ASSERT_TRUE(robots->Open()) << robots->problem();
    const std::string gameId = robots->robot(0).net().game_id();
    const size_t last = static_cast<size_t>(leave.seats - 1);
    OnlineRobot& leaver = robots->robot(last);
    ASSERT_TRUE(robots->RunUntil([&] { return leaver.Steps() >= 8; }));
    const int seat = leaver.world().core().localplayer.dataplayer.playerindex;
    ASSERT_GE(seat, 1);
    // It leaves while its move is awaited, so the server must make that move.
    leaver.SetMoving(false);
    ASSERT_TRUE(robots->RunUntil([&] {
        const GameTurn& turn = leaver.state().gameTurn;
        return turn.playerturnindex == seat && turn.gameturnevent == GameTurnEvent::turnplayers &&
               !leaver.NetworkBusy();
    }));
    leaver.Leave();
    robots->MarkLeft(last);
    ASSERT_TRUE(robots->PlayToEnd()) << robots->problem();

    const CheckedGame game = CheckGame(gameId);
    ASSERT_FALSE(game.steps.empty());
    const GameState& final = game.Final();
    ASSERT_LT(static_cast<size_t>(seat), final.players.playerslist.size());
    EXPECT_TRUE(final.players.playerslist[static_cast<size_t>(seat)].HasLeftGame());
    EXPECT_NE(final.players.playerslist[static_cast<size_t>(seat)].datagamescore.resultat,
              ScoreResultat::win);
    // The first kept step with the seat gone.
    const auto left = std::find_if(game.steps.begin(), game.steps.end(), [&](const GameState& s) {
        return s.players.playerslist.size() > static_cast<size_t>(seat) &&
               s.players.playerslist[static_cast<size_t>(seat)].HasLeftGame();
    });
    ASSERT_NE(left, game.steps.end()) << "no kept step has the seat gone";
    const long long leftAt = left->gameTurn.gameturnindex;
    if (leave.gameEnds) {
        EXPECT_EQ(final.gameTurn.gameFinishStatus.finishgame, 2);
        EXPECT_LE(final.gameTurn.gameturnindex, leftAt + 1) << "the game went on";
    } else {
        // The server moved for the departed seat, with the robot's move: its world was gone.
        EXPECT_TRUE(std::any_of(game.checks.begin(), game.checks.end(), [&](const auto& c) {
            return c.kind == LogStepKind::Move && c.mover == seat && c.robot && c.step >= leftAt;
        }));
    }
    ExpectRobotsSawTheFinal(*robots, game);
}

INSTANTIATE_TEST_SUITE_P(
    Leaves, RefereedLeaveTest,
    ::testing::Values(LeaveCase{"OneOfThreeTheServerPlaysForIt", GameName::Torva, 3, false},
                      LeaveCase{"OneOfTwoTheGameEnds", GameName::Krevel, 2, true}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(RefereedGamesTest, ARobotThatStopsMovingIsTimedOutAndTheServerMovesForIt) {
    // The shortest move timer there is: 15 s, and the server's two extra seconds.
    OnlineRobots* robots = Robots({GameName::Krevel, 3, 0, 1});
    ASSERT_NE(robots, nullptr);
    ASSERT_TRUE(robots->SignInAll()) << robots->problem();
    ASSERT_TRUE(robots->Open()) << robots->problem();
    const std::string gameId = robots->robot(0).net().game_id();
    OnlineRobot& sleeper = robots->robot(1);
    ASSERT_TRUE(robots->RunUntil([&] { return sleeper.Steps() >= 6; }));
    const int seat = sleeper.world().core().localplayer.dataplayer.playerindex;
    sleeper.SetMoving(false);
    const long long stopped = sleeper.Steps();
    const int sentBefore = taps_[1]->CountOf("gameturn.php");

    // Until the server has moved for the seat once; the log is read a few times a second.
    int rounds = 0;
    long long resumed = 0;
    ASSERT_TRUE(robots->RunUntil(
        [&] {
            if (++rounds % 50 != 0) return false;
            const std::vector<GameState> steps = StepsNow(gameId);
            for (size_t i = 1; i < steps.size(); ++i) {
                const GameTurn& before = steps[i - 1].gameTurn;
                resumed = steps[i].gameTurn.gameturnindex;
                if (resumed > stopped && !StageRules::IsAutomatic(before.gameturnevent) &&
                    before.playerturnindex == seat) {
                    return true;
                }
            }
            return !steps.empty() && steps.back().gameTurn.gameFinishStatus.finishgame > 0;
        },
        60))
        << "the server never moved for the seat that stopped";
    const int sentWhileStopped = taps_[1]->CountOf("gameturn.php") - sentBefore;
    sleeper.SetMoving(true);
    ASSERT_TRUE(robots->PlayToEnd()) << robots->problem();

    const CheckedGame game = CheckGame(gameId);
    ASSERT_FALSE(game.steps.empty());
    // More of the seat's moves than its client sent: the others are the server's.
    EXPECT_GT(game.MovesOf(seat, stopped, resumed), sentWhileStopped);
    ExpectRobotsSawTheFinal(*robots, game);
}

}  // namespace
}  // namespace torva::test
