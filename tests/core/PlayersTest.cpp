// Tests of the seats and the turn order: the next player in a trick, the end of a trick, the leader
// of a deal and of a trick, departures, and whether the person at this device may act.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/CoreController.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "tests/support/TestWorld.h"

namespace torva::test {
namespace {

constexpr ScoreResultat kOut = ScoreResultat::outgame;

// A table of four seats on a fresh world.
class PlayersFixture : public ::testing::Test {
protected:
    PlayersFixture() { SetUpTable(state(), 4, ParseCards("6T")[0]); }

    GameState& state() { return world.state(); }
    GameTurn& turn() { return state().gameTurn; }
    Player& seat(int index) { return state().players.playerslist[static_cast<size_t>(index)]; }
    PlayersController& players() { return world.core().playersController; }

    // Marks the seats of the text: "m" moved, "o" outgame, "l" left the game, "." still in the
    // trick.
    void Mark(const std::string& marks) {
        for (size_t i = 0; i < marks.size(); ++i) {
            Player& player = seat(static_cast<int>(i));
            turn().turnPlayers[i].isturn = marks[i] != 'm';
            if (marks[i] == 'o') player.datagamescore.resultat = kOut;
            if (marks[i] == 'l') player.netdatalogin.status = PlayerNetStatus::leftgame;
        }
    }

    TestWorld world;
};

struct NextCase {
    const char* marks;
    int current;
    int expected;
};

TEST_F(PlayersFixture, NextPlayerInTheTrick) {
    const std::vector<NextCase> cases = {
        {"....", 3, 0},                    // wraps after the last seat
        {"....", 0, 1},  {"....", -1, 0},  // before the first deal
        {".mmm", 3, 0},                    // leader 1 and seats 2, 3 have moved
        {"..mm", 3, 0},  {"o...", 3, 1},   // outgame is skipped
        {"ll..", 3, 2},                    // left the game is skipped
        {"m.lo", 1, 1},   // only the current seat is still to move: it comes round again
        {"mmmm", 1, -1},  // nobody left in the trick
        {"oolm", 3, -1},
    };
    for (const auto& c : cases) {
        SetUpTable(state(), 4, ParseCards("6T")[0]);
        Mark(c.marks);
        turn().playerturnindex = c.current;
        EXPECT_EQ(players().LookNextPlayerInGame(), c.expected)
            << c.marks << " after " << c.current;
    }
}

TEST_F(PlayersFixture, NextPlayerWithoutTurnEntriesIsNone) {
    turn().turnPlayers.clear();  // a damaged state: no entry says who is still to move
    turn().playerturnindex = 1;
    EXPECT_EQ(players().LookNextPlayerInGame(), -1);
}

TEST_F(PlayersFixture, MoveToNextPlayerMovesAndLogsTheTurn) {
    turn().playerturnindex = 3;
    players().MoveToNextPlayer();
    EXPECT_EQ(turn().playerturnindex, 0);
    EXPECT_EQ(world.log().Lines().back(), "turn 0");

    Mark("mmmm");
    players().MoveToNextPlayer();  // nobody found: the current seat stays
    EXPECT_EQ(turn().playerturnindex, 0);
    EXPECT_EQ(world.log().Lines().back(), "turn 0");
}

TEST_F(PlayersFixture, ATrickEndsWhenEveryoneStillInTheGameHasMoved) {
    // Leader 1, seats 2 and 3 moved; now seat 0 moves.
    Mark(".mmm");
    turn().playerturnindex = 3;
    players().MoveToNextPlayer();
    ASSERT_EQ(turn().playerturnindex, 0);
    turn().turnPlayers[0].isturn = false;
    EXPECT_TRUE(players().CheckMovePlayersIsEndTurn());
    turn().turnPlayers[1].isturn = true;  // had seat 1 not moved, the trick would go on
    EXPECT_FALSE(players().CheckMovePlayersIsEndTurn());
}

TEST_F(PlayersFixture, EndOfTrickCases) {
    const std::vector<std::pair<const char*, bool>> cases = {
        {"mmmm", true},  {"m.mm", false},
        {"mmmo", true},   // an outgame seat still marked to move does not hold the trick open
        {"mmml", false},  // one who left but is not yet counted out still does
        {"....", false},
    };
    for (const auto& [marks, expected] : cases) {
        SetUpTable(state(), 4, ParseCards("6T")[0]);
        Mark(marks);
        EXPECT_EQ(players().CheckMovePlayersIsEndTurn(), expected) << marks;
    }
}

TEST_F(PlayersFixture, FirstTurnOfTheGameDrawsARandomLeader) {
    std::set<int> leaders;
    for (std::uint64_t seed = 1; seed <= 64; ++seed) {
        world.random().Seed(seed);
        world.log().Clear();
        turn().gameturnindex = 2;
        turn().playertrickindex = 1;
        players().FirstTurn();
        const int leader = turn().playerturnindex;
        ASSERT_GE(leader, 0);
        ASSERT_LT(leader, 4);
        EXPECT_EQ(turn().playertrickindex, leader);
        ASSERT_EQ(world.log().Lines().size(), 2u);
        EXPECT_EQ(world.log().Lines()[0], "count 4");
        EXPECT_EQ(world.log().Lines()[1], "who first " + std::to_string(leader));
        leaders.insert(leader);
    }
    EXPECT_EQ(leaders.size(), 4u);  // every seat can lead
}

TEST_F(PlayersFixture, LaterDealsAreLedByTheTrickHolder) {
    for (int step : {3, 4, 50}) {
        world.log().Clear();
        turn().gameturnindex = step;
        turn().playerturnindex = 0;
        turn().playertrickindex = 2;
        players().FirstTurn();
        EXPECT_EQ(turn().playerturnindex, 2) << step;
        EXPECT_EQ(turn().playertrickindex, 2) << step;
        EXPECT_FALSE(world.log().Contains("count 4")) << step;
    }
}

struct LeaderCase {
    const char* marks;
    int holder;
    int expected;
};

TEST_F(PlayersFixture, LeaderAfterATrickSkipsPlayersNoLongerInTheGame) {
    const std::vector<LeaderCase> cases = {
        {"....", 2, 2},   {"..l.", 2, 3},  // the holder has left: the next player in the game leads
        {"...o", 3, 0},                    // wraps after the last seat
        {"l.ll", 2, 1},   {"mmmm", 1, 1},  // having moved does not matter between tricks
        {"lool", 2, 2},                    // nobody in the game: stays on the holder
        {"lool", -1, -1}, {"l...", -1, 1},  // no holder yet: the first player in the game
    };
    for (const auto& c : cases) {
        SetUpTable(state(), 4, ParseCards("6T")[0]);
        Mark(c.marks);
        turn().playerturnindex = 0;
        turn().playertrickindex = c.holder;
        players().SetTurnPlayerByTrick();
        EXPECT_EQ(turn().playerturnindex, c.expected) << c.marks;
        EXPECT_EQ(turn().playertrickindex, c.expected) << c.marks;
    }
}

TEST_F(PlayersFixture, FirstTurnOfALaterDealSkipsAHolderWhoLeft) {
    Mark(".l..");
    turn().gameturnindex = 7;
    turn().playertrickindex = 1;
    players().FirstTurn();
    EXPECT_EQ(turn().playerturnindex, 2);
    EXPECT_EQ(turn().playertrickindex, 2);
}

TEST_F(PlayersFixture, SeatByNetIndex) {
    for (int index = 0; index < 4; ++index) {
        seat(index).netdatalogin.netindex = "n" + std::to_string(10 + index);
    }
    seat(3).netdatalogin.netindex = "n11";
    EXPECT_EQ(players().GetIndexPlayerArrowByNetIndex("n12"), 2);
    EXPECT_EQ(players().GetIndexPlayerArrowByNetIndex("n11"), 1);  // the first one wins
    EXPECT_EQ(players().GetIndexPlayerArrowByNetIndex("n99"), 0);
    EXPECT_EQ(players().GetIndexPlayerArrowByNetIndex(""), 0);
}

struct CurrentTurnCase {
    GameType type;
    int current;
    int localseat;
    bool expected;
};

TEST_F(PlayersFixture, MayThePersonAtThisDeviceAct) {
    const std::vector<CurrentTurnCase> cases = {
        {GameType::Single, 0, 2, true},   {GameType::Single, 1, 1, false},
        {GameType::Single, -1, 0, false}, {GameType::Friend, 0, 0, false},
        {GameType::Friend, 2, 2, false},  {GameType::Net, 2, 2, true},
        {GameType::Net, 0, 2, false},     {GameType::Tutorial, 0, 0, false},
    };
    for (const auto& c : cases) {
        state().gameSettings.indexgametype = c.type;
        turn().playerturnindex = c.current;
        world.core().localplayer.dataplayer.playerindex = c.localseat;
        EXPECT_EQ(players().IsCurrentTurn(), c.expected)
            << "type " << ToInt(c.type) << " seat " << c.current;
    }
}

TEST_F(PlayersFixture, TheCurrentPlayerWhoLeftIsReportedAndLogged) {
    seat(1).dataplayer.playername = "Bob";
    seat(1).netdatalogin.status = PlayerNetStatus::leftgame;
    seat(2).netdatalogin.status = PlayerNetStatus::leftgame;

    turn().playerturnindex = 1;
    const std::vector<Player*> left = players().MarkLeftCurrentTurnPlayers();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0], &seat(1));
    EXPECT_EQ(world.log().Lines().back(), "Bob игрок покинул");

    world.log().Clear();
    turn().playerturnindex = 0;  // seat 2 left too, but is not to move
    EXPECT_TRUE(players().MarkLeftCurrentTurnPlayers().empty());
    seat(0).netdatalogin.status = PlayerNetStatus::leftgame;
    turn().playerturnindex = -1;  // before the first deal nobody is to move
    EXPECT_TRUE(players().MarkLeftCurrentTurnPlayers().empty());
    EXPECT_TRUE(world.log().Lines().empty());
}

TEST_F(PlayersFixture, CountingThoseStillHereMarksTheLeftOnesOutgame) {
    Mark(".l.l");
    seat(0).datagamescore.resultat = ScoreResultat::win;
    EXPECT_EQ(players().CheckCountPlayersNoOutGame(), 4);
    EXPECT_EQ(players().CheckCountPlayersNoLeftGame(), 2);
    EXPECT_EQ(seat(1).datagamescore.resultat, kOut);
    EXPECT_EQ(seat(3).datagamescore.resultat, kOut);
    EXPECT_EQ(seat(0).datagamescore.resultat, ScoreResultat::win);
    EXPECT_EQ(seat(2).datagamescore.resultat, ScoreResultat{-1});
    EXPECT_EQ(players().CheckCountPlayersNoOutGame(), 2);
}

TEST_F(PlayersFixture, TheRobotDeviceIsTheFirstPlayerStillHere) {
    Mark("ll..");
    EXPECT_EQ(players().GetIndexNextPlayerForRobot(), &seat(2));
    Mark("llll");
    EXPECT_EQ(players().GetIndexNextPlayerForRobot(), nullptr);
}

TEST_F(PlayersFixture, PreparePlayersAndTurnBuildFreshSeats) {
    seat(0).dataplayer.playername = "old";
    state().gameSettings.indexmaxplayers = 1;
    players().PreparePlayers();
    players().PrepareTurn();
    ASSERT_EQ(state().players.Count(), 3);
    for (int index = 0; index < 3; ++index) {
        const Player& player = seat(index);
        EXPECT_EQ(player.dataplayer.playerindex, index);
        EXPECT_EQ(player.netdatalogin.netindex, std::to_string(index));
        EXPECT_EQ(player.dataplayer.playertype, PlayerType::Human);
        EXPECT_TRUE(player.dataplayer.playername.empty());
        EXPECT_EQ(player.datagamescore.resultat, ScoreResultat{-1});
        EXPECT_EQ(player.datagamescore.date, "2026/12/23 10:00:00");  // the world's clock
    }
    ASSERT_EQ(turn().turnPlayers.size(), 3u);
    for (const TurnPlayers& entry : turn().turnPlayers) {
        EXPECT_EQ(entry.turntype, PlayerTurnType{-1});
        EXPECT_EQ(entry.turnevent, PlayerTurnEvent{-1});
        EXPECT_TRUE(entry.isturn);
    }
}

TEST_F(PlayersFixture, PreparingBeyondTheSeatLimitGivesTwelveSeats) {
    state().gameSettings.indexmaxplayers = 1000000;
    players().PreparePlayers();
    players().PrepareTurn();
    EXPECT_EQ(state().players.Count(), kSeatLimit);
    EXPECT_EQ(turn().turnPlayers.size(), static_cast<size_t>(kSeatLimit));
}

TEST_F(PlayersFixture, TurnTypesAndFreshTrickFlags) {
    turn().playerturnindex = 2;
    Mark("mmm.");
    for (TurnPlayers& entry : turn().turnPlayers) entry.turnevent = PlayerTurnEvent::Pass;
    for (int index = 0; index < 4; ++index)
        seat(index).datagamescore.messageevent = GameHistoryEnyEvent::smallmoskva;

    players().SetTurntypePlayers();
    players().DropStatusPlayers();
    players().DropEventPlayers();

    for (int index = 0; index < 4; ++index) {
        const TurnPlayers& entry = turn().turnPlayers[static_cast<size_t>(index)];
        EXPECT_EQ(entry.turntype, index == 2 ? PlayerTurnType::Throw : PlayerTurnType::Cover);
        EXPECT_EQ(entry.turnevent, PlayerTurnEvent::Turn);
        EXPECT_TRUE(entry.isturn);
        EXPECT_EQ(seat(index).datagamescore.messageevent, GameHistoryEnyEvent{-1});
    }
}

TEST_F(PlayersFixture, LookupsByABadSeatFindNothing) {
    turn().playerturnindex = 7;
    turn().playertrickindex = -3;
    EXPECT_EQ(players().GetCurrentlyTurnPlayer(), nullptr);
    EXPECT_EQ(players().GetCurrentlyPlayerTrick(), nullptr);
    EXPECT_EQ(players().GetPlayerByListIndex(4), nullptr);
    EXPECT_EQ(players().GetPlayerByListIndex(3), &seat(3));
    EXPECT_FALSE(players().IsCurrentTurn());
    EXPECT_TRUE(players().MarkLeftCurrentTurnPlayers().empty());
    players().SetTurntypePlayers();  // no Throw entry, nothing out of range
    for (const TurnPlayers& entry : turn().turnPlayers) {
        EXPECT_EQ(entry.turntype, PlayerTurnType::Cover);
    }
}

}  // namespace
}  // namespace torva::test
