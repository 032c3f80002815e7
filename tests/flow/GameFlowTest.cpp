// Tests of the stage machine and the turn authority in local games: the start of a game, the deal
// without combinations, a combination at the start of a trick, the end of a move and of a circle,
// a forced pass at each pace, robot moves, the step counter and the saves, the end of a game and
// leaving it.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "tests/flow/FlowWorld.h"

namespace torva::test {
namespace {

// Drives a headless game through its stage machine and turn authority and checks what state,
// announcements and saves come out. A test either starts a whole game with NewGame or lays a table
// by hand, then calls one entry point such as ServerSendTurn, ActionSetTurn or SetOpenPlayer.
// Delayed work runs when the test advances the virtual clock, so an expectation before an Advance
// and one after it together pin a wait. Results are read from the shared game state, the
// observer's record and the commit counter. Tests that loop over cases build a fresh world for
// each one, so no pending send carries over.
Cards& Hand(GameState& state, int seat) {
    // The reference reaches into the live table, so assigning to its cardslist changes the game
    // itself. operator[] checks no range, so the table must already have a hand for this seat.
    return state.cardsonfield.cardshandlist[static_cast<size_t>(seat)];
}

// Lays out a table by hand in a world whose authority and stage machine are live: `seats` humans,
// trump suit T, one empty field line, the turn at `current`, every entry still to move.
void SetUpManualTable(FlowWorld& w, int seats, int current) {
    SetUpTable(w.state(), seats, ParseCards("6T")[0]);
    // A stopped logic keeps a robot from moving at all, so a live table has to switch it on first.
    w.core().logic.ActiveLogic();
    GameTurn& turn = w.turn();
    // The opening of a game takes steps 1 to 3, so 5 stands for a game under way. Tests compare
    // with the step they read beforehand and not with this number.
    turn.gameturnindex = 5;
    // The seat to move also starts as the trick holder. A test that must see the holder change
    // sets playertrickindex to another seat afterwards.
    turn.playerturnindex = turn.playertrickindex = current;
    turn.gameturnevent = GameTurnEvent::turnplayers;
    w.core().playersController.SetTurntypePlayers();
    // Comes before a test's own changes to the entries: a test that needs a seat to have moved
    // already clears its isturn after this setup.
    w.core().playersController.DropStatusPlayers();
}

// The begin commits step 1 at once, a first send commits step 2 about 0.5 s later and a second one
// commits step 3 after another 0.5 s. The three blocks stop the clock inside and just behind these
// waits.
TEST(GameStart, TwoDelayedSendsBeforeTheFirstTurnOpens) {
    FlowWorld w;
    w.NewGame({.type = GameType::Friend, .seats = 3});
    EXPECT_EQ(w.turn().gameturnindex, 1);
    EXPECT_EQ(w.Stage(), GameTurnEvent::preparecards);
    EXPECT_TRUE(w.world.log().Contains("0 подготовка колоды карт"));
    EXPECT_TRUE(w.game->SendPending());

    // 0.45 s ends one frame short of the 0.5 s wait, and the next 0.1 s carries the clock to 0.55
    // s, so a send that comes early or late by more than a frame fails.
    w.scheduler.Advance(0.45, 0.05f);
    EXPECT_EQ(w.turn().gameturnindex, 1) << "the first delayed send waits 0.5 s";
    w.scheduler.Advance(0.1, 0.05f);
    EXPECT_EQ(w.turn().gameturnindex, 2);
    // The stage already reads turnplayers here although no input is open. The stage alone
    // therefore does not tell that a player may act; the TapOn notice does.
    EXPECT_EQ(w.Stage(), GameTurnEvent::turnplayers);
    EXPECT_EQ(w.turn().gameHistory.anyeventcards, GameHistoryEnyEvent::prepare);
    for (int seat = 0; seat < 3; ++seat) EXPECT_EQ(Hand(w.state(), seat).cardslist.size(), 3u);
    EXPECT_EQ(w.observer.Count("TapOn"), 0) << "no turn before the second send";

    w.scheduler.Advance(0.55, 0.05f);
    EXPECT_EQ(w.turn().gameturnindex, 3);
    // The leading seat comes out of the deal, so it is read from the state and then used to build
    // the expected notices.
    const int leader = w.turn().playerturnindex;
    EXPECT_EQ(w.turn().playertrickindex, leader);
    EXPECT_EQ(w.turn().turnPlayers[static_cast<size_t>(leader)].turntype, PlayerTurnType::Throw);
    EXPECT_EQ(w.observer.Count("OpenButtonPlayer:" + std::to_string(leader)), 1);
    EXPECT_EQ(w.observer.Count("ShowTurnPlayer:" + std::to_string(leader)), 1);
    EXPECT_EQ(w.observer.lastPlayable.size(), 3u) << "a leader may lead any card";
    EXPECT_FALSE(w.game->SendPending()) << "a person's turn waits for the person";
}

// Compares two independent traces of a redeal, the log line and the observer's notice, and checks
// that the table finally kept holds no combination. Forty seeds give the rare deal a chance to
// occur.
TEST(GameStart, DealsAgainUntilNoHandHoldsACombination) {
    int redeals = 0;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        FlowWorld w(seed);
        w.NewGame({.type = GameType::Friend, .name = GameName::Krevel, .seats = 4});
        // Just past the first 0.5 s send: the deal is finished, but the second send, which would
        // open the first turn, has not come yet.
        w.scheduler.Advance(0.55, 0.05f);
        ASSERT_EQ(w.Stage(), GameTurnEvent::turnplayers) << "seed " << seed;
        EXPECT_FALSE(w.core().logic.PlayerWithCombo().has_value()) << "seed " << seed;
        // A redeal has to gather the dealt cards before dealing again. A card left behind or dealt
        // twice would break the count of 36.
        EXPECT_TRUE(CardsConserved(w.state().cardsonfield)) << "seed " << seed;
        int dealt = 0;
        for (const std::string& line : w.world.log().Lines()) {
            dealt += line == "комбинация при раздаче... пересдача" ? 1 : 0;
        }
        // The notice carries the seat of the holder in its name, so the seats are counted one by
        // one and added up.
        int announced = 0;
        for (int seat = 0; seat < 4; ++seat) {
            announced += w.observer.Count("ComboRedealt:" + std::to_string(seat));
        }
        EXPECT_EQ(announced, dealt) << "every redeal is announced, seed " << seed;
        redeals += dealt;
    }
    EXPECT_GT(redeals, 0) << "no seed dealt a combination, so the redeal went untested";
}

TEST(PreTurn, ACombinationIsPlayedAsTheHoldersLeadWithoutInput) {
    FlowWorld w;
    SetUpManualTable(w, 3, 0);
    GameState& s = w.state();
    Hand(s, 0).cardslist = ParseCards("7S 8H 9C");
    Hand(s, 1).cardslist = ParseCards("7T 8T AT");  // all trumps: torva
    Hand(s, 2).cardslist = ParseCards("JS QH KC");
    // The manual table starts in turnplayers; the stage is set back so that the commit below runs
    // the pre-turn step, where combinations are looked for.
    w.turn().gameturnevent = GameTurnEvent::preturn;
    w.server.ServerSendTurn();

    EXPECT_EQ(
        w.observer.Count("ComboPlayed:1/" + std::to_string(ToInt(GameHistoryEnyEvent::torva))), 1);
    EXPECT_EQ(CardsText(s.cardsonfield.fieldlist[0].cardslist), CardsText(ParseCards("7T 8T AT")));
    EXPECT_TRUE(Hand(s, 1).cardslist.empty());
    EXPECT_EQ(w.turn().playertrickindex, 1);
    EXPECT_EQ(w.turn().playerturnindex, 2) << "the holder's move is over; the next one is due";
    // The holder's entry counts as moved, so the circle will not come back to seat 1 for a second
    // move.
    EXPECT_FALSE(w.turn().turnPlayers[1].isturn);
    EXPECT_EQ(w.turn().gameHistory.playerindex, 1);
    EXPECT_EQ(w.turn().gameHistory.anyevent, GameHistoryEnyEvent::torva);
    EXPECT_EQ(s.players.playerslist[1].datagamescore.messageevent, GameHistoryEnyEvent::torva);
    EXPECT_EQ(s.players.playerslist[1].datagamescore.combocount, 1);
    EXPECT_EQ(s.cardsonfield.fieldlist.size(), 2u);
    EXPECT_EQ(s.cardsonfield.coverline, 1);
    EXPECT_EQ(w.observer.Count("TapOn"), 0) << "nobody was asked";
    EXPECT_TRUE(w.game->SendPending()) << "the combination's move is committed after the delay";

    // Read after the commit: ServerSendTurn has raised 5 to 6, and the delayed send must add
    // exactly one more, giving 7.
    const int step = w.turn().gameturnindex;
    w.scheduler.Advance(0.55, 0.05f);
    EXPECT_EQ(w.turn().gameturnindex, step + 1);
    EXPECT_EQ(w.observer.Count("OpenButtonPlayer:2"), 1);
}

// The counterpart of the test above: with three plain cards in both hands the turn stays with seat
// 1, and the lead is left for that player to choose.
TEST(PreTurn, WithoutACombinationTheTurnOpensAfterTheDelay) {
    FlowWorld w;
    SetUpManualTable(w, 2, 1);
    Hand(w.state(), 0).cardslist = ParseCards("7S 8H 9C");
    Hand(w.state(), 1).cardslist = ParseCards("JS QH KC");
    w.turn().gameturnevent = GameTurnEvent::preturn;
    w.server.ServerSendTurn();
    // The stage changes within the commit, while the input for seat 1 waits for the delayed send.
    EXPECT_EQ(w.Stage(), GameTurnEvent::turnplayers);
    EXPECT_EQ(w.observer.Count("TapOn"), 0);
    w.scheduler.Advance(0.55, 0.05f);
    EXPECT_EQ(w.observer.Count("OpenButtonPlayer:1"), 1);
    EXPECT_TRUE(w.state().cardsonfield.fieldlist[0].cardslist.empty());
}

// One ended move on a table of three with the lead line filled or not.
struct MoveCase {
    const char* name;
    const char* lead;     // cards already on line 0
    const char* moved;    // seats that have already moved this circle ("1" = seat 1)
    bool pass;            // the mover passes
    GameTurnEvent stage;  // expected stage
    size_t lines;         // expected field lines
    // Expected index of the line that the next player has to beat.
    int throwline;
    // Expected playertrickindex after the move. It starts at 2 and the mover is seat 0, so 2 means
    // that the holder did not change and 0 that the mover took the trick.
    int trickholder;
};

// Seat 0 ends its move in every case. Cards on the lead line make it the holder and add a cover
// line; an empty lead line or a pass leaves the holder alone. When seats 1 and 2 have moved
// already, nobody is left, so the circle ends and no line is added.
TEST(EndOfMove, TheNextStageAndTheFieldLines) {
    const std::vector<MoveCase> cases = {
        {"lead", "9S", "", false, GameTurnEvent::turnplayers, 2, 0, 0},
        {"nothing led", "", "", false, GameTurnEvent::turnplayers, 1, 0, 2},
        {"last of the circle", "9S", "12", false, GameTurnEvent::endcircle, 1, 0, 0},
        {"pass keeps the lead", "9S", "", true, GameTurnEvent::turnplayers, 2, 0, 2},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        FlowWorld w;
        SetUpManualTable(w, 3, 0);
        CardsOnField& field = w.state().cardsonfield;
        field.fieldlist[0].cardslist = ParseCards(c.lead);
        // Walks the digits of the string: "12" clears isturn for seats 1 and 2, since '1' - '0' is
        // 1. An empty string leaves every seat still to move.
        for (const char* seat = c.moved; *seat != '\0'; ++seat) {
            w.turn().turnPlayers[static_cast<size_t>(*seat - '0')].isturn = false;
        }
        w.turn().playertrickindex = 2;
        if (c.pass) w.turn().turnPlayers[0].turnevent = PlayerTurnEvent::Pass;
        w.game->ActionSetTurn(true);

        EXPECT_EQ(w.Stage(), c.stage);
        EXPECT_EQ(field.fieldlist.size(), c.lines);
        EXPECT_EQ(field.throwline, c.throwline);
        EXPECT_EQ(w.turn().playertrickindex, c.trickholder);
        // The flag marks a line of dropped cards. The lead line stays unmarked even when the mover
        // passes, because the pass laid nothing on it.
        EXPECT_EQ(field.fieldlist[0].flag, 0);
        EXPECT_FALSE(w.turn().turnPlayers[0].isturn);
        if (c.lines == 2) {
            EXPECT_EQ(field.coverline, 1);
        }
        // Whether the turn goes on or the circle ends, the next step is left to a delayed send.
        EXPECT_TRUE(w.game->SendPending());
    }
}

TEST(EndOfMove, ACoverMovesTheLeadAndAPassMarksTheCoverDropped) {
    FlowWorld w;
    SetUpManualTable(w, 3, 1);
    CardsOnField& field = w.state().cardsonfield;
    field.fieldlist[0].cardslist = ParseCards("9S");
    // The table starts with a single line, so the second one must be added before it is indexed.
    field.AddFieldlistLine();
    field.fieldlist[1].cardslist = ParseCards("10S");  // seat 1 has covered
    // The leader's move is over. Without this, seat 0 would still be due after seat 2 and the
    // circle would not end.
    w.turn().turnPlayers[0].isturn = false;
    w.game->ActionSetTurn(true);
    EXPECT_EQ(field.throwline, 1) << "the cover is what the next player must beat";
    EXPECT_EQ(w.turn().playertrickindex, 1);
    ASSERT_EQ(field.fieldlist.size(), 3u);
    EXPECT_EQ(field.coverline, 2);

    field.fieldlist[2].cardslist = ParseCards("6S");  // seat 2 lays a card face down
    w.turn().turnPlayers[2].turnevent = PlayerTurnEvent::Pass;
    w.game->ActionSetTurn(true);
    // The dropped card is marked, and throwline stays at 1: a card laid by a pass does not become
    // the one to beat.
    EXPECT_EQ(field.fieldlist[2].flag, 1);
    EXPECT_EQ(field.throwline, 1);
    EXPECT_EQ(w.turn().playertrickindex, 1);
    EXPECT_EQ(w.Stage(), GameTurnEvent::endcircle);
}

// A person with nothing that beats the lead is passed for: at once at the fast pace, a moment
// later at the relaxed one, the input opening with the pass.
TEST(ForcedPass, IsPacedLikeAMoveWhenRelaxed) {
    struct Case {
        GameSpeed speed;
        // Seconds until the pass is made; 0 means that it is complete when ActionSetTurn returns.
        double wait;
    };
    for (const Case c : {Case{GameSpeed::Fast, 0}, Case{GameSpeed::Relaxed, 0.8}}) {
        SCOPED_TRACE(c.wait);
        FlowWorld w;
        // The controller was built while the pace was Fast, so the relaxed case depends on the
        // pace being read when the pass is due.
        w.core().configSystem.gamespeed = c.speed;
        SetUpManualTable(w, 2, 0);
        w.state().gameSettings.indexgametype = GameType::Friend;
        w.state().cardsonfield.fieldlist[0].cardslist = ParseCards("AT");  // nothing beats it
        // No trump and no match for the ace, so seat 1 has no playable answer to the lead.
        Hand(w.state(), 1).cardslist = ParseCards("6S 7S 8H");
        w.game->ActionSetTurn(false);
        ASSERT_EQ(w.turn().playerturnindex, 1);
        const TurnPlayers& entry = w.turn().turnPlayers[1];
        // Asks for the pass and the opened input together, so one of them arriving without the
        // other counts as not yet passed.
        const auto passed = [&] {
            return entry.turnevent == PlayerTurnEvent::Pass && w.observer.Count("TapOn") == 1;
        };
        EXPECT_EQ(passed(), c.wait == 0);
        EXPECT_EQ(w.observer.Count("ShowTurnPlayer:1"), 1) << "whose turn it is shows at once";
        if (c.wait > 0) {
            // For 0.8 s the clock stops at 0.7 s, before the pass, and then at 0.85 s, just behind
            // it.
            w.scheduler.Advance(c.wait - 0.1, 0.05f);
            EXPECT_FALSE(passed()) << "not yet";
            w.scheduler.Advance(0.15, 0.05f);
        }
        EXPECT_TRUE(passed());
        EXPECT_EQ(w.observer.Count("OpenButtonPlayer:1"), 1);
    }
}

// The first send is due at 0.5 s and the second call, made at 0.3 s, moves that to 0.8 s. At 0.6 s
// nothing may have been committed. The long wait afterwards shows that one commit comes and not
// two.
TEST(EndOfMove, ADelayedSendReplacesTheOneWaiting) {
    FlowWorld w;
    SetUpManualTable(w, 2, 0);
    const int step = w.turn().gameturnindex;
    w.game->delayServerSendTurn();
    w.scheduler.Advance(0.3, 0.05f);
    w.game->delayServerSendTurn();
    w.scheduler.Advance(0.3, 0.05f);
    EXPECT_EQ(w.turn().gameturnindex, step) << "the first send was replaced";
    w.scheduler.Advance(2.0, 0.05f);
    EXPECT_EQ(w.turn().gameturnindex, step + 1);
}

// A table of two where seat 1, a robot, leads.
FlowWorld& RobotToMove(FlowWorld& w) {
    SetUpManualTable(w, 2, 1);
    // The manual table seats humans, so the type is changed after the setup.
    w.state().players.playerslist[1].dataplayer.playertype = PlayerType::CPU;
    w.state().gameSettings.indexgametype = GameType::Single;
    Hand(w.state(), 0).cardslist = ParseCards("7S 8H 9C");
    // Two spades against one club make the longest suit clear, so the expected lead is JS QS.
    Hand(w.state(), 1).cardslist = ParseCards("JS QS KC");
    return w;
}

// The first start would move at 0.7 s; the restart at 0.4 s puts the move at 1.1 s. At 0.9 s a
// surviving first start would already have acted, and by 1.9 s exactly one commit has happened.
TEST(RobotMove, ASecondStartLeavesOneMove) {
    FlowWorld w;
    RobotToMove(w);
    w.game->SetOpenPlayer();
    w.scheduler.Advance(0.4, 0.05f);
    w.game->SetOpenPlayer();
    EXPECT_EQ(w.observer.Count("PimmoSay:1"), 2);
    w.scheduler.Advance(0.5, 0.05f);
    EXPECT_EQ(w.commits, 0) << "the restart waits its own 0.7 s";
    w.scheduler.Advance(1.0, 0.05f);
    EXPECT_EQ(w.commits, 1);
    EXPECT_EQ(CardsText(w.state().cardsonfield.fieldlist[0].cardslist),
              CardsText(ParseCards("JS QS")))
        << "the robot leads its longest suit";
    EXPECT_EQ(w.turn().playerturnindex, 0);
    EXPECT_EQ(w.observer.Count("OpenButtonPlayer:0"), 1);
}

// The stop is tested at both ends of the wait: before the start, where no wait may begin, and
// during it, where the move must not be made although its time comes.
TEST(RobotMove, NeverMovesWhileTheLogicIsStopped) {
    FlowWorld w;
    RobotToMove(w);
    w.core().logic.StopLogic();
    w.game->SetOpenPlayer();
    EXPECT_FALSE(w.game->RobotPending());
    EXPECT_EQ(w.observer.Count("PimmoSay:1"), 0);

    w.core().logic.ActiveLogic();
    w.game->SetOpenPlayer();
    w.core().logic.StopLogic();  // stopped while the robot thinks
    w.scheduler.Advance(2.0, 0.05f);
    EXPECT_EQ(w.commits, 0);
    EXPECT_TRUE(w.state().cardsonfield.fieldlist[0].cardslist.empty());
}

TEST(Authority, CountsEveryStepAndKeepsTheLastTwoSaves) {
    FlowWorld w;
    std::vector<int> steps;
    // Set before NewGame, because step 1 is committed inside that call. An ASSERT in here leaves
    // the lambda and not the test.
    w.onCommit = [&] {
        steps.push_back(w.turn().gameturnindex);
        ASSERT_TRUE(w.core().saveController.GameStateCheck());
        const auto& saves = w.core().saveController.gameStateSaves.gameStatesSaveList;
        EXPECT_LE(saves.size(), 2u);
        // The newest save is last in the list and already holds the step being committed, so the
        // save is written before the step handlers run.
        EXPECT_EQ(saves.back().gameTurn.gameturnindex, w.turn().gameturnindex);
    };
    w.NewGame({.type = GameType::Friend, .seats = 2});
    w.scheduler.Advance(1.1, 0.05f);
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(w.core().saveController.gameStateSaves.gameStatesSaveList.size(), 2u);

    // What the store holds is what a resumed game would read.
    SaveController reader(w.core());
    // A second controller fills its list from the store, which shows that the saves were written
    // and not just kept in memory. Of steps 1, 2 and 3 the first has dropped out.
    reader.GameStateLoad();
    ASSERT_EQ(reader.gameStateSaves.gameStatesSaveList.size(), 2u);
    EXPECT_EQ(reader.gameStateSaves.gameStatesSaveList[0].gameTurn.gameturnindex, 2);
    EXPECT_EQ(reader.gameStateSaves.gameStatesSaveList[1].gameTurn.gameturnindex, 3);
}

// A game whose table is open, with `finishgame` or the departures of the case.
struct EndCase {
    const char* name;
    // Value put into the state before the commit; 0 leaves the game running, so the authority has
    // to find the end itself.
    int finishgame;
    int seatsLeft;  // seats whose player left the game before the commit
    // 1 is kept as the scoring set it, and 2 is what the authority writes when a single player is
    // left.
    int expectedFinish;
};

TEST(Authority, AFinishedGameEndsAtTheNextStepAndLeavesNoSave) {
    const std::vector<EndCase> cases = {
        {"finished by the scoring", 1, 0, 1},
        {"one player still in the game", 0, 2, 2},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        FlowWorld w;
        w.NewGame({.type = GameType::Friend, .seats = 3});
        w.scheduler.Advance(1.1, 0.05f);
        // Makes sure that a save exists beforehand, so that its absence after the end means it was
        // removed.
        ASSERT_TRUE(w.core().saveController.GameStateCheck());
        const int opened =
            w.observer.Count("ShowTurnPlayer:" + std::to_string(w.turn().playerturnindex));
        w.turn().gameFinishStatus.finishgame = c.finishgame;
        for (int seat = 0; seat < 3; ++seat) {
            // Seats 0, 1 and 2 get 2, 1 and 0 points. With everyone present two seats have scored
            // and enter the best players; with seats 1 and 2 gone, seat 0 is the one left.
            w.state().players.playerslist[static_cast<size_t>(seat)].datagamescore.score = 2 - seat;
        }
        for (int seat = 1; seat <= c.seatsLeft; ++seat) {
            w.state().players.playerslist[static_cast<size_t>(seat)].netdatalogin.status =
                PlayerNetStatus::leftgame;
        }
        w.server.ServerSendTurn();

        EXPECT_EQ(w.turn().gameFinishStatus.finishgame, c.expectedFinish);
        EXPECT_FALSE(w.core().saveController.GameStateCheck());
        EXPECT_EQ(w.observer.Count("ShowResult"), 1);
        EXPECT_EQ(w.observer.Count("PlayEndGame"), 1);
        EXPECT_EQ(w.observer.Count("SetTextFast:index23/2"), 1);
        EXPECT_EQ(w.observer.resultOrder.size(), 3u);
        EXPECT_EQ(w.observer.Count("ShowTurnPlayer:" + std::to_string(w.turn().playerturnindex)),
                  opened)
            << "no turn opens after the end";
        for (const Player& player : w.state().players.playerslist) {
            // -1 is the value of a result not yet given, so this asks for a result for every seat,
            // departed ones too.
            EXPECT_NE(player.datagamescore.resultat, ScoreResultat{-1});
        }
        EXPECT_FALSE(w.game->SendPending());
        EXPECT_EQ(w.core().scoreController.GetLocalBestPlayers().players.size(),
                  c.seatsLeft == 0 ? 2u : 1u)
            << "scored players still in the game enter the best players";
    }
}

// One commit of a hand-laid table of three by game type, with some seats' players gone.
struct HandOnCase {
    const char* name;
    GameType type;
    int seatsLeft;
    int handedOn;     // OnlineTurn raised
    int indexRaised;  // by the commit itself
    int finishgame;   // in the state at the hand-over or the commit
};

// Sends the same commit through both roads. An online game raises OnlineTurn with the index still
// at 5 and leaves the end to the server; a local game goes to 6, runs the step handlers and sets
// finishgame to 2 when one player remains.
TEST(Authority, AnOnlineStepGoesToTheServerUncountedAndRunsNoStep) {
    const std::vector<HandOnCase> cases = {
        {"online", GameType::Net, 0, 1, 0, 0},
        {"online, one player still in the game: the server ends it", GameType::Net, 2, 1, 0, 0},
        {"local", GameType::Friend, 0, 0, 1, 0},
        {"local, one player still in the game", GameType::Friend, 2, 0, 1, 2},
    };
    for (const HandOnCase& c : cases) {
        SCOPED_TRACE(c.name);
        FlowWorld w;
        SetUpManualTable(w, 3, 0);
        w.state().gameSettings.indexgametype = c.type;
        for (int seat = 1; seat <= c.seatsLeft; ++seat) {
            w.state().players.playerslist[static_cast<size_t>(seat)].netdatalogin.status =
                PlayerNetStatus::leftgame;
        }
        const int step = w.turn().gameturnindex;
        int handedOn = 0;
        // -1 is not a possible reading here, so a handler that never ran cannot look like a
        // correct hand-over.
        int handedIndex = -1;
        int handedFinish = -1;
        w.server.OnlineTurn.Add([&] {
            // The values are copied inside the handler, so they show the state at the hand-over
            // and not what later code made of it.
            ++handedOn;
            handedIndex = w.turn().gameturnindex;
            handedFinish = w.turn().gameFinishStatus.finishgame;
        });
        w.server.ServerSendTurn();

        EXPECT_EQ(handedOn, c.handedOn);
        EXPECT_EQ(w.turn().gameturnindex, step + c.indexRaised);
        EXPECT_EQ(w.commits, c.indexRaised) << "a step handler runs only for a local commit";
        EXPECT_EQ(w.turn().gameFinishStatus.finishgame, c.finishgame);
        if (c.handedOn == 1) {
            EXPECT_EQ(handedIndex, step) << "the server numbers the step";
            EXPECT_EQ(handedFinish, c.finishgame) << "the end is known before the state leaves";
        }
    }
}

// Every seat is a robot, so whoever leads at step 3 is thinking when the player leaves, and there
// is a wait to be stopped.
TEST(Leaving, StopsEveryWaitAndKeepsTheSave) {
    FlowWorld w;
    w.NewGame({.type = GameType::Single,
               .seats = 3,
               .others = PlayerType::CPU,
               .first = PlayerType::CPU});
    w.scheduler.Advance(1.1, 0.05f);
    ASSERT_TRUE(w.game->RobotPending());
    w.game->ActionEndGame();
    // Calling an empty std::function would throw, so the test stops here if no question was asked.
    ASSERT_TRUE(w.observer.leaveAnswer);
    EXPECT_FALSE(w.core().flagslocal.stopgame) << "asking alone leaves nothing";
    w.observer.leaveAnswer();

    // Both values are taken after leaving, so any later change comes from a wait that was not
    // stopped.
    const int step = w.turn().gameturnindex;
    const int refreshes = w.observer.Count("UpdateGameGUI");
    w.scheduler.Advance(10.0, 0.05f);
    EXPECT_TRUE(w.core().flagslocal.stopgame);
    EXPECT_TRUE(w.core().logic.isStoped());
    EXPECT_FALSE(w.game->RobotPending());
    EXPECT_EQ(w.turn().gameturnindex, step) << "no robot move after leaving";
    EXPECT_TRUE(w.core().saveController.GameStateCheck()) << "a left game can be resumed";
    EXPECT_EQ(w.observer.Count("SetActiveMainMenuPanel"), 1);

    w.server.ServerSendTurn();  // a late step is ignored by the stage machine
    EXPECT_EQ(w.observer.Count("UpdateGameGUI"), refreshes);
    // Nothing is left on the scheduler, neither a robot move nor a send nor a timer, even after
    // the late step.
    EXPECT_EQ(w.scheduler.PendingTasks(), 0u);
}

}  // namespace
}  // namespace torva::test
