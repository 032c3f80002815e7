// Whole online games between three clients in one process, through the relay that referees them
// as the game server does: the relay runs the stages and plays for a departed player, each client
// makes only its own player's moves from its seat's view, a chat line reaches every seat once, and
// every client ends the same game with the same result and the same view of the table.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/SeatView.h"
#include "engine/Json.h"
#include "tests/flow/OnlineWorld.h"

namespace torva::test {
namespace {

constexpr int kSeats = 3;
constexpr double kGameSeconds = 40000;  // of virtual time; a whole game takes far less

struct GameCase {
    const char* name;
    GameName variant;
    std::uint64_t seed;
    int leaver;  // the seat whose player leaves on its own move, or -1
};

bool IsWinner(const Player& player) {
    const ScoreResultat result = player.datagamescore.resultat;
    return result == ScoreResultat::win || result == ScoreResultat::endgame;
}

TEST(OnlineWholeGame, ThreeClientsPlayToOneEndThroughTheRelay) {
    const std::vector<GameCase> cases = {
        {"torva", GameName::Torva, 3, -1},
        {"krevel", GameName::Krevel, 4, -1},
        {"torva, a player leaves on its move", GameName::Torva, 5, 2},
        {"krevel, the maker leaves on its move", GameName::Krevel, 5, 0},
    };
    for (const GameCase& c : cases) {
        SCOPED_TRACE(c.name);
        OnlineTable table(kSeats, c.seed);
        table.Open(c.variant);
        ASSERT_EQ(table.relay.state().gameTurn.gameturnindex, 1) << "every seat taken";
        const std::string line = "Привет, \"друзья\"";
        bool said = false;
        int leftAt = -1;
        const bool ended = table.RunUntil(
            [&] {
                const GameTurn& turn = table.relay.state().gameTurn;
                if (!said && turn.gameturnindex >= 5) {
                    table.relay.Say(OnlineWorld::NetIndex(1), line);
                    said = true;
                }
                if (c.leaver >= 0 && leftAt < 0 && turn.gameturnindex >= 40 &&
                    turn.gameturnevent == GameTurnEvent::turnplayers &&
                    turn.playerturnindex == c.leaver) {
                    // The player closes the game: its client stops, the server marks it left.
                    table.clients[static_cast<size_t>(c.leaver)]->game->LeaveGame();
                    table.polling[static_cast<size_t>(c.leaver)] = false;
                    table.relay.Leave(c.leaver);
                    leftAt = turn.gameturnindex;
                }
                return table.AllEnded();
            },
            kGameSeconds);
        ASSERT_TRUE(ended) << "step " << table.relay.state().gameTurn.gameturnindex;
        EXPECT_TRUE(table.relay.fault.empty()) << table.relay.fault;
        EXPECT_EQ(table.relay.refused, 0) << "no client sent a step out of turn";
        EXPECT_GT(table.relay.accepted, 30) << "a whole game holds several deals";

        const GameState& final = table.relay.state();
        EXPECT_NE(final.gameTurn.gameFinishStatus.finishgame, 0);
        std::vector<std::string> results;
        for (size_t seat = 0; seat < table.clients.size(); ++seat) {
            OnlineWorld& client = *table.clients[seat];
            SCOPED_TRACE("client " + std::to_string(seat));
            if (static_cast<int>(seat) == c.leaver) {
                EXPECT_EQ(client.left, 1);
                EXPECT_EQ(client.ended, 0);
                continue;
            }
            EXPECT_EQ(client.ended, 1);
            const auto& log = client.world.log().Lines();
            EXPECT_EQ(std::count_if(log.begin(), log.end(),
                                    [](const std::string& l) {
                                        return l.rfind("board state refused", 0) == 0;
                                    }),
                      0)
                << "every view the server sent could be filled";
            EXPECT_LE(client.steps, final.gameTurn.gameturnindex) << "no step ran twice";
            EXPECT_EQ(client.state().gameTurn.gameturnindex, final.gameTurn.gameturnindex);
            EXPECT_EQ(json::Write(SeatView::Of(client.state(), seat).cardsonfield),
                      json::Write(SeatView::Of(final, seat).cardsonfield))
                << "the client shows its seat's view of the table";
            std::string why;
            EXPECT_TRUE(StateValidator::IsPlayable(client.state(), &why))
                << "the imagined cards make a whole deck: " << why;
            EXPECT_EQ(client.observer.Count("ShowChatMessage:1:" + line), 1);
            // The stages the server ran are told from what each state changed.
            EXPECT_EQ(client.observer.Count("ShowDealSummary"), table.relay.dealsEnded);
            EXPECT_EQ(client.observer.CountPrefix("ComboPlayed:"), table.relay.combos);
            EXPECT_GT(client.observer.Count("SwapCardViews"), 0)
                << "cards played from hands imagined otherwise";
            const auto& seats = client.state().players.playerslist;
            EXPECT_EQ(std::count_if(seats.begin(), seats.end(), IsWinner), 1);
            EXPECT_EQ(client.core().localplayer.datagamescore.resultat,
                      seats[seat].datagamescore.resultat)
                << "the score sent is the client's own";
            std::string result;
            for (const Player& player : seats) {
                result += std::to_string(ToInt(player.datagamescore.resultat)) + " ";
            }
            results.push_back(result);
        }
        for (const std::string& result : results) EXPECT_EQ(result, results.front());
        EXPECT_EQ(table.clients[0]->begins, 1);
        if (c.leaver < 0) continue;
        ASSERT_GE(leftAt, 40) << "the leaver never came to move";
        EXPECT_GT(final.gameTurn.gameturnindex, leftAt + 30) << "the game went on without them";
        EXPECT_GT(table.relay.robotMoves, 0) << "the server played for the departed player";
        const Player& leaver = final.players.playerslist[static_cast<size_t>(c.leaver)];
        EXPECT_EQ(leaver.datagamescore.resultat, ScoreResultat::outgame);
        EXPECT_FALSE(IsWinner(leaver));
    }
}

}  // namespace
}  // namespace torva::test
