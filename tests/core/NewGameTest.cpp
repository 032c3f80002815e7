// The new-game operation: from a world where a game has just ended, every setup leaves the
// settings, seats, counters and deck of a fresh game of its own; a setup of impossible seats
// changes nothing.
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/GameVariant.h"
#include "core/NewGame.h"
#include "engine/Json.h"
#include "tests/support/TestWorld.h"

namespace torva::test {
namespace {

// A world whose last game ended mid-way through its records: nothing of it may leak into the next.
void LeaveAnEndedGame(CoreController& core) {
    // The old game's numbers are chosen to stand out: 20 cards in the deck against the 36 a fresh
    // game has, turn 40 against 0, three trumps against one. A field that the start forgets to
    // write therefore keeps a value the checks do not expect.
    GameSettings& settings = core.gameState.gameSettings;
    settings.indexgametype = GameType::Friend;
    // Torva is 0 and Krevel is 1, so 7 names neither of them and must be overwritten by the chosen
    // variant.
    settings.indexgamename = static_cast<GameName>(7);
    settings.indexmaxplayers = 4;
    settings.indextimerstarted = 9;
    settings.indexrubber = 1;
    settings.indexpenaltyscore = 1;
    settings.maxcardsindeck = 20;
    settings.maxcardsinhand = 9;
    settings.trumpcount = 3;
    GameTurn& turn = core.gameState.gameTurn;
    turn.gameturnindex = 40;
    turn.gameturnevent = GameTurnEvent::trick;
    turn.gameFinishStatus.finishgame = 1;
    turn.rubber = 7;
    turn.playerturnindex = 2;
    turn.playertrickindex = 1;
    turn.gameHistory =
        GameHistory{3, GameHistoryEnyEvent::molodka, GameHistoryEnyEvent::moskva, 17};
    core.flagslocal = FlagsLocal{12, true, true};
    core.logic.StopLogic();
    // Six seats are more than the setups below use. A start that kept or appended to the old list
    // would fail the seat count.
    for (int seat = 0; seat < 6; ++seat) {
        Player& player = core.gameState.players.AddNew();
        player.datagamescore.score = 9;
        player.datagamescore.resultat = ScoreResultat::win;
    }
}

// What the settings must hold after the start.
struct Settled {
    // The expected value of indextimerstarted, which can differ from the clock the setup asks for.
    int timerIndex;
    int rubber;
    int penalty;
    int hand;
};

struct StartCase {
    const char* name;
    GameSetup setup;
    Settled want;
};

// Names follow the position, so three kinds give S0, S1 and S2. Being distinct, they let the seat
// loop notice a wrong order.
std::vector<SeatSetup> Seats(std::vector<PlayerType> kinds) {
    std::vector<SeatSetup> seats;
    for (size_t i = 0; i < kinds.size(); ++i) seats.push_back({kinds[i], "S" + std::to_string(i)});
    return seats;
}

TEST(NewGame, EverySetupGivesAFreshGameOfItsOwn) {
    using enum PlayerType;
    // The last two numbers of a setup are the length and the clock. Torva puts the length into the
    // rubber index and keeps the penalty index at 1; Krevel puts it into the penalty index and
    // keeps the rubber index at 1. The clock depends on the mode: Single turns 5 into 0, Friend
    // keeps 3, and Net turns 0 into 2.
    const std::vector<StartCase> cases = {
        {"torva against robots, never timed",
         {GameType::Single, GameName::Torva, Seats({Human, CPU, CPU}), 0, 5},
         {0, 0, 1, 3}},
        {"krevel with friends keeps its clock",
         {GameType::Friend, GameName::Krevel, Seats({Human, Human, Human, Human}), 0, 3},
         {3, 1, 0, 4}},
        {"krevel online: 30 seconds a move",
         {GameType::Net, GameName::Krevel, Seats({Online, Online}), 2, 0},
         {2, 1, 2, 4}},
        {"torva of robots only, the longest game",
         {GameType::Single, GameName::Torva, Seats({CPU, CPU}), 1, 0},
         {0, 1, 1, 3}},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case, so that no setup starts from what the one before it left.
        TestWorld world;
        CoreController& core = world.core();
        LeaveAnEndedGame(core);
        ASSERT_TRUE(NewGame(core).Start(c.setup));

        const GameSettings& settings = core.gameState.gameSettings;
        EXPECT_EQ(settings.indexgametype, c.setup.mode);
        EXPECT_EQ(settings.indexgamename, c.setup.variant);
        EXPECT_EQ(settings.MaxPlayers(), static_cast<long long>(c.setup.seats.size()));
        EXPECT_EQ(settings.indextimerstarted, c.want.timerIndex);
        EXPECT_EQ(settings.indexrubber, c.want.rubber);
        EXPECT_EQ(settings.indexpenaltyscore, c.want.penalty);
        EXPECT_EQ(settings.maxcardsinhand, c.want.hand);
        EXPECT_EQ(settings.maxcardsindeck, 36);
        EXPECT_EQ(settings.trumpcount, 1);

        const GameTurn& turn = core.gameState.gameTurn;
        EXPECT_EQ(turn.gameturnindex, 0);
        EXPECT_EQ(turn.gameturnevent, GameTurnEvent::firstturn);
        EXPECT_EQ(turn.gameFinishStatus.finishgame, 0);
        EXPECT_EQ(turn.rubber, 1);
        // Seats count from 0, so -1 means that no seat has the turn or the trick yet.
        EXPECT_EQ(turn.playerturnindex, -1);
        EXPECT_EQ(turn.playertrickindex, -1);
        // Comparing the JSON text covers all the written fields of the history at once.
        EXPECT_EQ(json::Write(turn.gameHistory), json::Write(GameHistory{}));
        EXPECT_EQ(turn.turnPlayers.size(), c.setup.seats.size());
        EXPECT_EQ(core.flagslocal.turnscount, 0);
        EXPECT_FALSE(core.flagslocal.guiready);
        EXPECT_FALSE(core.flagslocal.stopgame);
        EXPECT_FALSE(core.logic.isStoped());

        const auto& players = core.gameState.players.playerslist;
        // This has to be fatal: the loop uses the same index for the setup's seats and would run
        // past their end if the game held more players.
        ASSERT_EQ(players.size(), c.setup.seats.size());
        for (size_t seat = 0; seat < players.size(); ++seat) {
            EXPECT_EQ(players[seat].dataplayer.playerindex, static_cast<int>(seat));
            EXPECT_EQ(players[seat].dataplayer.playertype, c.setup.seats[seat].kind);
            EXPECT_EQ(players[seat].dataplayer.playername, c.setup.seats[seat].name);
            EXPECT_EQ(players[seat].datagamescore.resultat, ScoreResultat::ingame);
            EXPECT_EQ(players[seat].datagamescore.score, 0);
        }
        const CardsOnField& field = core.gameState.cardsonfield;
        // All 36 cards are still in the deck, so the start prepares the hands and tricks, one per
        // seat, without dealing.
        EXPECT_EQ(field.deck.cardslist.size(), 36u);
        EXPECT_EQ(field.cardshandlist.size(), c.setup.seats.size());
        EXPECT_EQ(field.cardstricklist.size(), c.setup.seats.size());
    }
}

TEST(NewGame, ImpossibleSeatsAreRefusedAndChangeNothing) {
    // Both sides of the range are tried: none and one are too few, since two seats start a game
    // above, and one more than kSeatLimit is too many.
    for (const size_t seats : {size_t{0}, size_t{1}, static_cast<size_t>(kSeatLimit) + 1}) {
        SCOPED_TRACE(std::to_string(seats) + " seats");
        TestWorld world;
        LeaveAnEndedGame(world.core());
        const std::string before = json::Write(world.state());
        GameSetup setup;
        setup.seats.assign(seats, SeatSetup{});
        EXPECT_FALSE(NewGame(world.core()).Start(setup));
        EXPECT_EQ(json::Write(world.state()), before);
        // The stopped flag belongs to the controller's logic and not to the game state, so the
        // text comparison does not cover it.
        EXPECT_TRUE(world.core().logic.isStoped());
    }
}

TEST(GameVariant, ANumberOfNoVariantIsRefusedAndLengthsStayInTheirTable) {
    // The valid numbers are 0 and 1, so -1 and 2 are their direct neighbours; the other two lie
    // far outside.
    for (const int stored : {-1, 2, 1000, INT_MIN}) {
        GameSettings settings;
        settings.indexgamename = static_cast<GameName>(stored);
        EXPECT_EQ(VariantOf(settings), nullptr) << stored;
        EXPECT_FALSE(GameNameOf(stored).has_value()) << stored;
    }
    const GameVariant& krevel = VariantOf(GameName::Krevel);
    GameSettings settings;
    settings.indexgamename = GameName::Krevel;
    // The addresses are compared: both overloads must lead to the same variant object, not to
    // equal copies.
    ASSERT_EQ(VariantOf(settings), &krevel);
    // Indexes outside the table are drawn to its nearest end: -5 gives 6 like index 0, and 99
    // gives 12 like index 2. The settings' own MaxPenalytScore must agree with the variant.
    for (const auto& [index, length] : {std::pair{-5, 6}, {0, 6}, {1, 8}, {2, 12}, {99, 12}}) {
        settings.indexpenaltyscore = index;
        EXPECT_EQ(krevel.GameLength(settings), length) << index;
        EXPECT_EQ(settings.MaxPenalytScore(), length) << index;
    }
}

}  // namespace
}  // namespace torva::test
