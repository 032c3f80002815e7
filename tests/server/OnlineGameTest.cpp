// Whole online games through the real server over TLS: three accounts registered and confirmed by
// their letters, a game made and joined from the lobby, the server refereeing (its stages made as
// its clock moves on), each seat's client sending its legal moves, chat on the way, and the scores
// the server counts at the end.
#include <set>

#include <gtest/gtest.h>

#include "engine/Json.h"
#include "tests/server/support/LiveServer.h"
#include "tests/server/support/MadeOnline.h"
#include "tests/server/support/OnlineMatch.h"
#include "tests/server/support/TestDatabases.h"

namespace torva::test {
namespace {

using server::Backend;
using server::TestDatabase;

// Runs each test for four pairs of back end and game variant, always against a fresh database and
// server. SeatThree must come first: it fills clients_ in seat order, so an index into clients_ is
// also the seat at the table. OnlineMatch then drives the seats through those clients with the
// server's own clock and reports what was accepted, refused and seen. A match can be stopped after
// some steps and taken up again, which leaves room for a chat line or a departure in the middle of
// a game.
struct Case {
    Backend backend;
    GameName variant;
};

// Googletest wants unique names made of letters, digits and underscores, so the two parts are
// simply joined: Postgres with Krevel becomes "PostgresKrevel".
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    return std::string(info.param.backend == Backend::Sqlite ? "Sqlite" : "Postgres") +
           (info.param.variant == GameName::Torva ? "Torva" : "Krevel");
}

class OnlineGameTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        TORVA_SKIP_UNLESS_AVAILABLE(GetParam().backend);
        // The server is started on this database's target, so the database has to exist and be
        // sound first.
        database_ = std::make_unique<TestDatabase>(GetParam().backend);
        ASSERT_TRUE(database_->ok()) << database_->error();
        server_ = std::make_unique<LiveServer>(database_->Target());
        ASSERT_TRUE(server_->ok()) << server_->error();
    }

    // Three activated accounts at one table: seat 0 made it, the others joined it from the lobby.
    void SeatThree(int variant) {
        const char* names[] = {"Anna", "Boris", "Vera"};
        for (int i = 0; i < 3; ++i) {
            auto client =
                server_->NewAccount("player" + std::to_string(i) + "@example.org", names[i]);
            // A fatal check leaves only this helper, not the test that called it, so each caller
            // asks HasFatalFailure before it goes on.
            ASSERT_NE(client, nullptr) << "account " << i;
            const auto data = client->GetData();
            ASSERT_TRUE(data.has_value());
            EXPECT_EQ(data->netparameters.activation, 2);
            EXPECT_EQ(data->dataplayer.playername, names[i]);
            clients_.push_back(std::move(client));
        }
        const auto made =
            clients_[0]->Make(MadeOnline(GetParam().variant, 3, clients_[0]->Self(), 5));
        ASSERT_TRUE(made.has_value()) << clients_[0]->lastBody;
        for (int i = 1; i < 3; ++i) {
            const auto lobby = clients_[i]->Lobby(variant);
            ASSERT_TRUE(lobby.has_value()) << clients_[i]->lastBody;
            // The database is new for each test, so the one game listed is the one made above. It
            // must still be listed for the third player, after the second has already sat down.
            ASSERT_EQ(lobby->netgameslist.size(), 1u);
            const std::string id = lobby->netgameslist[0].gameTurn.netindex.value_or("");
            EXPECT_EQ(id, clients_[0]->gameId);
            const auto joined = clients_[i]->Join(id);
            ASSERT_TRUE(joined.has_value());
            EXPECT_EQ(joined->dataconnect, "700");
            // Seats go out in the order of joining: client 1 gets seat 1 and client 2 gets seat 2.
            // The tests rely on this when they look up a player by the client's index.
            EXPECT_EQ(joined->index, i);
        }
    }

    // The pointers are borrowed; clients_ keeps ownership and must not lose an entry while a match
    // uses them.
    std::vector<ProtocolClient*> Clients() {
        std::vector<ProtocolClient*> list;
        for (auto& client : clients_) list.push_back(client.get());
        return list;
    }

    std::vector<std::string> Secrets() const {
        // Read after SeatThree, when the logins are filled in: the access code and two tokens for
        // each of three clients make seven strings.
        std::vector<std::string> secrets = {server_->accessCode()};
        for (const auto& client : clients_) {
            secrets.push_back(client->login.regtoken);
            secrets.push_back(client->login.gametoken);
        }
        return secrets;
    }

    // Members are destroyed in reverse order, so the clients go first, then the server, and the
    // database it works on last.
    std::unique_ptr<TestDatabase> database_;
    std::unique_ptr<LiveServer> server_;
    std::vector<std::unique_ptr<ProtocolClient>> clients_;
};

TEST_P(OnlineGameTest, ThreeRobotsPlayAWholeGameToTheScoreTable) {
    const int variant = ToInt(GetParam().variant);
    SeatThree(variant);
    ASSERT_FALSE(HasFatalFailure());
    OnlineMatch match(Clients(), database_->Target(), &server_->app().clock());

    // A few steps in, one line of chat with quotes, SQL and Cyrillic: it must arrive as text.
    MatchReport opening = match.Play(3000, 5, true);
    // The match stops at exactly five accepted steps, with the game still open for the chat line.
    ASSERT_EQ(opening.acceptedSteps, 5);
    const std::string line = "Привет, \"друзья\"'); DROP TABLE players;--";
    EXPECT_EQ(clients_[1]->Chat(line, clients_[0]->login.netindex).status, 200);
    // A step count of 0 sets no stopping point, so this call plays to the end. The chat was sent
    // between the two calls, so its lines are counted in this second report.
    MatchReport rest = match.Play(60000, 0, true);
    ASSERT_TRUE(rest.finished) << "polls " << rest.polls << ", steps " << rest.acceptedSteps;
    EXPECT_EQ(rest.refusedSteps, 0);
    EXPECT_EQ(rest.chatLinesSeen, (std::vector<int>{1, 1, 1})) << "each seat gets the line once";
    EXPECT_NE(rest.last.gameTurn.gameFinishStatus.finishgame, 0);

    // No reply of the game carried a token or the access code, and neither did the log.
    for (const std::string& secret : Secrets()) {
        for (const std::string& body : rest.replyBodies)
            ASSERT_EQ(body.find(secret), std::string::npos);
        for (const std::string& entry : server_->log().Lines())
            ASSERT_EQ(entry.find(secret), std::string::npos);
    }

    // Scores: the numbers sent are ignored; each game counts once per player.
    Data boast;
    boast.field = variant;
    boast.win = 999;
    boast.exp = 99999;
    boast.elo = 5000;
    for (auto& client : clients_) {
        EXPECT_TRUE(json::Read<DataConnect>(client->SendScore(boast).body).has_value())
            << client->lastBody;
        // The first report was accepted, so only the repeat for the same game can cause this
        // answer.
        EXPECT_EQ(client->SendScore(boast).body, "1003") << "a second score for the same game";
    }
    const auto top = clients_[0]->TopScores(variant);
    ASSERT_TRUE(top.has_value()) << clients_[0]->lastBody;
    ASSERT_EQ(top->players.size(), 3u);
    // A set, because the order of the table depends on how the game ended.
    std::set<std::string> listed;
    int wins = 0;
    for (const Player& player : top->players) {
        listed.insert(player.dataplayer.playername);
        ASSERT_EQ(player.datatopscore.datalist.size(), 1u);
        const Data& data = player.datatopscore.datalist[0];
        EXPECT_EQ(data.field, variant);
        // One game was played, so at most one win or loss may stand here, even though 999 wins
        // were claimed and the score was sent twice.
        EXPECT_LE(data.win + data.lose, 1);
        EXPECT_LT(data.exp, 99999);
        EXPECT_LT(data.elo, 5000);
        EXPECT_TRUE(player.netdatalogin.regtoken.empty() && player.netdatalogin.gametoken.empty());
        wins += data.win;
    }
    EXPECT_EQ(listed, (std::set<std::string>{"Anna", "Boris", "Vera"}));
    // At most one winner among the three; a game that counts no win for anybody passes too.
    EXPECT_LE(wins, 1);
    // The best rating comes first; equal ratings are allowed.
    EXPECT_GE(top->players[0].datatopscore.datalist[0].rating,
              top->players[2].datatopscore.datalist[0].rating);
}

TEST_P(OnlineGameTest, APlayerWhoClosesIsShownLeftAndTheOthersFinish) {
    const int variant = ToInt(GetParam().variant);
    SeatThree(variant);
    ASSERT_FALSE(HasFatalFailure());
    OnlineMatch match(Clients(), database_->Target(), &server_->app().clock());
    ASSERT_EQ(match.Play(3000, 8).acceptedSteps, 8);

    // Seat 2 leaves in the middle of the game, after eight accepted steps, and another player's
    // view must show it.
    EXPECT_EQ(clients_[2]->Close().status, 200);
    const auto seen = clients_[0]->Table();
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->players.playerslist[2].netdatalogin.status, PlayerNetStatus::leftgame);
    EXPECT_EQ(clients_[2]->Table().has_value(), true)
        << "the state stays readable for the player who left";

    // A second match with only the two who stayed. Nobody polls or moves for seat 2 any longer, so
    // the game can finish only if the server gets past that seat's turns. Refused steps are
    // printed on failure here but are not themselves an error, unlike in the test above.
    OnlineMatch rest({clients_[0].get(), clients_[1].get()}, database_->Target(),
                     &server_->app().clock());
    const MatchReport report = rest.Play(60000);
    EXPECT_TRUE(report.finished) << "polls " << report.polls << ", moves " << report.acceptedSteps
                                 << ", refused " << report.refusedSteps << ", last step "
                                 << report.last.gameTurn.gameturnindex;
}

// Two tests with four cases each give eight runs. The last argument names them, so one can be
// picked by a name such as SqliteTorva.
INSTANTIATE_TEST_SUITE_P(Server, OnlineGameTest,
                         ::testing::Values(Case{Backend::Sqlite, GameName::Torva},
                                           Case{Backend::Sqlite, GameName::Krevel},
                                           Case{Backend::Postgres, GameName::Torva},
                                           Case{Backend::Postgres, GameName::Krevel}),
                         CaseName);

}  // namespace
}  // namespace torva::test
