// Online games on the real server: making one, the lobby listing it, joining it and a full game
// refusing the next, the table poll, the server's deal, a move answered with the state after it,
// chat reaching the other seat, closing, the polls' pace on engine time and what is dropped after
// a stop.
#include <algorithm>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "core/ImaginedCards.h"
#include "core/SeatView.h"
#include "core/StageRules.h"
#include "server/storage/Database.h"
#include "tests/online/support/LiveNetTest.h"
#include "tests/server/support/MadeOnline.h"

namespace torva::test {
namespace {

class NetGamesLiveTest : public LiveNetTest {
protected:
    // `maker` makes a game of `seats` seats and is at its table.
    std::string Make(NetClientWorld& maker, int seats) {
        maker.core().gameState = MadeOnline(GameName::Torva, seats, maker.lp(), 11);
        maker.net().ButtonGameMake();
        EXPECT_TRUE(Pump({&maker}, [&] { return maker.net().repeatTikOntable(); }));
        return maker.net().game_id();
    }

    // The lobby as the client's next poll gives it.
    NetGameLobby PollLobby(NetClientWorld& client) {
        const std::size_t before = client.lobbies.size();
        client.net().TikList();
        EXPECT_TRUE(Pump({&client}, [&] { return client.lobbies.size() > before; }));
        return client.lobbies.empty() ? NetGameLobby{} : client.lobbies.back();
    }

    // The board state as the client's next table poll gives it.
    GameState PollTable(NetClientWorld& client) {
        const std::size_t before = client.tables.size();
        client.net().TikOntable();
        EXPECT_TRUE(Pump({&client}, [&] { return client.tables.size() > before; }));
        return client.tables.empty() ? GameState{} : client.tables.back();
    }

    void Join(NetClientWorld& client, const std::string& gameId) {
        client.net().ButtonGameJoin(gameId);
        EXPECT_TRUE(Pump({&client}, [&] { return client.net().repeatTikOntable(); }));
    }
};

TEST_F(NetGamesLiveTest, MakeListJoinStepChatAndClose) {
    auto maker = SignedInGuest("Maker 1");
    auto joiner = SignedInGuest("Joiner 2");
    auto late = SignedInGuest("Late 3");

    const std::string id = Make(*maker, 2);
    ASSERT_NE(id, "-1");
    EXPECT_FALSE(maker->net().repeatTikList());
    EXPECT_TRUE(maker->log().Contains("try make online game..."));
    EXPECT_TRUE(maker->log().Contains("игра создана, id: " + id));

    const NetGameLobby lobby = PollLobby(*joiner);
    const auto listed = std::find_if(
        lobby.netgameslist.begin(), lobby.netgameslist.end(),
        [&](const NetGame& game) { return game.gameTurn.netindex.value_or("") == id; });
    ASSERT_NE(listed, lobby.netgameslist.end());
    EXPECT_EQ(listed->players.Count(), 2);

    Join(*joiner, id);
    EXPECT_EQ(joiner->net().game_id(), id);
    EXPECT_EQ(joiner->lp().dataplayer.playerindex, 1);
    EXPECT_FALSE(joiner->net().repeatTikList());

    // The game is full now.
    PollLobby(*late);
    late->net().ButtonGameJoin(id);
    ASSERT_TRUE(AwaitMessage(*late, "701")) << Joined(late->messages);
    EXPECT_TRUE(late->net().repeatTikList());
    EXPECT_FALSE(late->net().repeatTikOntable());
    EXPECT_EQ(late->net().game_id(), "-1");

    // Full, the game has begun at step 1; the server deals on a poll once its wait is over.
    GameState board = PollTable(*maker);
    EXPECT_GE(board.gameTurn.gameturnindex, 1);
    EXPECT_EQ(board.players.Count(), 2);
    auto dealt = [](const GameState& s) {
        return s.gameTurn.gameturnindex > 1 &&
               s.gameTurn.gameturnevent == GameTurnEvent::turnplayers;
    };
    for (int polls = 0; polls < 40 && !dealt(board); ++polls) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        board = PollTable(*maker);
    }
    ASSERT_TRUE(dealt(board)) << "step " << board.gameTurn.gameturnindex;
    EXPECT_GT(SeatView::HiddenCount(board), 0) << "the maker sees only its own view";

    // The current player's client fills its view, the robot moves, and the server's answer to
    // the move is the state after it.
    const int seat = board.gameTurn.playerturnindex;
    ASSERT_TRUE(seat == 0 || seat == 1) << seat;
    NetClientWorld& mover = seat == 0 ? *maker : *joiner;
    mover.lp().dataplayer.playerindex = seat;
    const GameState view = seat == 0 ? board : PollTable(*joiner);
    const auto filled = ImaginedCards::Fill(view, GameState{}, seat);
    ASSERT_TRUE(filled);
    mover.core().gameState = filled->state;
    ASSERT_TRUE(StageRules(mover.core()).RobotMove());
    const std::size_t answered = mover.tables.size();
    mover.messages.clear();
    mover.net().Turn();
    ASSERT_TRUE(AwaitMessage(mover, "1101")) << Joined(mover.messages);
    ASSERT_TRUE(Pump({&mover}, [&] { return mover.tables.size() > answered; }));
    EXPECT_GT(mover.tables.back().gameTurn.gameturnindex, view.gameTurn.gameturnindex);
    EXPECT_GT(PollTable(seat == 0 ? *joiner : *maker).gameTurn.gameturnindex,
              view.gameTurn.gameturnindex);

    const std::string makerIndex = maker->lp().netdatalogin.netindex;
    maker->net().ActionSendChat("Привет", joiner->lp().netdatalogin.netindex);
    ASSERT_TRUE(Drain({maker.get()}));
    const GameMessage heard = PollTable(*joiner).gameTurn.gameMessage;
    EXPECT_EQ(heard.text, "Привет");
    EXPECT_EQ(heard.fromindex, makerIndex);

    // Closing: the close request, then a new guest sign-in that ends in the lobby poll.
    maker->messages.clear();
    maker->net().ButtonCloseGame();
    EXPECT_FALSE(maker->net().repeatTikOntable());
    EXPECT_FALSE(maker->net().repeatTikList());  // only once the player's data has come
    EXPECT_TRUE(maker->log().Contains("netindex " + makerIndex));
    EXPECT_TRUE(maker->log().Contains("StopTiks"));
    ASSERT_TRUE(AwaitMessage(*maker, "reg_0")) << Joined(maker->messages);
    EXPECT_EQ(maker->messages.front(), "reg_NO");
    EXPECT_TRUE(maker->net().repeatTikList());
    EXPECT_FALSE(maker->net().repeatTikOntable());
    EXPECT_EQ(maker->net().game_id(), "-1");
    EXPECT_EQ(maker->lp().netdatalogin.netindex, makerIndex);  // the same guest again
    const GameState after = PollTable(*joiner);
    ASSERT_EQ(after.players.Count(), 2);
    EXPECT_TRUE(after.players.playerslist[0].HasLeftGame());
    ExpectNoSecretsLogged(*maker);
    ExpectNoSecretsLogged(*joiner);
}

TEST_F(NetGamesLiveTest, PollsOnceAtEveryWholeSecondOfEngineTime) {
    auto client = SignedInGuest();
    ASSERT_TRUE(client->net().repeatTikList());
    NetTransport& transport = client->transport();
    ASSERT_EQ(transport.PendingTasks(), 0u);
    client->net().Update(0.5);  // the first poll is due at 1
    EXPECT_EQ(transport.PendingTasks(), 0u);
    client->net().Update(4.9);
    EXPECT_EQ(transport.PendingTasks(), 1u);
    EXPECT_EQ(client->net().nextUpdate(), 5);
    client->net().Update(4.95);
    EXPECT_EQ(transport.PendingTasks(), 1u);
    client->net().Update(7.2);  // one frame over two whole seconds: one poll, not three
    EXPECT_EQ(transport.PendingTasks(), 2u);
    EXPECT_EQ(client->net().nextUpdate(), 8);
    ASSERT_TRUE(Drain({client.get()}));
    EXPECT_EQ(client->lobbies.size(), 2u);

    // Both polls in one second; none once stopped.
    client->net().games().repeatTikOntable = true;
    client->net().Update(8.0);
    EXPECT_EQ(transport.PendingTasks(), 2u);
    client->net().StopTiks();
    EXPECT_EQ(transport.PendingTasks(), 0u);
    client->net().Update(9.5);
    EXPECT_EQ(transport.PendingTasks(), 0u);
}

TEST_F(NetGamesLiveTest, FrameSchedulerDrivesThePolls) {
    auto client = SignedInGuest();
    Scheduler scheduler;
    client->net().RunOnFrames(scheduler);
    scheduler.Advance(3.0, 0.25f);  // whole seconds 1, 2 and 3 pass
    EXPECT_EQ(client->transport().PendingTasks(), 3u);
    ASSERT_TRUE(Drain({client.get()}));
    EXPECT_EQ(client->lobbies.size(), 3u);
}

TEST_F(NetGamesLiveTest, NothingArrivesAfterStopTiks) {
    auto maker = SignedInGuest();
    const std::string id = Make(*maker, 2);
    ASSERT_NE(id, "-1");
    maker->messages.clear();
    maker->net().TikOntable();
    maker->net().TikOntable();
    maker->net().StopTiks();
    ASSERT_TRUE(Drain({maker.get()}));
    EXPECT_TRUE(maker->tables.empty());
    EXPECT_TRUE(maker->messages.empty()) << Joined(maker->messages);
    EXPECT_FALSE(maker->transport().runrepeat);
}

TEST_F(NetGamesLiveTest, JoinRefusesWhatIsNotAGameId) {
    auto client = SignedInGuest();
    for (const char* id : {"", "12 OR 1=1", "../../etc", "1\n2"}) {
        client->net().ButtonGameJoin(id);
        EXPECT_EQ(client->transport().PendingTasks(), 0u) << id;
        EXPECT_TRUE(client->net().repeatTikList()) << id;
    }
    EXPECT_TRUE(client->log().Contains("join refused: not a game id"));
}

TEST_F(NetGamesLiveTest, AJoinDropsTheCountersOfTheLastGameBeforeItsFirstState) {
    auto maker = SignedInGuest("Maker 1");
    auto joiner = SignedInGuest("Joiner 2");
    const std::string id = Make(*maker, 2);
    ASSERT_NE(id, "-1");
    // What a finished game leaves behind on the joiner's world.
    joiner->core().flagslocal.turnscount = 240;
    joiner->core().flagslocal.stopgame = true;
    joiner->core().gameState.gameTurn.gameturnindex = 240;
    joiner->core().gameState.gameTurn.gameFinishStatus.finishgame = 1;
    Join(*joiner, id);
    EXPECT_EQ(joiner->core().flagslocal.turnscount, 0);
    EXPECT_FALSE(joiner->core().flagslocal.stopgame);
    EXPECT_EQ(joiner->core().gameState.gameTurn.gameFinishStatus.finishgame, 0);
    // The new game's first step is new to it.
    const GameState first = PollTable(*joiner);
    EXPECT_GE(first.gameTurn.gameturnindex, 1);
    EXPECT_GT(first.gameTurn.gameturnindex, joiner->core().flagslocal.turnscount);
}

TEST_F(NetGamesLiveTest, AJoinOfAGameGoneBackToTheLobby) {
    auto maker = SignedInGuest();
    auto joiner = SignedInGuest();
    const std::string id = Make(*maker, 2);
    maker->net().ButtonCloseGame();  // the maker leaves its waiting game: it ends
    ASSERT_TRUE(AwaitMessage(*maker, "reg_0"));
    joiner->net().ButtonGameJoin(id);
    ASSERT_TRUE(AwaitMessage(*joiner, "701")) << Joined(joiner->messages);
    EXPECT_TRUE(joiner->net().repeatTikList());
}

}  // namespace
}  // namespace torva::test
