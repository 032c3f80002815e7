// The online road of the turn authority and the stage machine, fed with board states of real
// games refereed by the relay: which parts of a state apply, that no client runs a stage, plays
// for another or ends the game itself, the clock taken from the server's seconds, the end, and
// hostile states refused.
#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/SeatView.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "flow/BoardStateCheck.h"
#include "tests/flow/OnlineWorld.h"

namespace torva::test {
namespace {

// Checks how a client treats board states that come from the server. A test plays a simulated
// online table to a wanted moment, copies that state, changes it or cuts it down to one seat's
// view, and hands it to a fresh client through Receive. The client's counters then tell the
// outcome: steps for a step that was run, ticks for a state that was accepted, outbox for what it
// tried to send. A repeated step adds a tick and no step, and a refused state adds neither. The
// three seats are shared by the table, the receivers and the changed states.
constexpr int kSeats = 3;

// A state of a running three-seat game, as the relay holds it once `wanted` holds.
GameState RunningState(const std::function<bool(const GameState&)>& wanted,
                       GameName variant = GameName::Torva, std::uint64_t seed = 3) {
    OnlineTable table(kSeats, seed);
    table.Open(variant);
    GameState found;
    // The condition also does the work: it copies the state at the moment it matches, since the
    // table is gone once this function returns.
    table.RunUntil(
        [&] {
            // States from before the first step are turned away first, so `wanted` may assume a
            // game that has begun.
            if (table.relay.state().gameTurn.gameturnindex < 1 || !wanted(table.relay.state())) {
                return false;
            }
            found = table.relay.state();
            return true;
        },
        3000);
    // If the moment never came, this is still a default state with step index 0. That is why
    // callers first assert an index above 0.
    return found;
}

// A move is open in a game under way (the clock counts from step 3).
bool InTurn(const GameState& state, int current) {
    const GameTurn& turn = state.gameTurn;
    // Besides the right seat this asks for cards on the lead line, so the mover is answering a
    // lead. The check for an empty fieldlist must come before front(), which is undefined on an
    // empty vector.
    return turn.gameturnindex >= 3 && turn.gameturnevent == GameTurnEvent::turnplayers &&
           turn.playerturnindex == current && !state.cardsonfield.fieldlist.empty() &&
           !state.cardsonfield.fieldlist.front().cardslist.empty();
}

std::string Json(const GameState& state) {
    // Writes the whole state as one text, so a single comparison notices a change in any written
    // field.
    return json::Write(state);
}

// A step index runs its step once, however often the server repeats the state, while the tick
// follows every poll. Seat 0 is included because it is the seat that might take the dealing on
// itself.
TEST(OnlineReception, TheSameStateTwiceRunsTheStepOnceAndTheTickTwice) {
    OnlineTable table(kSeats, 3);
    table.Open(GameName::Torva);
    const GameState begun = table.relay.state();
    ASSERT_EQ(begun.gameTurn.gameturnindex, 1);
    ASSERT_EQ(begun.gameTurn.gameturnevent, GameTurnEvent::firstturn);
    for (int seat : {0, 1}) {
        SCOPED_TRACE("seat " + std::to_string(seat));
        OnlineWorld client(seat, 9);
        const GameState view = SeatView::Of(begun, seat);
        EXPECT_TRUE(client.Receive(view));
        EXPECT_TRUE(client.Receive(view));
        EXPECT_EQ(client.steps, 1);
        EXPECT_EQ(client.ticks, 2);
        // Holds the index of the last step taken, here 1, and the repeat leaves it there.
        EXPECT_EQ(client.core().flagslocal.turnscount, 1);
        // Three seconds are well beyond the 0.5 s after which a local game sends its next step, so
        // a client that ran the stage itself would have sent something.
        client.Tick(3);
        EXPECT_TRUE(client.outbox.empty()) << "the server deals, not the first seat's client";
        EXPECT_EQ(client.state().gameTurn.gameturnevent, GameTurnEvent::firstturn);
    }
}

// Follows a game from its maker through the relay to a joining client while it still stands at
// step 0. Settings and seats are copied from each poll, but the cards are left alone and nothing
// is run.
TEST(OnlineReception, WhileTheGameWaitsTheSettingsFollowTheServerAndNoStepRuns) {
    OnlineWorld maker(0, 2);
    maker.MakeGame(GameName::Krevel, kSeats);
    ASSERT_EQ(maker.begins, 1);
    EXPECT_EQ(maker.steps, 0) << "the game begins when the server's state comes back";
    EXPECT_EQ(maker.state().gameTurn.gameturnindex, 0);
    Relay relay;
    relay.Make(maker.state());

    OnlineWorld joiner(1, 4);
    // Taken before the first poll, to prove that a waiting state does not touch the cards.
    const std::string cardsBefore = json::Write(joiner.state().cardsonfield);
    GameState waiting = relay.Poll(1);
    // The setting changes between the two polls, so the client has to follow later changes and not
    // just the first state.
    for (bool onlyfriends : {false, true}) {
        waiting.gameSettings.onlyfriends = onlyfriends;
        EXPECT_TRUE(joiner.Receive(waiting));
        EXPECT_EQ(json::Write(joiner.state().gameSettings), json::Write(waiting.gameSettings));
        EXPECT_EQ(json::Write(joiner.state().players), json::Write(waiting.players));
    }
    EXPECT_EQ(joiner.state().gameSettings.indexgamename, GameName::Krevel);
    EXPECT_EQ(json::Write(joiner.state().cardsonfield), cardsBefore);
    EXPECT_EQ(joiner.steps, 0);
    // Both polls were accepted and ticked although no step was run.
    EXPECT_EQ(joiner.ticks, 2);
    EXPECT_EQ(joiner.core().flagslocal.turnscount, 0);
    joiner.Tick(3);
    EXPECT_TRUE(joiner.outbox.empty());
}

// For every seat still present, a client receives a state whose mover has left. It must neither
// move for the departed player nor declare the end, even when it is the last one there; both are
// left to the server.
TEST(OnlineReception, NoClientPlaysForADepartedCurrentPlayerNorEndsTheGameItself) {
    struct Case {
        const char* name;
        std::vector<int> departed;
        int current;
    };
    const std::vector<Case> cases = {
        {"the last seat left on its move", {2}, 2},
        {"the first seat left on its move", {0}, 0},
        {"two of three left", {1, 2}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameState state = RunningState([&](const GameState& s) { return InTurn(s, c.current); });
        ASSERT_GT(state.gameTurn.gameturnindex, 0);
        for (int seat : c.departed) {
            state.players.playerslist[static_cast<size_t>(seat)].netdatalogin.status =
                PlayerNetStatus::leftgame;
        }
        for (int receiver = 0; receiver < kSeats; ++receiver) {
            // A departed seat has no client to test. In the last case seat 0 is thus the single
            // receiver.
            if (std::find(c.departed.begin(), c.departed.end(), receiver) != c.departed.end()) {
                continue;
            }
            SCOPED_TRACE("receiver " + std::to_string(receiver));
            OnlineWorld client(receiver, 5);
            // With a robot on the receiver's own seat, a move wrongly taken over would go out
            // within the ticks below instead of waiting for input.
            client.game->SetLocalSeatRobot(true);
            ASSERT_TRUE(client.Receive(SeatView::Of(state, receiver)));
            // The repeat covers the road where the step has already run and the tick alone is
            // left.
            ASSERT_TRUE(client.Receive(SeatView::Of(state, receiver)));
            client.Tick(3);
            EXPECT_TRUE(client.outbox.empty());
            // A local game with one player left would have set 2 here.
            EXPECT_EQ(client.state().gameTurn.gameFinishStatus.finishgame, 0);
            EXPECT_EQ(client.ended, 0);
        }
    }
}

// The end arrives as finishgame in the server's state. The client shows the result once and
// ignores both the same state again and a later step that still carries the end.
TEST(OnlineReception, TheGameEndsOnceWhenTheServerEndsIt) {
    GameState state = RunningState([](const GameState& s) { return InTurn(s, 1); });
    ASSERT_GT(state.gameTurn.gameturnindex, 0);
    for (int seat : {1, 2}) {
        Player& player = state.players.playerslist[static_cast<size_t>(seat)];
        player.netdatalogin.status = PlayerNetStatus::leftgame;
        // The server's result for the departed seats; the client has to keep it when it works out
        // the end on its side.
        player.datagamescore.resultat = ScoreResultat::outgame;
    }
    ++state.gameTurn.gameturnindex;
    state.gameTurn.gameFinishStatus.finishgame = 2;
    OnlineWorld client(0, 6);
    ASSERT_TRUE(client.Receive(SeatView::Of(state, 0)));
    EXPECT_EQ(client.state().gameTurn.gameFinishStatus.finishgame, 2);
    EXPECT_EQ(client.ended, 1);
    EXPECT_EQ(client.observer.Count("ShowResult"), 1);
    const Player& own = client.state().players.playerslist[0];
    EXPECT_EQ(client.core().localplayer.datagamescore.resultat, own.datagamescore.resultat)
        << "the score sent is the local player's";
    EXPECT_EQ(client.state().players.playerslist[2].datagamescore.resultat, ScoreResultat::outgame);

    // Still finished but with a higher step index, so it is not turned away merely as a repeat.
    GameState later = state;
    ++later.gameTurn.gameturnindex;
    client.Receive(SeatView::Of(state, 0));
    client.Receive(SeatView::Of(later, 0));
    client.Tick(3);
    EXPECT_EQ(client.ended, 1) << "the game ends once";
    EXPECT_EQ(client.observer.Count("ShowResult"), 1);
    EXPECT_TRUE(client.outbox.empty());
}

// The time left is the limit minus the server's seconds: 29 gives 1, 30 gives 0 and 31 gives -1.
// The notice belongs to exactly 0, so polls of 0, 31 and 33 jump over it and show nothing. Either
// way the client sends no move.
TEST(OnlineTime, TheMoverIsToldTheTimeIsUpAndTheServerMakesTheMove) {
    const GameState state = RunningState([](const GameState& s) { return InTurn(s, 1); });
    ASSERT_GT(state.gameTurn.gameturnindex, 0);
    // The seconds in the cases are chosen around a limit of 30 and would test something else with
    // another one.
    ASSERT_EQ(state.gameSettings.CountTimer(), 30);
    struct Case {
        const char* name;
        int receiver;
        std::vector<int> seconds;  // the server's seconds of the wait, poll by poll
        int told;                  // how often the time-up notice shows (at the limit itself)
    };
    const std::vector<Case> cases = {
        {"the mover's client past the limit", 1, {0, 29, 30, 31, 32}, 1},
        {"another client past the limit", 2, {0, 29, 30, 31, 32}, 1},
        {"a jump from -1 to -3", 1, {0, 31, 33}, 0},
        {"still time", 1, {0, 10, 25}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnlineWorld client(c.receiver, 7);  // a person: the move waits for input
        for (int second : c.seconds) {
            // A fresh copy with the same step index: the step runs at the first poll, and the
            // later ones bring new seconds.
            GameState polled = SeatView::Of(state, c.receiver);
            polled.gameTurn.timestreamsecond = second;
            ASSERT_TRUE(client.Receive(polled));
        }
        client.Tick(0.1f);
        EXPECT_TRUE(client.outbox.empty()) << "the move of a player out of time is the server's";
        EXPECT_EQ(client.observer.Count("SetTextFast:index12/0"), c.told);
    }
}

// With the limit switched off, 32 s must not count as overtime, even at the mover's own client.
// The timer text stays at 0 and no move is sent.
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
    // Edits a copy of a good state whose step index has already been raised by one, so a change to
    // the index works from that raised value.
    std::function<void(GameState&)> change;
};

// The first hand that holds a card (a running game always has one).
Cards& FirstHand(GameState& s) {
    // The result points into the given state, so a caller's edit changes that state.
    for (Cards& hand : s.cardsonfield.cardshandlist) {
        if (!hand.cardslist.empty()) return hand;
    }
    // ADD_FAILURE records the failure and carries on, so a reference must still be returned; the
    // deck serves for that.
    ADD_FAILURE() << "no hand holds a card";
    return s.cardsonfield.deck;
}

// The list is built at the first call and kept, so the returned reference stays valid. Where one
// change would break a second rule as well, the entry adjusts the related field too, so that the
// rule it is named for is the one tested.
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
             // The same card now lies in a hand and in the beaten pile.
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
             // The settings store the number of seats less two, so 13 seats need 11. They agree
             // with the list, which leaves the seat count itself as the thing to refuse.
             s.gameSettings.indexmaxplayers = 11;
         }},
        {"one seat",
         [](GameState& s) {
             s.players.playerslist.resize(1);
             // One seat less two is -1, so list and settings agree here as well.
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
             // The index was raised by one beforehand, so this ends one below the step the client
             // has taken. Older states still update the seats, so their seat count has to be
             // checked too.
             s.gameTurn.gameturnindex -= 2;
             s.players.playerslist.pop_back();
             // Two seats less two is 0, which matches the shortened list.
             s.gameSettings.indexmaxplayers = 0;
         }},
    };
    return cases;
}

// After every refusal the client must be exactly as before: same state, same step, no tick, and
// one new log line with the reason. One client takes all the cases in turn, so damage done by one
// would also show in the next.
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
        // Raised so that the state would be taken as a new step if it were sound; a repeated index
        // might pass without most of it being applied.
        ++hostile.gameTurn.gameturnindex;
        // Runs after the raise, so the cases about the step index have the last word on it.
        c.change(hostile);
        const size_t lines = client.world.log().Lines().size();
        EXPECT_FALSE(client.Receive(hostile));
        EXPECT_EQ(Json(client.state()), kept);
        EXPECT_EQ(client.core().flagslocal.turnscount, good.gameTurn.gameturnindex);
        EXPECT_EQ(client.steps, steps);
        EXPECT_EQ(client.ticks, ticks) << "nothing of a refused state is acted on";
        const auto& log = client.world.log().Lines();
        // Exactly one line per refusal. The assertion also guards the call to back() below.
        ASSERT_EQ(log.size(), lines + 1);
        EXPECT_EQ(log.back().rfind("board state refused: ", 0), 0u) << log.back();
    }
    GameState next = good;
    next.gameTurn.timestreamsecond = 4;
    EXPECT_TRUE(client.Receive(next)) << "a good state is taken again";
    EXPECT_EQ(client.state().gameTurn.timestreamsecond, 4);
}

// Hidden cards are acceptable when they are just those that the receiving seat cannot see in an
// online game. The client fills them in so that it holds a complete deck, while a saved game with
// the same placeholders stays invalid.
TEST(OnlineReception, PlaceholdersAreTakenOnlyInTheSeatsOwnViewOfAnOnlineGame) {
    GameState truth = RunningState([](const GameState& s) { return InTurn(s, 2); });
    ASSERT_GT(truth.gameTurn.gameturnindex, 0);
    ++truth.gameTurn.gameturnindex;
    constexpr int kSeat = 1;
    struct Case {
        const char* name;
        std::function<GameState()> make;
        const char* refusal;  // empty: taken
    };
    const std::vector<Case> cases = {
        {"the seat's view", [&] { return SeatView::Of(truth, kSeat); }, ""},
        {"another seat's view", [&] { return SeatView::Of(truth, 0); }, "where seat 1 sees"},
        {"a view that shows another hand",
         [&] {
             // Starts from the right view and then puts seat 0's real hand back, so a hand that
             // seat 1 should see covered lies open.
             GameState partly = SeatView::Of(truth, kSeat);
             partly.cardsonfield.cardshandlist[0] = truth.cardsonfield.cardshandlist[0];
             return partly;
         },
         "not the view of seat 1"},
        {"the view of a local game",
         [&] {
             // The cards are hidden correctly, but a local game has nothing to hide, so the type
             // decides.
             GameState local = SeatView::Of(truth, kSeat);
             local.gameSettings.indexgametype = GameType::Friend;
             return local;
         },
         "game type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnlineWorld client(kSeat, 8);
        const GameState received = c.make();
        std::string why;
        ImaginedCards::Filled filled;
        // Calls the check directly to get the reason and the filled state; Receive below then
        // confirms the same verdict on the full road.
        const bool taken =
            BoardStateCheck::Acceptable(received, client.state(), 0, kSeat, &why, &filled);
        EXPECT_EQ(taken, std::string(c.refusal).empty()) << why;
        if (!taken) {
            EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
            EXPECT_FALSE(client.Receive(received));
            continue;
        }
        EXPECT_TRUE(StateValidator::IsPlayable(filled.state)) << "a whole deck once filled";
        ASSERT_TRUE(client.Receive(received));
        // The state the client keeps has no placeholder left, so the game rules can work on it as
        // on any other.
        EXPECT_EQ(SeatView::HiddenCount(client.state()), 0);
        // Hiding the filled state again must give back the cards as received, so the filling
        // changed nothing that this seat can see.
        EXPECT_EQ(json::Write(SeatView::Of(client.state(), kSeat).cardsonfield),
                  json::Write(received.cardsonfield));
    }
    // A saved game is checked as ever: a placeholder is no card of the deck.
    std::string why;
    EXPECT_FALSE(StateValidator::IsPlayable(SeatView::Of(truth, kSeat), &why));
    EXPECT_NE(why.find("no card of the deck"), std::string::npos) << why;
}

// For a step already taken, the seats' names and departures and the server's seconds come from the
// state, while scores and the turn stay as the client has them. Otherwise a poll arriving before
// the client's own move had reached the server would undo that move.
TEST(OnlineReception, AnOlderStepTakesTheSeatsAndKeepsTheGameFieldsOfThisClient) {
    const GameState good = RunningState([](const GameState& s) { return InTurn(s, 2); });
    ASSERT_GT(good.gameTurn.gameturnindex, 0);
    OnlineWorld client(1, 8);
    ASSERT_TRUE(client.Receive(good));
    // As a step made here and not yet sent leaves it.
    client.state().players.playerslist[0].datagamescore.score = 77;
    // The received state has the turn at seat 2, so a 0 afterwards shows that the client's value
    // was kept.
    client.state().gameTurn.playerturnindex = 0;

    // The step index is left equal to the one already taken, which counts as older here.
    GameState older = good;
    older.gameTurn.timestreamsecond = 12;
    // Differs from the client's 77, so it is visible which score wins.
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
    // Both states ticked, but just the first one ran a step.
    EXPECT_EQ(client.steps, 1);
    EXPECT_EQ(client.ticks, 2);
}

// The message names its sender by net index, and the client has to turn that into seat 2. The
// following poll carries an empty message and must add no line.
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

// The step lands in the outbox with its index unchanged and runs nothing locally, because the
// numbered step has to come back from the server. After leaving, even a newer state no longer
// opens a turn.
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
    // A higher index would run a step in a live game, so the unchanged count below is due to the
    // leaving.
    ++next.gameTurn.gameturnindex;
    client.Receive(next);
    // The one notice comes from the state received before the client left.
    EXPECT_EQ(client.observer.Count("ShowTurnPlayer:0"), 1) << "a left game runs no more steps";
}

// Starts and leaves a default local game with both online events watched by one counter, so 0
// shows that neither was raised.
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
