// Whole online games between three robot seats and a small in-memory referee that plays the
// server's part: it holds the state, fills the seats, accepts a step only at the step index it
// holds and numbers it. Every polled state must be answered by exactly one seat, keep every card
// in one place, and the game must end with a winner, also after a player has left.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/CoreController.h"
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

// The server's part of a game.
class Referee {
public:
    // Takes the made game and fills its seats: the maker keeps seat 0, two players join.
    explicit Referee(GameState made) : state_(std::move(made)) {
        for (int seat = 0; seat < state_.players.Count(); ++seat) {
            Player identity;
            if (seat == 0) {
                identity = state_.players.playerslist[0];
            } else {
                identity.dataplayer.playername = "Joiner " + std::to_string(seat);
                identity.netdatalogin.netindex = std::to_string(501 + seat);
            }
            identity.dataplayer.playertype = PlayerType::Online;
            identity.netdatalogin.regtoken.clear();
            identity.netdatalogin.gametoken.clear();
            identity.netdatalogin.status = PlayerNetStatus::ingame;
            identities_.push_back(identity);
        }
        KeepIdentities(state_);
        state_.gameTurn.gameturnindex = 1;
    }

    const GameState& Poll() const { return state_; }

    // Stores a step sent at the step index held, numbered one higher, with the referee's own
    // identities of the players.
    bool Accept(const GameState& step) {
        if (step.gameTurn.gameturnindex != state_.gameTurn.gameturnindex) return false;
        if (step.players.Count() != state_.players.Count()) return false;
        state_ = step;
        KeepIdentities(state_);
        ++state_.gameTurn.gameturnindex;
        return true;
    }

    void Leave(int seat) {
        identities_[static_cast<size_t>(seat)].netdatalogin.status = PlayerNetStatus::leftgame;
        KeepIdentities(state_);
    }

private:
    // The seats' game fields come from the sent state; who sits there is the referee's record.
    void KeepIdentities(GameState& state) const {
        for (size_t seat = 0; seat < identities_.size(); ++seat) {
            Player& player = state.players.playerslist[seat];
            Player kept = identities_[seat];
            kept.datagamescore = player.datagamescore;
            kept.dataplayer.playerindex = player.dataplayer.playerindex;
            player = kept;
        }
    }

    GameState state_;
    std::vector<Player> identities_;
};

std::vector<RobotSeat> SeatsFor(std::uint64_t seed) {
    std::vector<RobotSeat> seats;
    for (int seat = 0; seat < kSeats; ++seat) seats.emplace_back(seat, seed * 10 + seat);
    return seats;
}

struct Played {
    int steps = 0;
    bool finished = false;
    std::string fault;  // the first thing that went wrong, with its step
};

// Polls the referee with every seat in turn until the game is over, the step limit is reached or
// something goes wrong. `beforePoll` may change the referee's state before each poll.
Played PlayOut(Referee& referee, std::vector<RobotSeat>& seats,
               const std::function<void(Referee&)>& beforePoll = {}) {
    Played played;
    for (; played.steps < kStepLimit; ++played.steps) {
        if (beforePoll) beforePoll(referee);
        const GameState polled = referee.Poll();
        const std::string at = "step " + std::to_string(polled.gameTurn.gameturnindex) +
                               ", stage " + std::to_string(ToInt(polled.gameTurn.gameturnevent)) +
                               ": ";
        if (polled.gameTurn.gameFinishStatus.finishgame != 0) {
            played.finished = true;
            return played;
        }
        std::vector<GameState> answers;
        for (RobotSeat& seat : seats) {
            if (auto step = seat.NextStep(polled)) answers.push_back(std::move(*step));
        }
        if (answers.size() != 1) {
            played.fault = at + std::to_string(answers.size()) + " seats answered";
            return played;
        }
        if (!referee.Accept(answers.front())) {
            played.fault = at + "the step was refused";
            return played;
        }
        std::string why;
        if (!StateValidator::IsPlayable(referee.Poll(), &why)) {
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
        ASSERT_EQ(referee.Poll().players.Count(), kSeats);
        std::vector<RobotSeat> seats = SeatsFor(c.seed);
        const Played played = PlayOut(referee, seats);

        EXPECT_TRUE(played.fault.empty()) << played.fault;
        ASSERT_TRUE(played.finished);
        const GameState& final = referee.Poll();
        EXPECT_EQ(final.gameTurn.gameturnindex, played.steps + 1) << "one step per poll";
        EXPECT_GT(played.steps, 30) << "a whole game holds several deals";
        EXPECT_EQ(final.gameSettings.indexgametype, GameType::Net);
        EXPECT_EQ(Winners(final).size(), 1u);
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
        finals.push_back(json::Write(referee.Poll()));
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
        {"the stage host leaves on its move (torva)", GameName::Torva, 0, true},
        {"the last seat leaves on its move (krevel)", GameName::Krevel, 2, true},
        {"a seat leaves before its move (torva)", GameName::Torva, 1, false},
        {"the stage host leaves before its move (krevel)", GameName::Krevel, 0, false},
    };
    for (const LeaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        Referee referee(MadeByMaker(c.variant, 5));
        std::vector<RobotSeat> seats = SeatsFor(5);
        int leftAt = -1;
        const Played played = PlayOut(referee, seats, [&](Referee& r) {
            const GameTurn& turn = r.Poll().gameTurn;
            if (leftAt < 0 && LeavesNow(turn, c)) {
                r.Leave(c.leaver);
                leftAt = turn.gameturnindex;
            }
        });

        EXPECT_TRUE(played.fault.empty()) << played.fault;
        ASSERT_GE(leftAt, 40) << "the leaver never came to move";
        ASSERT_TRUE(played.finished);
        const GameState& final = referee.Poll();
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
    const GameState running = Referee(MadeByMaker(GameName::Torva, 2)).Poll();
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
            EXPECT_FALSE(RobotSeat(c.seat, 1).NextStep(state).has_value());
            continue;
        }
        for (int seat = 0; seat < kSeats; ++seat) {
            EXPECT_FALSE(RobotSeat(seat, 1).NextStep(state).has_value()) << "seat " << seat;
        }
    }
}

TEST(RobotSeatIdle, OnlyTheStageHostDealsAndASeatThatLeftNeverActs) {
    GameState state = Referee(MadeByMaker(GameName::Torva, 2)).Poll();
    ASSERT_EQ(state.gameTurn.gameturnevent, GameTurnEvent::firstturn);
    auto answering = [&state] {
        std::vector<int> seats;
        for (int seat = 0; seat < kSeats; ++seat) {
            if (RobotSeat(seat, 1).NextStep(state)) seats.push_back(seat);
        }
        return seats;
    };
    EXPECT_EQ(answering(), std::vector<int>{0});
    state.players.playerslist[0].netdatalogin.status = PlayerNetStatus::leftgame;
    EXPECT_EQ(answering(), std::vector<int>{1}) << "the next seat still in the game hosts";
    state.players.playerslist[1].netdatalogin.status = PlayerNetStatus::leftgame;
    EXPECT_EQ(answering(), std::vector<int>{2});
}

}  // namespace
}  // namespace torva::test
