// The online client against a loopback server that answers what the test gives it: the forms each
// request sends, field by field and in order, and replies that are not what a sign-in, a make, a
// join, the lobby or the table should get, each refused with the last good state kept.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/CoreController.h"
#include "core/ScoreController.h"
#include "core/SeatView.h"
#include "engine/Json.h"
#include "tests/online/support/NetClientWorld.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestWorld.h"

namespace torva::test {
namespace {

using Mode = LoopbackServer::Mode;
using Reply = LoopbackServer::Reply;
using Fields = std::vector<std::pair<std::string, std::string>>;

// Goes into the client's settings and into the expected forms alike, so a form that lost or
// changed the code fails its comparison.
constexpr const char* kCode = "0123456789abcdef0123456789abcdef01234";

// Undoes form encoding: "+" becomes a space and "%" with two hex digits becomes one byte, so
// "a%20b" gives "a b". A "%" with fewer than two characters after it is copied as it stands. The
// two characters must be hex digits, since std::stoi reads them.
std::string Unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// One request as the server read it: its path and its form's fields in order.
struct Sent {
    std::string path;
    Fields fields;

    // Keeps the order and any repeats, so a comparison with the expected list also checks the
    // order on the wire.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& field : fields) names.push_back(field.first);
        return names;
    }
    // Gives the first field of that name. The marker "(absent)" keeps a field that was not sent
    // apart from one sent empty.
    std::string Field(const std::string& name) const {
        for (const auto& field : fields) {
            if (field.first == name) return field.second;
        }
        return "(absent)";
    }
};

// Takes the path from between the first space and the next "?" or space, so a query is left off,
// and the form from behind the blank line that ends the headers. A request without that blank line
// yields no fields.
Sent Parse(const std::string& request) {
    Sent sent;
    const std::size_t start = request.find(' ') + 1;
    sent.path = request.substr(start, request.find_first_of("? ", start) - start);
    const std::size_t body = request.find("\r\n\r\n");
    std::string form = body == std::string::npos ? "" : request.substr(body + 4);
    std::size_t at = 0;
    while (at < form.size()) {
        // For "a=1&b" the first pass ends at 3 and stores a with "1"; the second starts at 4,
        // finds no "&", takes the rest and stores b with an empty value. The position is then 6,
        // past the size of 5, and the loop stops.
        std::size_t end = form.find('&', at);
        if (end == std::string::npos) end = form.size();
        const std::string pair = form.substr(at, end - at);
        const std::size_t equals = pair.find('=');
        // Name and value are decoded only after the split, so an encoded "&" or "=" inside a
        // value, as in the JSON of "data", can't break the form apart.
        sent.fields.emplace_back(
            Unescape(pair.substr(0, equals)),
            equals == std::string::npos ? "" : Unescape(pair.substr(equals + 1)));
        at = end + 1;
    }
    return sent;
}

// A good answer, status 200 marked as JSON. Tests that need another status or a body that isn't
// JSON build the Reply directly.
Reply Json(const std::string& body) {
    return Reply{200, body, "application/json"};
}

// The body of a sign-in reply. With the error alone, as in Login("103"), the identity fields stay
// empty, which is how a refusal looks here.
std::string Login(const std::string& error, const std::string& netindex = "",
                  const std::string& regtoken = "", const std::string& gametoken = "") {
    NetDataLogin login;
    login.error = error;
    login.netindex = netindex;
    login.regtoken = regtoken;
    login.gametoken = gametoken;
    return json::Write(login);
}

std::string Lobby(const std::vector<std::pair<std::string, int>>& games) {
    NetGameLobby lobby;
    // A fresh lobby may not be empty, so it is cleared to hold just the games the test lists. The
    // id goes into gameTurn.netindex, and the number of seats is the number of players added.
    lobby.netgameslist.clear();
    for (const auto& [id, seats] : games) {
        NetGame& game = lobby.netgameslist.emplace_back();
        game.gameTurn.netindex = id;
        for (int i = 0; i < seats; ++i) game.players.AddNew();
    }
    return json::Write(lobby);
}

// The body of a reply to a make or a join: the id in dataconnect and, for a join, the seat in
// index.
std::string Connect(const std::string& dataconnect, int index = 0) {
    DataConnect reply;
    reply.dataconnect = dataconnect;
    reply.index = index;
    return json::Write(reply);
}

// A test hands Serve the replies in the order its requests will need them, drives the client
// through net(), and calls Settle so that the replies are taken in before it looks at the state.
// Requests() then shows what the server received.
class NetControllerHostileTest : public ::testing::Test {
protected:
    // Builds a new server and a new client, so a test that loops over cases starts each one with
    // clean state. The assertion leaves this function only, not the test that called it.
    void Serve(std::vector<Reply> replies) {
        server_ = std::make_unique<LoopbackServer>(Mode::Reply, std::move(replies));
        ASSERT_TRUE(server_->ok());
        OnlineSettings settings;
        settings.host = server_->Url();
        settings.gamename = "torva";
        settings.scorename = "torva";
        settings.secret_code = kCode;
        client_ = std::make_unique<NetClientWorld>(settings, "QA-12345");
        // The identity is written in directly, which spares the tests a sign-in. The three values
        // differ, so a form that sends the wrong one is noticed.
        client_->lp().netdatalogin.netindex = "7";
        client_->lp().netdatalogin.regtoken = "reg-7";
        client_->lp().netdatalogin.gametoken = "game-7";
    }
    // Runs the client until its requests are done. Without it between two calls, both requests
    // would be in flight and their order at the server would be open.
    void Settle() { ASSERT_TRUE(Drain({client_.get()})); }
    std::vector<Sent> Requests() const {
        std::vector<Sent> all;
        for (const std::string& request : server_->Requests()) all.push_back(Parse(request));
        return all;
    }
    NetClientWorld& client() { return *client_; }
    NetController& net() { return client_->net(); }

    // Members are destroyed in reverse order, so the client goes before the server it talks to.
    std::unique_ptr<LoopbackServer> server_;
    std::unique_ptr<NetClientWorld> client_;
};

TEST_F(NetControllerHostileTest, FirstStartSendsEmptyIdentitiesFieldByField) {
    // One reply for each of the three requests of a first start: the refused login, the guest
    // sign-in that hands out identity 8, and the player's data with activation 1, which makes the
    // last message "reg_1".
    Serve({Json(Login("103")), Json(Login("2", "8", "reg-8", "game-8")),
           Json(R"({"dataplayer":{"playername":"QA12345"},"netparameters":{"activation":1}})")});
    // Wipes the identity that Serve wrote, since a first start must send these fields empty but
    // present.
    client().lp() = Player{};
    net().ActionTryEnter();
    ASSERT_TRUE(Pump({&client()}, [&] {
        return !client().messages.empty() && client().messages.back() == "reg_1";
    }));
    const auto sent = Requests();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].path, "/multiv4/multilogin/login.php");
    EXPECT_EQ(sent[0].fields,
              (Fields{{"secret_code", kCode}, {"login", ""}, {"password", ""}, {"regtoken", ""}}));
    EXPECT_EQ(sent[1].path, "/multiv4/multilogin/loginfree.php");
    EXPECT_EQ(sent[1].fields, (Fields{{"secret_code", kCode},
                                      {"netindex", ""},
                                      {"regtoken", ""},
                                      {"gametoken", ""},
                                      {"netversion", "test-1"},
                                      {"gamename", "torva"}}));
    EXPECT_EQ(sent[2].path, "/multiv4/multilogin/datagetscore.php");
    EXPECT_EQ(sent[2].Names(),
              (std::vector<std::string>{"secret_code", "scorename", "lang", "data"}));
    // The third request was sent before its own reply came, so the token in it must be from the
    // second reply, and the name must be one the client made itself from "QA-12345" by dropping
    // the hyphen.
    const auto player = json::Read<Player>(sent[2].Field("data"));
    ASSERT_TRUE(player.has_value());
    EXPECT_EQ(player->netdatalogin.gametoken, "game-8");
    EXPECT_EQ(player->dataplayer.playername, "QA12345");
    EXPECT_EQ(client().lp().netparameters.activation, 1);
}

TEST_F(NetControllerHostileTest, EveryGameAndSocialFormInItsOrder) {
    Serve({Json(Connect("42"))});
    // The made game gets a player before it is sent, as in the other tests that make one.
    client().core().gameState.players.AddNew();
    net().ButtonGameMake();
    Settle();
    ASSERT_EQ(net().game_id(), "42");
    // One at a time: requests in flight together may reach the server in any order.
    const std::function<void()> requests[] = {
        [&] { net().TikOntable(); },
        [&] { net().Turn(); },
        [&] { net().ActionSendChat("hi", "9"); },
        [&] { net().ActionSendLike("9"); },
        [&] { net().ActionSendAddFriend("9"); },
        [&] { net().ActionSendClaim("9"); },
        [&] { net().TikList(); },
    };
    // After the make these seven give the eight requests counted below, and the settling after
    // each makes sent[1] to sent[7] follow the order of the array.
    for (const auto& request : requests) {
        request();
        Settle();
    }
    const auto sent = Requests();
    ASSERT_EQ(sent.size(), 8u);
    using Names = std::vector<std::string>;
    EXPECT_EQ(sent[0].Names(), (Names{"secret_code", "gamename", "data"}));
    EXPECT_EQ(sent[1].fields, (Fields{{"secret_code", kCode},
                                      {"game_id", "42"},
                                      {"turnscount", "0"},
                                      {"regtoken", "reg-7"},
                                      {"netindex", "7"}}));
    EXPECT_EQ(sent[2].Names(), (Names{"secret_code", "data", "turnnetdatalogin"}));
    // The step carries the identity in a field of its own beside the game state in "data".
    EXPECT_EQ(json::Read<NetDataLogin>(sent[2].Field("turnnetdatalogin"))->gametoken, "game-7");
    EXPECT_EQ(sent[3].fields, (Fields{{"secret_code", kCode},
                                      {"message", "hi"},
                                      {"tonetindex", "9"},
                                      {"fromindex", "7"},
                                      {"game_id", "42"},
                                      {"gametoken", "game-7"}}));
    // Like, friend request and claim share one form; its fields and their order are what is
    // checked for them.
    for (int i = 4; i <= 6; ++i) {
        EXPECT_EQ(sent[i].fields, (Fields{{"secret_code", kCode},
                                          {"tonetindex", "9"},
                                          {"netindex", "7"},
                                          {"gametoken", "game-7"}}));
    }
    EXPECT_EQ(sent[7].fields, (Fields{{"secret_code", kCode},
                                      {"gamename", "torva"},
                                      {"regtoken", "reg-7"},
                                      {"netindex", "7"},
                                      {"lang", "0"},
                                      {"indexfield", "0"},
                                      {"ver", "test-1"}}));
}

TEST_F(NetControllerHostileTest, CloseIsSentBeforeTheGuestSignInThatCancelsEverything) {
    // The guest sign-in answers with a new game token, "game-9", so the forms can show whether
    // they were filled before or after it arrived.
    Serve({Json(Connect("42")), Json(Login("2", "7", "reg-7", "game-9"))});
    client().core().gameState.players.AddNew();
    net().ButtonGameMake();
    Settle();
    // One press sends two requests, the close and a new guest sign-in. The close must survive
    // although the sign-in cancels what is under way.
    net().ButtonCloseGame();
    Settle();
    // Both leave in the same frame, on two connections: the server may read either first.
    const auto sent = Requests();
    ASSERT_GE(sent.size(), 3u);  // and the player data after the sign-in
    // Looked up by path, because the position in the list depends on which connection the server
    // read first.
    const auto close = std::find_if(sent.begin(), sent.end(), [](const Sent& request) {
        return request.path == "/multiv4/multigame/gameclose.php";
    });
    const auto signIn = std::find_if(sent.begin(), sent.end(), [](const Sent& request) {
        return request.path == "/multiv4/multilogin/loginfree.php";
    });
    ASSERT_NE(close, sent.end());
    ASSERT_NE(signIn, sent.end());
    // The close still names game 42 and the old token: it was filled in before the state was
    // reset.
    EXPECT_EQ(close->fields, (Fields{{"secret_code", kCode},
                                     {"netindex", "7"},
                                     {"game_id", "42"},
                                     {"gametoken", "game-7"}}));
    EXPECT_EQ(signIn->Field("gametoken"), "game-7");
    // The reply has been taken, so later requests go out with the new token.
    EXPECT_EQ(client().lp().netdatalogin.gametoken, "game-9");
}

TEST_F(NetControllerHostileTest, MakeRepliesWithoutAGameIdGoBackToTheLobby) {
    struct Case {
        const char* what;
        Reply reply;
    };
    const Case cases[] = {
        {"empty id", Json(Connect(""))},
        {"not an id", Json(Connect("42; drop"))},
        {"a bare refusal", Reply{200, "1003"}},
        {"an HTTP error", Reply{500, "oops"}},
        {"an empty body", Reply{200, ""}},
        {"a body that is no record", Reply{200, "<html>busy</html>"}},
    };
    for (const Case& c : cases) {
        // A new client for each reply, so a game id or polling flag left by one case can't hide a
        // failure in the next.
        Serve({c.reply});
        client().core().gameState.players.AddNew();
        net().ButtonGameMake();
        Settle();
        net().Update(0.5);  // the next frame
        Settle();
        // An id must be valid as a whole: "42; drop" is refused, not shortened to 42. Whatever the
        // reply was, the client ends without a game, with the table poll off and the lobby poll
        // on.
        EXPECT_EQ(net().game_id(), "-1") << c.what;
        EXPECT_FALSE(net().repeatTikOntable()) << c.what;
        EXPECT_TRUE(net().repeatTikList()) << c.what;
    }
}

TEST_F(NetControllerHostileTest, JoinReplyWithASeatOutsideTheGameIsRefused) {
    struct Case {
        int index;
        bool joins;
    };
    // The game has two seats and the maker holds seat 0, so a joiner can get just seat 1. 2 is one
    // past the end, and 1 << 30 tries an index far beyond any list.
    const Case cases[] = {{1, true}, {2, false}, {0, false}, {-1, false}, {1 << 30, false}};
    for (const Case& c : cases) {
        // The reply's own id, 700, differs from the game's on purpose: after a join the client
        // must hold the id it asked for, 42.
        Serve({Json(Lobby({{"42", 2}})), Json(Connect("700", c.index))});
        client().lp().dataplayer.playerindex = 0;
        // The lobby has to be read first, since it is what tells the client how many seats game 42
        // has.
        net().TikList();
        Settle();
        net().ButtonGameJoin("42");
        Settle();
        EXPECT_EQ(net().game_id(), c.joins ? "42" : "-1") << c.index;
        EXPECT_EQ(net().repeatTikOntable(), c.joins) << c.index;
        EXPECT_EQ(net().repeatTikList(), !c.joins) << c.index;
        // A refused seat must not reach the player: the index stays at the 0 set before the join.
        EXPECT_EQ(client().lp().dataplayer.playerindex, c.joins ? c.index : 0) << c.index;
    }
    // The log belongs to the client of the last case, so the 1 << 30 case, 1073741824 in decimal,
    // must stay last.
    EXPECT_TRUE(
        client().log().Contains("join refused: seat 1073741824 is not one of the game's seats"));
}

TEST_F(NetControllerHostileTest, LobbyLeavesOutGamesNoScreenCouldShow) {
    // Two of the six may be shown, "41" with 2 seats and "45" with 4. The others fall out for an
    // empty id, an id with a space, no seats, and 13 seats, which makes the 4 in the log line. The
    // bad entries don't cost the good ones.
    Serve({Json(Lobby({{"41", 2}, {"", 2}, {"x y", 3}, {"43", 0}, {"44", 13}, {"45", 4}}))});
    net().TikList();
    Settle();
    ASSERT_EQ(client().lobbies.size(), 1u);
    const auto& games = client().lobbies[0].netgameslist;
    ASSERT_EQ(games.size(), 2u);
    EXPECT_EQ(games[0].gameTurn.netindex, "41");
    EXPECT_EQ(games[1].gameTurn.netindex, "45");
    EXPECT_TRUE(client().log().Contains("lobby: 4 malformed games left out"));
}

TEST_F(NetControllerHostileTest, TableStatesOfAnotherGameOrNoStateAreDropped) {
    // Three states that differ in their game id: another game's, one with no id set, and our own,
    // whose turn index 3 tells it apart at the end.
    GameState other;
    other.gameTurn.netindex = "99";
    GameState unnamed;
    GameState ours;
    ours.gameTurn.netindex = "42";
    ours.gameTurn.gameturnindex = 3;
    Serve({Json(Connect("42")), Json(json::Write(other)), Json(json::Write(unnamed)),
           Reply{200, "[1,2,3]"}, Reply{200, "not json"}, Json(json::Write(ours))});
    client().core().gameState.players.AddNew();
    net().ButtonGameMake();
    Settle();
    ASSERT_EQ(net().game_id(), "42");
    // Five polls for the five replies after the make. The first four are dropped and the game is
    // kept, so the fifth, our own state, still arrives as the single table.
    for (int i = 0; i < 5; ++i) {
        net().TikOntable();
        Settle();
    }
    ASSERT_EQ(client().tables.size(), 1u);
    EXPECT_EQ(client().tables[0].gameTurn.gameturnindex, 3);
    EXPECT_TRUE(client().log().Contains("table state of another game dropped"));
}

TEST_F(NetControllerHostileTest, AStepSendsOnlyTheSeatsViewAndItsReplyIsTakenAsAPoll) {
    GameState after;
    after.gameTurn.netindex = "42";
    after.gameTurn.gameturnindex = 8;
    // The make, then one reply for each of the three steps below: a full state, a bare step number
    // and a refusal.
    Serve({Json(Connect("42")), Json(json::Write(after)), Json(Connect("42", 8)),
           Reply{200, "1003"}});
    CoreController& core = client().core();
    ASSERT_TRUE(PlayToMidTrick(core, 3));
    net().ButtonGameMake();
    Settle();
    ASSERT_EQ(net().game_id(), "42");
    // Set after the make, so that the step is sent as number 7 of a net game from seat 1.
    core.gameState.gameSettings.indexgametype = GameType::Net;
    core.gameState.gameTurn.gameturnindex = 7;
    core.flagslocal.turnscount = 7;
    client().lp().dataplayer.playerindex = 1;

    // The new server's answer: the seat's view after the move, handed on as a poll's.
    net().Turn();
    Settle();
    const auto sent = json::Read<GameState>(Requests().back().Field("data"));
    ASSERT_TRUE(sent.has_value());
    // Compared as JSON text, so a difference anywhere in the cards shows. The expected side is the
    // view of seat 1, not the full state the client holds.
    EXPECT_EQ(json::Write(sent->cardsonfield),
              json::Write(SeatView::Of(core.gameState, 1).cardsonfield))
        << "no card imagined elsewhere leaves the client";
    // The seat's own hand must still go out whole; a view that hid it as well would be useless to
    // the server.
    EXPECT_EQ(json::Write(sent->cardsonfield.cardshandlist[1]),
              json::Write(core.gameState.cardsonfield.cardshandlist[1]));
    ASSERT_EQ(client().tables.size(), 1u);
    EXPECT_EQ(client().tables[0].gameTurn.gameturnindex, 8);

    // A server that answers with the step's number only: nothing is handed on, nothing dropped.
    net().Turn();
    Settle();
    // Still the one table of the first step, so a reply without a state counts neither as a poll
    // nor as a foreign state.
    EXPECT_EQ(client().tables.size(), 1u);
    EXPECT_FALSE(client().log().Contains("table state of another game dropped"));

    // A refused move: the server's state of the step is taken again at the next poll.
    net().Turn();
    Settle();
    EXPECT_EQ(client().messages.back(), "1003");
    // One below the 7 of the refused step, so the count no longer covers it.
    EXPECT_EQ(core.flagslocal.turnscount, 6);
    EXPECT_TRUE(client().log().Contains("step 7 refused: its state is taken again"));
}

TEST_F(NetControllerHostileTest, NamesAndChatLinesOfEveryReplyArriveClean) {
    // The direction mark disappears, the newline and the escape byte leave a single space, and the
    // long tail is cut. "Eve [2J" is 7 characters, 32 of x make 39, and the ellipsis brings the
    // name to 40.
    const std::string name = "Eve\u202E\n\x1b[2J" + std::string(10000, 'x');
    const std::string nameShown = "Eve [2J" + std::string(32, 'x') + "\u2026";
    // The same for a chat line, with a limit of 200: "hithere " and the replacement character for
    // the invalid byte are 9, 190 of y make 199, and the ellipsis is the last.
    const std::string line = "hi\u202Ethere\t\xff" + std::string(10000, 'y');
    const std::string lineShown = "hithere \uFFFD" + std::string(190, 'y') + "\u2026";
    auto named = [&name](std::vector<Player>& players) {
        for (int i = 0; i < 2; ++i) players.emplace_back().dataplayer.playername = name;
    };
    NetGameLobby lobby;
    lobby.netgameslist.clear();
    NetGame& listed = lobby.netgameslist.emplace_back();
    listed.gameTurn.netindex = "41";
    listed.gameTurn.gameMessage.text = line;
    named(listed.players.playerslist);
    GameState table;
    table.gameTurn.netindex = "42";
    table.gameTurn.gameMessage.text = line;
    named(table.players.playerslist);
    Player data;
    data.dataplayer.playername = name;
    BestPlayers best;
    named(best.players);
    // The replies are in the order of the calls below; moving a call without its reply would feed
    // it the wrong record.
    Serve({Json(json::Write(lobby)), Json(Connect("42")), Json(json::Write(table)),
           Json(json::Write(data)), Json(json::Write(best))});

    net().TikList();
    Settle();
    client().core().gameState.players.AddNew();
    // The make gives the client game 42; without it the table state that follows would count as
    // another game's.
    net().ButtonGameMake();
    Settle();
    net().TikOntable();
    Settle();
    std::optional<Player> player;
    net().ButtonGetData([&player](std::optional<Player> reply) { player = std::move(reply); });
    Settle();
    std::optional<BestPlayers> top;
    net().GetOnlineScore([&top](std::optional<BestPlayers> reply) { top = std::move(reply); });
    Settle();

    ASSERT_EQ(client().lobbies.size(), 1u);
    ASSERT_EQ(client().lobbies[0].netgameslist.size(), 1u);
    const NetGame& game = client().lobbies[0].netgameslist[0];
    EXPECT_EQ(game.gameTurn.gameMessage.text, lineShown);
    ASSERT_EQ(client().tables.size(), 1u);
    EXPECT_EQ(client().tables[0].gameTurn.gameMessage.text, lineShown);
    ASSERT_TRUE(player.has_value());
    ASSERT_TRUE(top.has_value());
    // These point into the client's stored lobby and table and into the locals, so no further
    // request may run while they are in use.
    std::vector<const Player*> seen = {&*player};
    const std::vector<const std::vector<Player>*> lists = {
        &game.players.playerslist, &client().tables[0].players.playerslist, &top->players};
    for (const std::vector<Player>* list : lists) {
        for (const Player& seat : *list) seen.push_back(&seat);
    }
    // One player from the data request and two from each of the three lists. The count keeps the
    // loop below from passing on empty lists.
    ASSERT_EQ(seen.size(), 7u);
    for (const Player* seat : seen) EXPECT_EQ(seat->dataplayer.playername, nameShown);
}

TEST_F(NetControllerHostileTest, AServerThatSendsGarbageOnlyCostsStatusCodes) {
    // Set up by hand because Serve builds a server that gives listed replies. No identity is
    // filled in, as no answer here can be read anyway.
    server_ = std::make_unique<LoopbackServer>(Mode::Garbage);
    ASSERT_TRUE(server_->ok());
    OnlineSettings settings;
    settings.host = server_->Url();
    settings.secret_code = kCode;
    client_ = std::make_unique<NetClientWorld>(settings, "QA-12345");
    // Written in directly, since a make can't succeed against this server and the table poll needs
    // a game.
    net().games().game_id = "42";
    net().TikOntable();
    net().TikList();
    Settle();
    EXPECT_TRUE(client().tables.empty());
    EXPECT_TRUE(client().lobbies.empty());
    // One code for each of the two polls, and nothing handed on to the lobby or the table.
    EXPECT_EQ(client().messages, (std::vector<std::string>{"1100", "1100"}));
}

}  // namespace
}  // namespace torva::test
