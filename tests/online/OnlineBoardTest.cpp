// The online best-players board of a headless world on the real server over TLS: the person's own
// row first, then the server's ranking with every row's avatar; the cover while the table is
// awaited; the tabs between the device's table and the server's. Against loopback servers: replies
// that are not a table, too long or full of robots and huge names, and avatars that are not
// pictures, each leaving a board that can be used and closed. Drawn in both languages.
#include <cctype>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/GameScreen.h"
#include "core/GameVariant.h"
#include "engine/Button.h"
#include "engine/Json.h"
#include "engine/Label.h"
#include "engine/ScrollList.h"
#include "engine/TextInput.h"
#include "menus/MenuScore.h"
#include "menus/PlayerGUITable.h"
#include "online/AvatarPictures.h"
#include "online/NetController.h"
#include "server/program/ServerApp.h"
#include "server/storage/Database.h"
#include "tests/menus/ScreenChecks.h"
#include "tests/online/support/DrawnScreens.h"
#include "tests/support/LoopbackServer.h"
#include "ui/Language.h"
#include "ui/LocalizationText.h"

namespace torva::test {
namespace {

using Reply = LoopbackServer::Reply;

class OnlineBoardTest : public LiveScreenTest {
protected:
    void SetUp() override {
        LiveScreenTest::SetUp();
        if (HasFatalFailure()) return;
        painter = GamePainter();
        ASSERT_TRUE(painter);
        screen = NewScreenWorld("QA-board", 1, DrawnBy(painter.get()));
        ASSERT_NE(screen->world().onlineClient(), nullptr);
    }
    void TearDown() override {
        screen.reset();
        hostile.reset();
    }

    MenuScore& board() { return screen->world().table().menuScore(); }

    // An activated account with a standing in Torva; its net index.
    std::string Ranked(const std::string& name, long long exp, long long win, double rating) {
        std::string email = name + "@example.org";
        for (char& c : email) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_NE(server().NewAccount(email, name), nullptr);
        server::Database& db = server().app().db();
        const auto found = db.Exec("SELECT netindex FROM players WHERE email = $1", {email});
        const long long netindex = found.Int(0, 0).value_or(-1);
        EXPECT_GT(netindex, 0);
        const auto stored = db.Exec(
            "INSERT INTO scores (netindex, variant, exp, win, lose, rating) VALUES "
            "($1, 0, $2, $3, 1, CAST($4 AS DOUBLE PRECISION))",
            {netindex, exp, win, std::to_string(rating)});
        EXPECT_TRUE(stored.ok);
        return std::to_string(netindex);
    }

    // "place name exp" of every row, in order.
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        for (PlayerGUITable* row : board().plscorelist())
            rows.push_back(row->place.text + " " + row->nameplayer.text + " " + row->score.text);
        return rows;
    }
    bool EveryRowHasItsAvatar() {
        const auto rows = board().plscorelist();
        for (PlayerGUITable* row : rows) {
            if (!ShowsAvatar(row->playerIconGUI, *painter)) return false;
        }
        return !rows.empty();
    }
    // Steps the world, and the loopback client when there is one, until `done` holds.
    bool Await(const std::function<bool()>& done, double seconds = 30) {
        return test::Run(
            {screen.get()},
            [&] {
                if (hostile) hostile->http().Advance(1);
                return done();
            },
            seconds);
    }
    // The board's table and avatars from a loopback server instead of the live one.
    void UseHostileServer(LoopbackServer& server, bool avatarsToo) {
        ASSERT_TRUE(server.ok());
        OnlineSettings settings;
        settings.host = server.Url();
        settings.secret_code = "0123456789abcdef0123456789abcdef01234";
        hostile = std::make_unique<NetClientWorld>(settings, "QA-hostile");
        hostile->core().configSystem.indexgamename = GameName::Torva;
        // Named but never drawn: the world's own avatars keep their names in its painter.
        hostileAvatars =
            std::make_unique<AvatarPictures>(hostile->net(), screen->world().scheduler(), nullptr);
        NetController& net = hostile->net();
        AvatarPictures& avatars = avatarsToo ? *hostileAvatars : *screen->world().avatars();
        board().SetOnlineSource([&net](OnlineScoreReply reply) { net.GetOnlineScore(reply); },
                                avatars.Fetcher());
    }
    bool Settled() {
        return hostile->transport().PendingTasks() == 0 && hostileAvatars->Fetching() == 0 &&
               screen->world().avatars()->Fetching() == 0;
    }
    void ExpectUsable() {
        // Closing works, and the device's own board opens in its place.
        screen->Click(board().closeScore);
        screen->Step();
        EXPECT_FALSE(board().PanelResultScore.activeSelf());
        board().ActionShowBestScoreOnline();
        RunFor({screen.get()}, 0.5);  // faded in
        screen->Click(board().tabLocal);
        screen->Step();
        EXPECT_TRUE(board().PanelResultScore.activeSelf());
        EXPECT_EQ(board().selectshowscoreboard, 0);
        EXPECT_FALSE(board().blockcontentresscore.activeSelf());
    }

    std::unique_ptr<SdlPainter> painter;
    std::unique_ptr<OnlineScreenWorld> screen;
    std::unique_ptr<NetClientWorld> hostile;
    std::unique_ptr<AvatarPictures> hostileAvatars;
};

TEST_F(OnlineBoardTest, TheOwnRowComesFirstThenTheServersRankingWithAvatars) {
    const std::string anna = Ranked("Anna", 300, 6, 40);
    const std::string boris = Ranked("Boris", 200, 4, 25);
    const std::string vera = Ranked("Vera", 100, 2, 10);
    ASSERT_TRUE(SignIn(*screen, "boris@example.org", "secret-password"));
    ASSERT_EQ(screen->core().localplayer.netdatalogin.netindex, boris);
    screen->core().configSystem.indexgamename = GameName::Torva;

    // The best-players button opens the device's board; its online tab the server's.
    board().ActionShowBestScore();
    EXPECT_TRUE(board().boardTabs.activeInHierarchy());
    RunFor({screen.get()}, 0.5);  // faded in
    // A tap with no frame after it: on loopback the table can arrive within the next frame.
    const Rect tab = board().tabOnline.WorldBounds();
    screen->driver().Tap({tab.x + tab.w / 2, tab.y + tab.h / 2});
    EXPECT_EQ(board().selectshowscoreboard, 1);
    EXPECT_TRUE(board().blockcontentresscore.activeSelf());
    ASSERT_TRUE(Await([&] { return !board().blockcontentresscore.activeSelf(); }));
    LocalizationText& texts = screen->world().texts();
    EXPECT_EQ(board().ResultScoreText.text,
              texts.index53() + " " + texts.GameLabel(GameName::Torva));
    // Boris is listed among the best too: his own row still leads.
    EXPECT_EQ(Rows(), (std::vector<std::string>{texts.index61() + " Boris 200", "1 Anna 300",
                                                "2 Boris 200", "3 Vera 100"}));

    ASSERT_TRUE(Await([&] { return EveryRowHasItsAvatar(); }));
    const auto rows = board().plscorelist();
    EXPECT_EQ(rows[0]->playerIconGUI.texture2D, rows[2]->playerIconGUI.texture2D)
        << "one picture per player";
    EXPECT_NE(rows[1]->playerIconGUI.texture2D, rows[2]->playerIconGUI.texture2D);
    EXPECT_EQ(screen->world().avatars()->PictureOf(anna), rows[1]->playerIconGUI.texture2D);

    for (const int language : {Language::kRussian, Language::kEnglish}) {
        screen->world().language().SetLanguage(language);
        board().ActionShowBestScoreOnline();
        ASSERT_TRUE(Await([&] { return EveryRowHasItsAvatar(); }));
        SurfacePtr shot = Shoot(screen->world().scene(), *painter,
                                std::string("online-board-") + LanguageTag(language) + ".png");
        ASSERT_TRUE(shot);
        ExpectTextsFit(*painter, board().PanelResultScore, "online board");
        // The avatars are drawn, each the server's picture of its player.
        const std::vector<std::string> shown{boris, anna, boris, vera};
        const auto drawn = board().plscorelist();
        ASSERT_EQ(drawn.size(), shown.size());
        for (std::size_t i = 0; i < drawn.size(); ++i)
            ExpectAvatarDrawn(*shot, screen->world().scene(), drawn[i]->playerIconGUI, shown[i]);
        ExpectApart({&board().tabLocal, &board().tabOnline, &board().ResultScoreText,
                     &board().expCaption, &board().scoreList});
    }
}

// A row of a hand-made table.
Player Row(const std::string& name, PlayerType type, int exp, const std::string& netindex = "") {
    Player player;
    player.dataplayer.playername = name;
    player.dataplayer.playertype = type;
    player.netdatalogin.netindex = netindex;
    player.datatopscore.datalist.push_back(Data{.field = 0, .exp = exp, .win = 1});
    return player;
}

std::string TableOf(const std::vector<Player>& players) {
    BestPlayers table;
    table.title = "Torva";
    table.players = players;
    return json::Write(table);
}

TEST_F(OnlineBoardTest, WhileTheTableIsAwaitedTheCoverStaysAndALateReplyBuildsNothing) {
    // A server whose answers wait until the test lets the network run.
    LoopbackServer server(
        LoopbackServer::Mode::Reply,
        {{200, TableOf({Row("Anna", PlayerType::Online, 8, "1")}), "application/json"}});
    UseHostileServer(server, true);
    for (const int language : {Language::kRussian, Language::kEnglish}) {
        screen->world().language().SetLanguage(language);
        board().ActionShowBestScoreOnline();
        SurfacePtr shot = Shoot(screen->world().scene(), *painter,
                                "online-board-waiting-" + LanguageTag(language) + ".png");
        ASSERT_TRUE(shot);
        EXPECT_TRUE(board().blockcontentresscore.activeSelf());
        EXPECT_TRUE(board().plscorelist().empty());
        ExpectTextsFit(*painter, board().PanelResultScore, "online board, waiting");
    }
    // Closed while waiting: the reply that comes builds no rows on the hidden board.
    screen->Click(board().closeScore);
    ASSERT_TRUE(Await([&] { return Settled(); }));
    RunFor({screen.get()}, 0.5);
    EXPECT_FALSE(board().PanelResultScore.activeSelf());
    EXPECT_TRUE(board().plscorelist().empty());

    // The device's tab taken while the server's table is on its way keeps the device's board.
    board().ActionShowBestScoreOnline();
    RunFor({screen.get()}, 0.5);  // faded in
    screen->Click(board().tabLocal);
    ASSERT_TRUE(Await([&] { return Settled(); }));
    RunFor({screen.get()}, 0.5);
    EXPECT_EQ(board().selectshowscoreboard, 0);
    EXPECT_EQ(board().ResultScoreText.text.rfind(screen->world().texts().index30(), 0), 0u);
    EXPECT_FALSE(board().blockcontentresscore.activeSelf());
    EXPECT_TRUE(board().plscorelist().empty()) << "no local games were played";
    // And the server's tab again shows the server's table.
    screen->Click(board().tabOnline);
    ASSERT_TRUE(Await([&] { return !board().blockcontentresscore.activeSelf(); }));
    EXPECT_EQ(board().plscorelist().size(), 2u);
}

// Rows of the fewest keys, so that 10,000 of them fit under the HTTP client's cap on a body.
std::string TenThousandShortRows() {
    std::string rows;
    for (int i = 0; i < 10000; ++i) {
        rows += std::string(i == 0 ? "" : ",") +
                R"({"dataplayer":{"playertype":2,"playername":"p)" + std::to_string(i) + R"("}})";
    }
    return R"({"title":"Torva","players":[)" + rows + "]}";
}

std::string TenThousandFullRows() {
    std::vector<Player> players;
    for (int i = 0; i < 10000; ++i)
        players.push_back(
            Row("p" + std::to_string(i), PlayerType::Online, i, std::to_string(i + 1)));
    return TableOf(players);
}

struct HostileTable {
    const char* name;
    std::string (*body)();
    bool robotistopscore;
    bool covered;             // the cover stays: no table came
    std::size_t rows;         // rows on the board, the person's own included
    std::string secondPlace;  // the place text of the first ranked row
};

void PrintTo(const HostileTable& table, std::ostream* out) {
    *out << table.name;
}

class OnlineBoardHostile : public OnlineBoardTest,
                           public ::testing::WithParamInterface<HostileTable> {};

TEST_P(OnlineBoardHostile, LeavesABoardThatCanBeUsedAndClosed) {
    const HostileTable& c = GetParam();
    LoopbackServer server(LoopbackServer::Mode::Reply, {{200, c.body(), "application/json"}});
    UseHostileServer(server, false);
    screen->core().configSystem.robotistopscore = c.robotistopscore;
    board().ActionShowBestScoreOnline();
    ASSERT_TRUE(Await([&] { return Settled(); }));
    RunFor({screen.get()}, 0.5);
    EXPECT_EQ(board().blockcontentresscore.activeSelf(), c.covered);
    const auto rows = board().plscorelist();
    ASSERT_EQ(rows.size(), c.rows);
    if (rows.size() > 1) {
        EXPECT_EQ(rows[1]->place.text, c.secondPlace);
    }
    for (PlayerGUITable* row : rows) {
        // A name from the network is laid out no longer than a row shows.
        EXPECT_LE(Utf8Length(row->nameplayer.text), MenuScore::kNameCharacters + 1);
        EXPECT_LE(row->nameplayer.Size().x, PlayerGUITable::kSize.x);
    }
    ExpectUsable();
}

INSTANTIATE_TEST_SUITE_P(
    Replies, OnlineBoardHostile,
    ::testing::Values(HostileTable{"WrongShape", [] { return std::string(R"({"players": 5})"); },
                                   false, true, 0, ""},
                      HostileTable{"NotJson", [] { return std::string("<html>busy</html>"); },
                                   false, true, 0, ""},
                      // The server answered nothing: the person's own row alone.
                      HostileTable{"Empty", [] { return std::string(); }, false, false, 1, ""},
                      HostileTable{"TenThousandRows", TenThousandShortRows, false, false,
                                   1 + ScoreController::kBestPlayersLimit, "1"},
                      // Longer than the HTTP client takes: no table, the cover stays until closed.
                      HostileTable{"TenThousandFullRows", TenThousandFullRows, false, true, 0, ""},
                      HostileTable{
                          "HugeNames",
                          [] {
                              return TableOf(
                                  {Row(std::string(10000, 'W'), PlayerType::Online, 5, "1"),
                                   Row(std::string(5000, 'x') + "\xD0\xAF" + std::string(5000, 'y'),
                                       PlayerType::Online, 4, "2")});
                          },
                          false, false, 3, "1"},
                      HostileTable{"RobotsLeftOut",
                                   [] {
                                       return TableOf({Row("Robo1", PlayerType::CPU, 9),
                                                       Row("Anna", PlayerType::Online, 8, "1"),
                                                       Row("Robo2", PlayerType::CPU, 7),
                                                       Row("Boris", PlayerType::Online, 6, "2")});
                                   },
                                   false, false, 3, "1"},
                      HostileTable{"RobotsKeptWhenAsked",
                                   [] {
                                       return TableOf({Row("Robo1", PlayerType::CPU, 9),
                                                       Row("Anna", PlayerType::Online, 8, "1")});
                                   },
                                   true, false, 3, "1"}),
    [](const auto& param) { return std::string(param.param.name); });

struct HostileAvatar {
    const char* name;
    int status;
    std::string (*body)();
};

void PrintTo(const HostileAvatar& avatar, std::ostream* out) {
    *out << avatar.name;
}

class OnlineBoardBadAvatars : public OnlineBoardTest,
                              public ::testing::WithParamInterface<HostileAvatar> {};

TEST_P(OnlineBoardBadAvatars, LeaveTheDefaultPictureOnEveryRow) {
    const HostileAvatar& c = GetParam();
    // The table from the live server, the pictures from a server answering nonsense.
    Ranked("Anna", 300, 6, 40);
    Ranked("Boris", 200, 4, 25);
    ASSERT_TRUE(SignIn(*screen));
    LoopbackServer server(LoopbackServer::Mode::Reply, {{c.status, c.body(), "image/png"}});
    UseHostileServer(server, true);
    NetController& live = screen->net();
    board().SetOnlineSource([&live](OnlineScoreReply reply) { live.GetOnlineScore(reply); },
                            hostileAvatars->Fetcher());
    board().ActionShowBestScoreOnline();
    ASSERT_TRUE(Await([&] {
        return !board().blockcontentresscore.activeSelf() && server.Targets().size() >= 3;
    }));
    ASSERT_TRUE(Await([&] { return Settled(); }));
    RunFor({screen.get()}, 0.5);
    const auto rows = board().plscorelist();
    ASSERT_EQ(rows.size(), 3u);
    for (PlayerGUITable* row : rows) {
        EXPECT_EQ(row->playerIconGUI.UserImage.sprite, PlayerIconGUI::kDefaultPicture);
        EXPECT_TRUE(row->playerIconGUI.texture2D.empty());
    }
    ExpectUsable();
}

INSTANTIATE_TEST_SUITE_P(
    Replies, OnlineBoardBadAvatars,
    ::testing::Values(HostileAvatar{"Garbage", 200, [] { return std::string(4096, '\x01'); }},
                      HostileAvatar{"FiftyMegabytes", 200,
                                    [] { return std::string(50u << 20, 'P'); }},
                      HostileAvatar{"HugeSides", 200,
                                    [] {
                                        std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
                                        bytes += std::string("\x00\x01\x00\x00\x00\x01\x00\x00", 8);
                                        return bytes + std::string("\x08\x06\0\0\0", 5) + "junk";
                                    }},
                      HostileAvatar{"Missing", 404, [] { return std::string("no such picture"); }}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace torva::test
