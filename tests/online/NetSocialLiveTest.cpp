// Social requests and scores on the real server: like, friend request and complaint reaching it,
// the game token every such form must carry, a whole game's score counted into the top table and
// read back, and a guest sending none.
#include <algorithm>

#include <gtest/gtest.h>

#include "server/storage/Database.h"
#include "tests/online/support/LiveNetTest.h"
#include "tests/server/support/MadeOnline.h"
#include "tests/server/support/OnlineMatch.h"

namespace torva::test {
namespace {

// Two kinds of player meet in these tests: the world under test, a whole client that moves only
// while it is pumped, and a ProtocolClient that talks to the server directly. What the requests
// did is checked mostly on the server's side, through Count on its database or through the other
// player's own data, so a client that merely believes it has sent something does not pass.
class NetSocialLiveTest : public LiveNetTest {
protected:
    // The world makes a game of two that `other` joins: both at the table.
    std::string MakeForTwo(NetClientWorld& maker, ProtocolClient& other) {
        maker.core().gameState = MadeOnline(GameName::Torva, 2, maker.lp(), 21);
        maker.net().ButtonGameMake();
        EXPECT_TRUE(Pump({&maker}, [&] { return maker.net().repeatTikOntable(); }));
        // The game id is read only after the pump has seen the table poll switched on, because the
        // game has to exist on the server before the other player can name it. "700" is the answer
        // to a join that was accepted.
        const auto joined = other.Join(maker.net().game_id());
        EXPECT_TRUE(joined.has_value() && joined->dataconnect == "700") << other.lastBody;
        return maker.net().game_id();
    }

    // Gives the first cell of the first row. A query without a readable number gives -1, which
    // cannot be mistaken for a real count of 0 or 1.
    long long Count(const std::string& sql, const std::vector<server::SqlParam>& params) {
        return server().app().db().Exec(sql, params).Int(0, 0).value_or(-1);
    }

    // The status codes one request gets from the server.
    std::vector<std::string> Codes(NetClientWorld& client, const std::string& url,
                                   const FormFields& fields) {
        std::vector<std::string> codes;
        // Form() brings the fields common to all requests, and the case's own fields follow them.
        FormFields form = client.transport().Form();
        form.insert(form.end(), fields.begin(), fields.end());
        // The two false arguments mean that the reply is not wanted and that nothing is sent
        // again, so one request gives one code and can be compared with a list of one.
        client.transport().StartNetActionRequestData<DataConnect>(
            url, form, [](std::optional<DataConnect>) {},
            [&codes](const std::string& code) { codes.push_back(code); }, false, false);
        // The callback writes into the local list, so the request has to be over before the
        // function returns.
        EXPECT_TRUE(Drain({&client}));
        return codes;
    }
};

TEST_F(NetSocialLiveTest, LikeFriendAndComplaintReachTheServer) {
    auto anna = SignedInAccount("anna@example.org", "Anna");
    auto boris = server().NewAccount("boris@example.org", "Boris");
    ASSERT_NE(boris, nullptr);
    MakeForTwo(*anna, *boris);
    // The client keeps indexes as text, while the list of likers and the database queries work
    // with numbers.
    const long long from = std::stoll(anna->lp().netdatalogin.netindex);
    const long long to = std::stoll(boris->login.netindex);

    // The three requests are started one after another without waiting. The Drain below sees them
    // all out before anything is read back.
    anna->net().ActionSendLike(boris->login.netindex);
    anna->net().ActionSendAddFriend(boris->login.netindex);
    anna->net().ActionSendClaim(boris->login.netindex);
    ASSERT_TRUE(Drain({anna.get()}));
    const auto data = boris->GetData();
    ASSERT_TRUE(data.has_value());
    const auto& likers = data->netparameters.likerslistindex;
    EXPECT_NE(std::find(likers.begin(), likers.end(), from), likers.end());
    // Exactly one row is expected in the direction from Anna to Boris. The order of the parameters
    // matters, as swapping them would look for a request that Boris sent.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM friend_requests WHERE from_netindex = $1 AND "
                    "to_netindex = $2",
                    {from, to}),
              1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM complaints WHERE from_netindex = $1 AND to_netindex = $2",
                    {from, to}),
              1);
    ExpectNoSecretsLogged(*anna);
}

// Each form goes out twice, first without a token and then with a wrong one, and both must be
// refused with "1002". The last step sends a complete form, which shows that the refusals came
// from the token and not from another field.
TEST_F(NetSocialLiveTest, EveryFormThatNamesItsSenderNeedsTheGameToken) {
    auto anna = SignedInGuest();
    auto boris = server().NewClient();
    ASSERT_TRUE(boris->LoginFree().has_value());
    const std::string id = MakeForTwo(*anna, *boris);
    NetTransport& transport = anna->transport();
    const NetDataLogin& login = anna->lp().netdatalogin;
    const std::string to = boris->login.netindex;
    const Data score;
    struct Case {
        const char* what;
        std::string url;
        FormFields fields;  // as the client sends them, less the token at the end
    };
    const std::vector<Case> cases = {
        {"chat",
         transport.urlsendchat,
         {{"message", "hi"}, {"tonetindex", to}, {"fromindex", login.netindex}, {"game_id", id}}},
        {"like", transport.urlsendlike, {{"tonetindex", to}, {"netindex", login.netindex}}},
        {"friend", transport.urlsendaddfriend, {{"tonetindex", to}, {"netindex", login.netindex}}},
        {"complaint", transport.urlsendclaim, {{"tonetindex", to}, {"netindex", login.netindex}}},
        {"score",
         transport.urldatasendscore,
         {{"scorename", "torva"}, {"netindex", login.netindex}, {"data", json::Write(score)}}},
        {"close", transport.urlgameclose, {{"netindex", login.netindex}, {"game_id", id}}},
        {"sign-out", transport.urlloginclose, {{"netindex", login.netindex}, {"game_id", id}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Codes(*anna, c.url, c.fields), std::vector<std::string>{"1002"}) << c.what;
        FormFields wrong = c.fields;
        // The wrong token is the same player's regtoken, a genuine value of her login. A server
        // that took any token belonging to the sender would fail here.
        wrong.emplace_back("gametoken", login.regtoken);
        EXPECT_EQ(Codes(*anna, c.url, wrong), std::vector<std::string>{"1002"}) << c.what;
    }
    // With the token the sender is known: the chat line goes in.
    FormFields chat = cases[0].fields;
    // This is the first refused form with nothing changed but the added gametoken.
    chat.emplace_back("gametoken", login.gametoken);
    EXPECT_EQ(Codes(*anna, transport.urlsendchat, chat), std::vector<std::string>{"1101"});
}

// The game is played to its end on the server first, then the client sends its score and reads the
// top table. The order matters, since the table is expected to show one counted game.
TEST_F(NetSocialLiveTest, ScoreOfAWholeGameLandsInTheTopTableAndReadsBack) {
    auto anna = SignedInAccount("anna@example.org", "Anna");
    auto guest = SignedInGuest();
    auto boris = server().NewAccount("boris@example.org", "Boris");
    ASSERT_NE(boris, nullptr);
    const std::string id = MakeForTwo(*anna, *boris);

    // Anna's seat is played by a protocol client with her identity, as her own client would.
    ProtocolClient annaSeat(server().BaseUrl(), server().CaFile(), server().accessCode());
    // The protocol client takes over the login, the game and seat 0, which is the maker's seat.
    // Boris, who joined, has the other one.
    annaSeat.login = anna->lp().netdatalogin;
    annaSeat.gameId = id;
    annaSeat.seat = 0;
    OnlineMatch match({&annaSeat, boris.get()}, server().app().db(), &server().app().clock());
    const MatchReport report = match.Play(60000);
    ASSERT_TRUE(report.finished);

    Player& lp = anna->lp();
    anna->core().gameState.gameSettings.indexgamename = GameName::Torva;
    Data other;
    // The record of another field stands first and the one of this variant second, so sending
    // simply the first record of the list would fail the log check below.
    other.field = 1;
    Data mine;
    mine.field = anna->core().gameState.gameSettings.FieldSize();
    lp.datatopscore.datalist = {other, mine};
    // With the polls stopped and their tasks dropped, the one pending task counted below can only
    // be the score.
    anna->net().StopTiks();
    anna->net().SendScore();
    EXPECT_EQ(anna->transport().PendingTasks(), 1u);
    ASSERT_TRUE(Drain({anna.get()}));
    EXPECT_TRUE(anna->log().Contains("score"));
    EXPECT_TRUE(
        anna->log().Contains("torva " + lp.netdatalogin.netindex + " " + json::Write(mine)));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM scores_sent WHERE netindex = $1",
                    {std::stoll(lp.netdatalogin.netindex)}),
              1);

    std::optional<BestPlayers> top;
    bool answered = false;
    anna->core().configSystem.indexgamename = GameName::Torva;
    // The answer may come without a table, so its arrival is noted apart from its content. The
    // pump then ends on a failed request too, and the assertion on the table reports it.
    anna->net().GetOnlineScore([&](std::optional<BestPlayers> table) {
        answered = true;
        top = std::move(table);
    });
    ASSERT_TRUE(Pump({anna.get()}, [&] { return answered; }));
    ASSERT_TRUE(top.has_value());
    const auto listed = std::find_if(
        top->players.begin(), top->players.end(),
        [&](const Player& p) { return p.netdatalogin.netindex == lp.netdatalogin.netindex; });
    ASSERT_NE(listed, top->players.end());
    EXPECT_EQ(listed->dataplayer.playername, "Anna");
    ASSERT_EQ(listed->datatopscore.datalist.size(), 1u);
    // The sum holds whoever won the game: one game played gives either one win or one loss.
    EXPECT_EQ(listed->datatopscore.datalist[0].win + listed->datatopscore.datalist[0].lose, 1);
    ExpectNoSecretsLogged(*anna);

    // A guest, or an account with no record of the variant, sends nothing.
    guest->lp().datatopscore.datalist = {mine};
    // The guest is given the record that Anna could send, so only being a guest keeps it back.
    guest->net().SendScore();
    Player noRecord = lp;
    noRecord.datatopscore.datalist = {other};
    // Here the account is a real one, but its single record has field 1 while the score asked for
    // is that of mine.field.
    anna->net().SendScore(noRecord, mine.field);
    EXPECT_EQ(guest->transport().PendingTasks(), 0u);
    EXPECT_EQ(anna->transport().PendingTasks(), 0u);
    // The HTTP client is checked as well as the task count, which would catch a request sent
    // outside the tasks.
    EXPECT_EQ(guest->http().Pending(), 0u);
}

}  // namespace
}  // namespace torva::test
