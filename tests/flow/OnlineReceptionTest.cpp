// The online road of the turn authority and the stage machine, fed with board states of real
// games polled from the relay: which parts of a state apply, which step runs on which client, the
// clock taken from the server's seconds, departed players, the end, and hostile states refused.
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Json.h"
#include "engine/Log.h"
#include "flow/BoardStateCheck.h"
#include "tests/flow/OnlineWorld.h"

namespace torva::test {
namespace {

constexpr int kSeats = 3;

// A state of a running three-seat game, as the relay holds it once `wanted` holds.
GameState RunningState(const std::function<bool(const GameState&)>& wanted,
                       GameName variant = GameName::Torva, std::uint64_t seed = 3) {
    OnlineTable table(kSeats, seed);
    table.Open(variant);
    GameState found;
    table.RunUntil(
        [&] {
            if (table.relay.state().gameTurn.gameturnindex < 1 || !wanted(table.relay.state())) {
                return false;
            }
            found = table.relay.state();
            return true;
        },
        3000);
    return found;
}

// A move is open in a game under way (the clock counts from step 3).
bool InTurn(const GameState& state, int current) {
    const GameTurn& turn = state.gameTurn;
    return turn.gameturnindex >= 3 && turn.gameturnevent == GameTurnEvent::turnplayers &&
           turn.playerturnindex == current && !state.cardsonfield.fieldlist.empty() &&
           !state.cardsonfield.fieldlist.front().cardslist.empty();
}

std::string Json(const GameState& state) {
    return json::Write(state);
}

TEST(OnlineReception, TheSameStateTwiceRunsTheStepOnceAndTheTickTwice) {
    OnlineTable table(kSeats, 3);
    table.Open(GameName::Torva);
    const GameState begun = table.relay.state();
    ASSERT_EQ(begun.gameTurn.gameturnindex, 1);
    ASSERT_EQ(begun.gameTurn.gameturnevent, GameTurnEvent::firstturn);
    struct Case {
        const char* name;
        int seat;
        size_t sent;
    };
    for (const Case& c : {Case{"the stage host deals", 0, 1}, Case{"another client", 1, 0}}) {
        SCOPED_TRACE(c.name);
        OnlineWorld client(c.seat, 9);
        EXPECT_TRUE(client.Receive(begun));
        EXPECT_TRUE(client.Receive(begun));
        EXPECT_EQ(client.steps, 1);
        EXPECT_EQ(client.ticks, 2);
        EXPECT_EQ(client.core().flagslocal.turnscount, 1);
        client.TickUntilSent(3);
        client.Tick(3);
        EXPECT_EQ(client.outbox.size(), c.sent);
        if (c.sent == 1) {
            EXPECT_EQ(client.outbox[0].gameTurn.gameturnindex, 1) << "the server numbers it";
            EXPECT_EQ(client.outbox[0].gameTurn.gameturnevent, GameTurnEvent::preparecards);
        }
    }
}

TEST(OnlineReception, WhileTheGameWaitsTheSettingsFollowTheServerAndNoStepRuns) {
    OnlineWorld maker(0, 2);
    maker.MakeGame(GameName::Krevel, kSeats);
    ASSERT_EQ(maker.begins, 1);
    EXPECT_EQ(maker.steps, 0) << "the game begins when the server's state comes back";
    EXPECT_EQ(maker.state().gameTurn.gameturnindex, 0);
    Relay relay;
    relay.Make(maker.state());

    OnlineWorld joiner(1, 4);
    const std::string cardsBefore = json::Write(joiner.state().cardsonfield);
    GameState waiting = relay.Poll(1);
    for (bool onlyfriends : {false, true}) {
        waiting.gameSettings.onlyfriends = onlyfriends;
        EXPECT_TRUE(joiner.Receive(waiting));
        EXPECT_EQ(json::Write(joiner.state().gameSettings), json::Write(waiting.gameSettings));
        EXPECT_EQ(json::Write(joiner.state().players), json::Write(waiting.players));
    }
    EXPECT_EQ(joiner.state().gameSettings.indexgamename, GameName::Krevel);
    EXPECT_EQ(json::Write(joiner.state().cardsonfield), cardsBefore);
    EXPECT_EQ(joiner.steps, 0);
    EXPECT_EQ(joiner.ticks, 2);
    EXPECT_EQ(joiner.core().flagslocal.turnscount, 0);
    joiner.Tick(3);
    EXPECT_TRUE(joiner.outbox.empty());
}

TEST(OnlineReception, TheStageHostPlaysForADepartedCurrentPlayerOncePerStep) {
    struct Case {
        const char* name;
        int departed;
        int receiver;
        size_t sent;
    };
    const std::vector<Case> cases = {
        {"the host plays for the last seat", 2, 0, 1},
        {"another client leaves it", 2, 1, 0},
        {"the host left: the next seat plays", 0, 1, 1},
        {"the host left: a later seat leaves it", 0, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameState state = RunningState([&](const GameState& s) { return InTurn(s, c.departed); });
        ASSERT_GT(state.gameTurn.gameturnindex, 0);
        state.players.playerslist[static_cast<size_t>(c.departed)].netdatalogin.status =
            PlayerNetStatus::leftgame;
        OnlineWorld client(c.receiver, 5);
        ASSERT_TRUE(client.Receive(state));
        ASSERT_TRUE(client.Receive(state)) << "the same step again, before the server answers";
        client.Tick(3);
        ASSERT_EQ(client.outbox.size(), c.sent);
        if (c.sent == 0) continue;
        const GameState& sent = client.outbox[0];
        EXPECT_TRUE(client.world.log().Contains("игрок покинул игру во время своего хода."));
        EXPECT_FALSE(sent.gameTurn.turnPlayers[static_cast<size_t>(c.departed)].isturn);
        std::string why;
        EXPECT_TRUE(StateValidator::IsPlayable(sent, &why)) << why;
        EXPECT_EQ(sent.gameTurn.gameturnindex, state.gameTurn.gameturnindex);
    }
}

TEST(OnlineReception, FewerThanTwoPlayersLeftEndTheGameOnce) {
    GameState state = RunningState([](const GameState& s) { return InTurn(s, 1); });
    ASSERT_GT(state.gameTurn.gameturnindex, 0);
    for (int seat : {1, 2}) {
        state.players.playerslist[static_cast<size_t>(seat)].netdatalogin.status =
            PlayerNetStatus::leftgame;
    }
    OnlineWorld client(0, 6);
    ASSERT_TRUE(client.Receive(state));
    EXPECT_EQ(client.state().gameTurn.gameFinishStatus.finishgame, 2);
    EXPECT_EQ(client.ended, 1);
    EXPECT_EQ(client.observer.Count("ShowResult"), 1);
    const Player& own = client.state().players.playerslist[0];
    EXPECT_EQ(client.core().localplayer.datagamescore.resultat, own.datagamescore.resultat)
        << "the score sent is the local player's";
    EXPECT_EQ(client.state().players.playerslist[2].datagamescore.resultat, ScoreResultat::outgame);

    GameState later = state;
    ++later.gameTurn.gameturnindex;
    client.Receive(state);
    client.Receive(later);
    client.Tick(3);
    EXPECT_EQ(client.ended, 1) << "the game ends once";
    EXPECT_EQ(client.observer.Count("ShowResult"), 1);
    EXPECT_TRUE(client.outbox.empty());
}

TEST(OnlineTime, OnlyAnExactMinusTwoFromTheServerPlaysACardOnTheMoversOwnClient) {
    const GameState state = RunningState([](const GameState& s) { return InTurn(s, 1); });
    ASSERT_GT(state.gameTurn.gameturnindex, 0);
    ASSERT_EQ(state.gameSettings.CountTimer(), 30);
    struct Case {
        const char* name;
        int receiver;
        std::vector<int> seconds;  // the server's seconds of the wait, poll by poll
        size_t sent;
    };
    const std::vector<Case> cases = {
        {"the mover's client at -2", 1, {0, 29, 30, 31, 32}, 1},
        {"another client at -2", 2, {0, 29, 30, 31, 32}, 0},
        {"the stage host at -2", 0, {0, 29, 30, 31, 32}, 0},
        {"a jump from -1 to -3", 1, {0, 31, 33}, 0},
        {"still time", 1, {0, 10, 25}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnlineWorld client(c.receiver, 7);  // a person: the move waits for input
        for (int second : c.seconds) {
            GameState polled = state;
            polled.gameTurn.timestreamsecond = second;
            ASSERT_TRUE(client.Receive(polled));
        }
        client.Tick(0.1f);
        ASSERT_EQ(client.outbox.size(), c.sent);
        if (c.sent == 1) {
            EXPECT_FALSE(client.outbox[0].gameTurn.turnPlayers[1].isturn) << "the move is made";
            EXPECT_EQ(client.observer.Count("SetTextFast:index12/0"), 1) << "time is over";
        }
    }
}

TEST(OnlineTime, AGameWithoutALimitShowsNoClock) {
    GameState state = RunningState([](const GameState& s) { return InTurn(s, 2); });
    ASSERT_GT(state.gameTurn.gameturnindex, 0);
    state.gameSettings.indextimerstarted = 0;
    state.gameTurn.timestreamsecond = 32;
    OnlineWorld client(2, 7);
    ASSERT_TRUE(client.Receive(state));
    client.Tick(0.1f);
    EXPECT_EQ(client.observer.Count("SetTimerText:0"), 1);
    EXPECT_TRUE(client.outbox.empty());
}

// One hostile change of a received state of a later step.
struct Hostile {
    const char* name;
    std::function<void(GameState&)> change;
};

// The first hand that holds a card (a running game always has one).
Cards& FirstHand(GameState& s) {
    for (Cards& hand : s.cardsonfield.cardshandlist) {
        if (!hand.cardslist.empty()) return hand;
    }
    ADD_FAILURE() << "no hand holds a card";
    return s.cardsonfield.deck;
}

const std::vector<Hostile>& HostileStates() {
    static const std::vector<Hostile> cases = {
        {"an unknown stage", [](GameState& s) { s.gameTurn.gameturnevent = GameTurnEvent{99}; }},
        {"a negative stage", [](GameState& s) { s.gameTurn.gameturnevent = GameTurnEvent{-1}; }},
        {"the turn at no seat", [](GameState& s) { s.gameTurn.playerturnindex = kSeats; }},
        {"the turn at a huge seat", [](GameState& s) { s.gameTurn.playerturnindex = INT_MIN; }},
        {"the trick at no seat", [](GameState& s) { s.gameTurn.playertrickindex = -2; }},
        {"a card past the deck", [](GameState& s) { FirstHand(s).cardslist.at(0).cardindex = 60; }},
        {"a negative card", [](GameState& s) { FirstHand(s).cardslist.at(0).cardindex = -7; }},
        {"a card twice",
         [](GameState& s) {
             s.cardsonfield.beatoff.cardslist.push_back(FirstHand(s).cardslist.at(0));
         }},
        {"a lost card", [](GameState& s) { FirstHand(s).cardslist.pop_back(); }},
        {"a hand short", [](GameState& s) { s.cardsonfield.cardshandlist.pop_back(); }},
        {"a trick pile too many",
         [](GameState& s) { s.cardsonfield.cardstricklist.emplace_back(); }},
        {"a turn entry short", [](GameState& s) { s.gameTurn.turnPlayers.pop_back(); }},
        {"a throw line past the lines", [](GameState& s) { s.cardsonfield.throwline = 40; }},
        {"a negative cover line", [](GameState& s) { s.cardsonfield.coverline = -1; }},
        {"thirteen seats",
         [](GameState& s) {
             s.players.playerslist.resize(13);
             s.gameSettings.indexmaxplayers = 11;
         }},
        {"one seat",
         [](GameState& s) {
             s.players.playerslist.resize(1);
             s.gameSettings.indexmaxplayers = -1;
         }},
        {"no seats", [](GameState& s) { s.players.playerslist.clear(); }},
        {"settings for four players", [](GameState& s) { s.gameSettings.indexmaxplayers = 2; }},
        {"a seat carrying another index",
         [](GameState& s) { s.players.playerslist[1].dataplayer.playerindex = 7; }},
        {"not an online game",
         [](GameState& s) { s.gameSettings.indexgametype = GameType::Single; }},
        {"a deck of another size", [](GameState& s) { s.gameSettings.maxcardsindeck = 37; }},
        {"a negative step index", [](GameState& s) { s.gameTurn.gameturnindex = -1; }},
        {"a huge step index", [](GameState& s) { s.gameTurn.gameturnindex = INT_MAX; }},
        {"a step index past any game",
         [](GameState& s) { s.gameTurn.gameturnindex = BoardStateCheck::kMostSteps + 1; }},
        {"a waiting game once begun", [](GameState& s) { s.gameTurn.gameturnindex = 0; }},
        {"an older step with a seat fewer",
         [](GameState& s) {
             s.gameTurn.gameturnindex -= 2;
             s.players.playerslist.pop_back();
             s.gameSettings.indexmaxplayers = 0;
         }},
    };
    return cases;
}

TEST(OnlineReception, AnImpossibleStateIsRefusedAndTheLastGoodStateStays) {
    const GameState good = RunningState([](const GameState& s) { return InTurn(s, 2); });
    ASSERT_GT(good.gameTurn.gameturnindex, 0);
    OnlineWorld client(1, 8);
    ASSERT_TRUE(client.Receive(good));
    const std::string kept = Json(client.state());
    const int steps = client.steps;
    const int ticks = client.ticks;
    for (const Hostile& c : HostileStates()) {
        SCOPED_TRACE(c.name);
        GameState hostile = good;
        ++hostile.gameTurn.gameturnindex;
        c.change(hostile);
        const size_t lines = client.world.log().Lines().size();
        EXPECT_FALSE(client.Receive(hostile));
        EXPECT_EQ(Json(client.state()), kept);
        EXPECT_EQ(client.core().flagslocal.turnscount, good.gameTurn.gameturnindex);
        EXPECT_EQ(client.steps, steps);
        EXPECT_EQ(client.ticks, ticks) << "nothing of a refused state is acted on";
        const auto& log = client.world.log().Lines();
        ASSERT_EQ(log.size(), lines + 1);
        EXPECT_EQ(log.back().rfind("board state refused: ", 0), 0u) << log.back();
    }
    GameState next = good;
    next.gameTurn.timestreamsecond = 4;
    EXPECT_TRUE(client.Receive(next)) << "a good state is taken again";
    EXPECT_EQ(client.state().gameTurn.timestreamsecond, 4);
}

TEST(OnlineReception, AnOlderStepTakesTheSeatsAndKeepsTheGameFieldsOfThisClient) {
    const GameState good = RunningState([](const GameState& s) { return InTurn(s, 2); });
    ASSERT_GT(good.gameTurn.gameturnindex, 0);
    OnlineWorld client(1, 8);
    ASSERT_TRUE(client.Receive(good));
    // As a step made here and not yet sent leaves it.
    client.state().players.playerslist[0].datagamescore.score = 77;
    client.state().gameTurn.playerturnindex = 0;

    GameState older = good;
    older.gameTurn.timestreamsecond = 12;
    older.players.playerslist[0].datagamescore.score = 1;
    older.players.playerslist[2].netdatalogin.status = PlayerNetStatus::leftgame;
    older.players.playerslist[0].dataplayer.playername = "Renamed";
    ASSERT_TRUE(client.Receive(older));
    const auto& seats = client.state().players.playerslist;
    EXPECT_TRUE(seats[2].HasLeftGame());
    EXPECT_EQ(seats[0].dataplayer.playername, "Renamed");
    EXPECT_EQ(seats[0].datagamescore.score, 77);
    EXPECT_EQ(client.state().gameTurn.playerturnindex, 0);
    EXPECT_EQ(client.state().gameTurn.timestreamsecond, 12);
    EXPECT_EQ(client.steps, 1);
    EXPECT_EQ(client.ticks, 2);
}

TEST(OnlineReception, AChatLineShowsOnceAtItsSendersSeat) {
    GameState state = RunningState([](const GameState& s) { return InTurn(s, 1); });
    ASSERT_GT(state.gameTurn.gameturnindex, 0);
    OnlineWorld client(0, 8);
    state.gameTurn.gameMessage = GameMessage{"", "Привет", OnlineWorld::NetIndex(2)};
    ASSERT_TRUE(client.Receive(state));
    state.gameTurn.gameMessage = GameMessage{};
    ASSERT_TRUE(client.Receive(state));
    EXPECT_EQ(client.observer.Count("ShowChatMessage:2:Привет"), 1);
}

TEST(OnlineAuthority, AStepGoesToTheServerUnnumberedAndLeavingClosesTheGame) {
    const GameState state = RunningState([](const GameState& s) { return InTurn(s, 0); });
    ASSERT_GT(state.gameTurn.gameturnindex, 0);
    OnlineWorld client(1, 8);
    ASSERT_TRUE(client.Receive(state));
    client.server.ServerSendTurn();
    ASSERT_EQ(client.outbox.size(), 1u);
    EXPECT_EQ(client.state().gameTurn.gameturnindex, state.gameTurn.gameturnindex);
    EXPECT_EQ(client.steps, 1);

    client.game->LeaveGame();
    EXPECT_EQ(client.left, 1);
    GameState next = state;
    ++next.gameTurn.gameturnindex;
    client.Receive(next);
    EXPECT_EQ(client.observer.Count("ShowTurnPlayer:0"), 1) << "a left game runs no more steps";
}

TEST(OnlineAuthority, LeavingALocalGameAsksNothingOfTheOnlineClient) {
    FlowWorld local;
    int asked = 0;
    local.server.OnlineGameLeft.Add([&] { ++asked; });
    local.server.OnlineBegin.Add([&] { ++asked; });
    local.NewGame(FlowSetup{});
    local.game->LeaveGame();
    EXPECT_EQ(asked, 0);
}

}  // namespace
}  // namespace torva::test
