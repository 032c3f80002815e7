// Whole online games between three robot seats and a small in-memory referee that plays the
// server's part: it holds the whole state, fills the seats, runs the stages, plays for a departed
// player and takes only a move the move judge accepts. Every seat polls its own view; exactly the
// current player's seat answers, every card stays in one place, and the game ends with a winner,
// also after a player has left.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/CoreController.h"
#include "core/MoveJudge.h"
#include "core/SeatView.h"
#include "core/StageRules.h"
#include "core/StateValidator.h"
#include "engine/Json.h"
#include "tests/server/support/MadeOnline.h"
#include "tests/server/support/RobotSeat.h"
#include "tests/support/TestWorld.h"

namespace torva::test {
namespace {

constexpr int kSeats = 3;
constexpr int kStepLimit = 5000;

// The state the maker sends when it makes an online game, made by the real menu.
GameState MadeByMaker(GameName variant, std::uint64_t seed) {
    Player maker;
    maker.dataplayer.playername = "Maker";
    maker.netdatalogin.netindex = "501";
    maker.netdatalogin.regtoken = "maker-reg-token";
    maker.netdatalogin.gametoken = "maker-game-token";
    return test::MadeOnline(variant, kSeats, maker, seed);
}

// The server's part of a game, refereed: it holds the whole state, runs every stage no player
// chooses and plays the robot's move for a departed current player, takes only a move the move
// judge accepts, and hands every seat its own view.
class Referee {
public:
    // Takes the made game and fills its seats: the maker keeps seat 0, two players join.
    explicit Referee(GameState made)
        : world_(std::make_unique<TestWorld>(77)),
          scratch_(std::make_unique<TestWorld>(78)),
          rules_(world_->core()) {
        GameState& state = world_->state();
        state = std::move(made);
        for (int seat = 0; seat < state.players.Count(); ++seat) {
            Player identity;
            if (seat == 0) {
                identity = state.players.playerslist[0];
            } else {
                identity.dataplayer.playername = "Joiner " + std::to_string(seat);
                identity.netdatalogin.netindex = std::to_string(501 + seat);
            }
            identity.dataplayer.playertype = PlayerType::Online;
            identity.netdatalogin.regtoken.clear();
            identity.netdatalogin.gametoken.clear();
            identity.netdatalogin.status = PlayerNetStatus::ingame;
            Player& player = state.players.playerslist[static_cast<size_t>(seat)];
            identity.datagamescore = player.datagamescore;
            identity.dataplayer.playerindex = seat;
            player = identity;
        }
        state.gameTurn.gameturnindex = 1;
    }

    const GameState& Whole() const { return world_->state(); }
    GameState Poll(int seat) const { return SeatView::Of(world_->state(), seat); }

    // Runs what is due before a player must move: the stages, a departed player's move, the end
    // when fewer than two players are left. Counts the steps it stored.
    int RunDue() {
        const CoreController::Scope scope(world_->core());
        GameState& state = world_->state();
        int stored = 0;
        while (state.gameTurn.gameFinishStatus.finishgame == 0 && stored < kStepLimit) {
            GameTurn& turn = state.gameTurn;
            if (world_->core().playersController.CheckCountPlayersNoLeftGame() < 2) {
                turn.gameFinishStatus.finishgame = 2;
            } else if (StageRules::IsAutomatic(turn.gameturnevent)) {
                if (rules_.RunStage().combo) rules_.EndMove();
            } else {
                const Player* current = state.players.At(turn.playerturnindex);
                if (current == nullptr || !current->HasLeftGame()) break;
                rules_.RobotMove();
            }
            ++state.gameTurn.gameturnindex;
            ++stored;
        }
        return stored;
    }

    // Stores a move sent by `seat` when the judge accepts it; false, and `why`, otherwise.
    bool Accept(const GameState& sent, int seat, std::string* why) {
        MoveJudge judge(scratch_->core());
        std::optional<GameState> next = judge.Judge(world_->state(), sent, seat, why);
        if (!next) return false;
        ++next->gameTurn.gameturnindex;
        world_->state() = std::move(*next);
        return true;
    }

    void Leave(int seat) {
        world_->state().players.playerslist[static_cast<size_t>(seat)].netdatalogin.status =
            PlayerNetStatus::leftgame;
    }

private:
    std::unique_ptr<TestWorld> world_;
    std::unique_ptr<TestWorld> scratch_;  // the judge's world
    StageRules rules_;
};

std::vector<RobotSeat> SeatsFor(std::uint64_t seed) {
    std::vector<RobotSeat> seats;
    for (int seat = 0; seat < kSeats; ++seat) seats.emplace_back(seat, seed * 10 + seat);
    return seats;
}

struct Played {
    int moves = 0;
    bool finished = false;
    std::string fault;  // the first thing that went wrong, with its step
};

// Runs what is due, then polls every seat with its view until the game is over, the step limit is
// reached or something goes wrong; exactly the current player's seat must answer each poll.
// `beforePoll` may change the referee's state before each round.
Played PlayOut(Referee& referee, std::vector<RobotSeat>& seats,
               const std::function<void(Referee&)>& beforePoll = {}) {
    Played played;
    for (; played.moves < kStepLimit; ++played.moves) {
        if (beforePoll) beforePoll(referee);
        referee.RunDue();
        const GameState& whole = referee.Whole();
        const std::string at = "step " + std::to_string(whole.gameTurn.gameturnindex) + ", stage " +
                               std::to_string(ToInt(whole.gameTurn.gameturnevent)) + ": ";
        if (whole.gameTurn.gameFinishStatus.finishgame != 0) {
            played.finished = true;
            return played;
        }
        std::vector<std::pair<int, GameState>> answers;
        for (RobotSeat& seat : seats) {
            if (auto step = seat.NextStep(referee.Poll(seat.seat()))) {
                answers.emplace_back(seat.seat(), std::move(*step));
            }
        }
        if (answers.size() != 1 || answers.front().first != whole.gameTurn.playerturnindex) {
            played.fault = at + std::to_string(answers.size()) + " seats answered";
            return played;
        }
        std::string why;
        if (!referee.Accept(answers.front().second, answers.front().first, &why)) {
            played.fault = at + "the move was refused: " + why;
            return played;
        }
        if (!StateValidator::IsPlayable(referee.Whole(), &why)) {
            played.fault = at + "the accepted state is not playable: " + why;
            return played;
        }
    }
    played.fault = "no end within the step limit";
    return played;
}

// The seats the real scoring names winners of the final state.
std::vector<int> Winners(const GameState& final) {
    TestWorld world;
    world.state() = final;
    world.core().scoreController.CalculateScores();
    std::vector<int> winners;
    for (const Player& player : world.state().players.playerslist) {
        const ScoreResultat result = player.datagamescore.resultat;
        if (result == ScoreResultat::win || result == ScoreResultat::endgame) {
            winners.push_back(player.dataplayer.playerindex);
        }
    }
    return winners;
}

// How many seats the real scoring gives a draw.
int Draws(const GameState& final) {
    TestWorld world;
    world.state() = final;
    world.core().scoreController.CalculateScores();
    int draws = 0;
    for (const Player& player : world.state().players.playerslist) {
        draws += player.datagamescore.resultat == ScoreResultat::draw ? 1 : 0;
    }
    return draws;
}

struct GameCase {
    const char* name;
    GameName variant;
    std::uint64_t seed;
};

const std::vector<GameCase> kGames = {
    {"torva", GameName::Torva, 3},
    {"krevel", GameName::Krevel, 3},
};

TEST(RobotSeatGame, AWholeGameOfThreeSeatsEndsWithOneSeatActingAtEveryStep) {
    for (const GameCase& c : kGames) {
        SCOPED_TRACE(c.name);
        Referee referee(MadeByMaker(c.variant, c.seed));
        ASSERT_EQ(referee.Whole().players.Count(), kSeats);
        std::vector<RobotSeat> seats = SeatsFor(c.seed);
        const Played played = PlayOut(referee, seats);

        EXPECT_TRUE(played.fault.empty()) << played.fault;
        ASSERT_TRUE(played.finished);
        const GameState& final = referee.Whole();
        EXPECT_GT(final.gameTurn.gameturnindex, played.moves + 1) << "the server's stages between";
        EXPECT_GT(played.moves, 30) << "a whole game holds several deals";
        EXPECT_EQ(final.gameSettings.indexgametype, GameType::Net);
        // One winner, or the best score shared: a draw.
        const std::vector<int> winners = Winners(final);
        EXPECT_LE(winners.size(), 1u);
        EXPECT_TRUE(winners.size() == 1 || Draws(final) >= 2) << "no winner without a draw";
        for (const Player& player : final.players.playerslist) {
            EXPECT_EQ(player.dataplayer.playertype, PlayerType::Online)
                << "a seat's robot never shows in what it sends";
        }
    }
}

TEST(RobotSeatGame, TheSameSeedsPlayTheSameGame) {
    std::vector<std::string> finals;
    for (int run = 0; run < 2; ++run) {
        Referee referee(MadeByMaker(GameName::Krevel, 8));
        std::vector<RobotSeat> seats = SeatsFor(8);
        const Played played = PlayOut(referee, seats);
        ASSERT_TRUE(played.finished) << played.fault;
        finals.push_back(json::Write(referee.Whole()));
    }
    EXPECT_EQ(finals[0], finals[1]);
}

// A player who leaves in the middle of a game, on its own move or while another seat moves
// before the leaver's move in the same circle.
struct LeaveCase {
    const char* name;
    GameName variant;
    int leaver;
    bool onOwnMove;
};

bool LeavesNow(const GameTurn& turn, const LeaveCase& c) {
    if (turn.gameturnindex < 40 || turn.gameturnevent != GameTurnEvent::turnplayers) {
        return false;
    }
    if (c.onOwnMove) return turn.playerturnindex == c.leaver;
    const TurnPlayers* entry = ElementAt(turn.turnPlayers, c.leaver);
    return turn.playerturnindex != c.leaver && entry != nullptr && entry->isturn;
}

TEST(RobotSeatGame, ThePlayersStillInFinishAfterOneLeaves) {
    const std::vector<LeaveCase> cases = {
        {"the maker leaves on its move (torva)", GameName::Torva, 0, true},
        {"the last seat leaves on its move (krevel)", GameName::Krevel, 2, true},
        {"a seat leaves before its move (torva)", GameName::Torva, 1, false},
        {"the maker leaves before its move (krevel)", GameName::Krevel, 0, false},
    };
    for (const LeaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        Referee referee(MadeByMaker(c.variant, 5));
        std::vector<RobotSeat> seats = SeatsFor(5);
        int leftAt = -1;
        const Played played = PlayOut(referee, seats, [&](Referee& r) {
            const GameTurn& turn = r.Whole().gameTurn;
            if (leftAt < 0 && LeavesNow(turn, c)) {
                r.Leave(c.leaver);
                leftAt = turn.gameturnindex;
            }
        });

        EXPECT_TRUE(played.fault.empty()) << played.fault;
        ASSERT_GE(leftAt, 40) << "the leaver never came to move";
        ASSERT_TRUE(played.finished);
        const GameState& final = referee.Whole();
        EXPECT_GT(final.gameTurn.gameturnindex, leftAt + 30) << "the game went on without them";
        EXPECT_EQ(final.gameTurn.gameFinishStatus.finishgame, 1) << "ended by the scoring";
        const Player& leaver = final.players.playerslist[static_cast<size_t>(c.leaver)];
        EXPECT_EQ(leaver.datagamescore.resultat, ScoreResultat::outgame);
        const std::vector<int> winners = Winners(final);
        ASSERT_EQ(winners.size(), 1u);
        EXPECT_NE(winners.front(), c.leaver);
    }
}

// States in which no seat may make a step.
struct IdleCase {
    const char* name;
    std::function<void(GameState&)> change;
    int seat;
};

TEST(RobotSeatIdle, NoSeatAnswersAStateWithNoStepToMake) {
    const GameState running = Referee(MadeByMaker(GameName::Torva, 2)).Whole();
    const std::vector<IdleCase> cases = {
        {"the game waits for players", [](GameState& s) { s.gameTurn.gameturnindex = 0; }, -1},
        {"the game is over", [](GameState& s) { s.gameTurn.gameFinishStatus.finishgame = 1; }, -1},
        {"not an online game",
         [](GameState& s) { s.gameSettings.indexgametype = GameType::Single; }, -1},
        {"a card lies twice",
         [](GameState& s) {
             s.cardsonfield.beatoff.cardslist.push_back(s.cardsonfield.deck.cardslist.front());
         },
         -1},
        {"no such seat", [](GameState&) {}, kSeats},
        {"a negative seat", [](GameState&) {}, -2},
    };
    for (const IdleCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameState state = running;
        c.change(state);
        if (c.seat != -1) {
            EXPECT_FALSE(RobotSeat(c.seat, 1).NextStep(SeatView::Of(state, 0)).has_value());
            continue;
        }
        for (int seat = 0; seat < kSeats; ++seat) {
            EXPECT_FALSE(RobotSeat(seat, 1).NextStep(SeatView::Of(state, seat)).has_value())
                << "seat " << seat;
        }
    }
}

TEST(RobotSeatIdle, NoSeatRunsAStageNorMovesForASeatThatLeft) {
    Referee referee(MadeByMaker(GameName::Torva, 2));
    ASSERT_EQ(referee.Whole().gameTurn.gameturnevent, GameTurnEvent::firstturn);
    auto answering = [](const GameState& whole) {
        std::vector<int> seats;
        for (int seat = 0; seat < kSeats; ++seat) {
            if (RobotSeat(seat, 1).NextStep(SeatView::Of(whole, seat))) seats.push_back(seat);
        }
        return seats;
    };
    EXPECT_TRUE(answering(referee.Whole()).empty()) << "the server deals";
    referee.RunDue();
    GameState dealt = referee.Whole();
    ASSERT_EQ(dealt.gameTurn.gameturnevent, GameTurnEvent::turnplayers);
    const int current = dealt.gameTurn.playerturnindex;
    EXPECT_EQ(answering(dealt), std::vector<int>{current});
    dealt.players.playerslist[static_cast<size_t>(current)].netdatalogin.status =
        PlayerNetStatus::leftgame;
    EXPECT_TRUE(answering(dealt).empty()) << "the server plays for a player who has left";
}

}  // namespace
}  // namespace torva::test
