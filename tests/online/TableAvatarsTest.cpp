// The players' pictures at an online game's table and the statistics card during the game: two
// headless worlds on the real server over TLS, one making a game through the menu and one joining
// it from the lobby, each seeing both avatars on the places (drawn in both languages), the card of
// the other seat following its record stage by stage with the server's totals, and the account's
// score ranked on the online board once the game ends. Without a network: which seats ask for a
// picture, and places rebuilt before it comes.
#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/GameScreen.h"
#include "core/GameVariant.h"
#include "core/NewGame.h"
#include "engine/Button.h"
#include "engine/Label.h"
#include "engine/Subscription.h"
#include "flow/GameController.h"
#include "menus/MenuController.h"
#include "menus/MenuGameSettings.h"
#include "menus/MenuScore.h"
#include "menus/MenuStatistics.h"
#include "menus/NetScoreGUI.h"
#include "menus/PlayerGUITable.h"
#include "menus/TextFieldResult.h"
#include "online/AvatarPictures.h"
#include "online/NetController.h"
#include "server/program/ServerApp.h"
#include "server/storage/Database.h"
#include "table/GUIPlacePlayers.h"
#include "table/GuiController.h"
#include "table/PlayerGUI.h"
#include "tests/e2e/TableDriver.h"
#include "tests/menus/ScreenChecks.h"
#include "tests/online/support/DrawnScreens.h"
#include "ui/LocalizationText.h"
#include "ui/PopupMessage.h"

namespace torva::test {
namespace {

// Two halves share this code. In the networked half, an account row written to the server's
// database is followed through sign-in, lobby, table, card and ranking; the maker has to start its
// game before the joiner can find a seat, and from then on the waits step both worlds together. In
// the offline half, one GameWorld gets a recorder in place of its avatar fetch: SetUp collects the
// net indexes in asked and their callbacks in answers, and each test decides when to answer, which
// lets a change slip in between request and picture.
constexpr int kKrevel = 1;

// Label and value are joined by one space in the card's own order, so comparing with ExpectedLines
// checks the order of the lines as well as their texts.
std::vector<std::string> CardLines(MenuStatistics& statistics) {
    std::vector<std::string> lines;
    for (TextFieldResult* line : statistics.netScoreGUI.textfieldresultlist())
        lines.push_back(line->label.text + " " + line->value.text);
    return lines;
}

// What the card shows for a record: name, then the game's values, then the totals.
std::vector<std::string> ExpectedLines(LocalizationText& texts, const Player& player,
                                       const Data& totals) {
    const DataGameScore& game = player.datagamescore;
    // Negative values are expected as zero, so -5 reads "0". The wins below do not pass through
    // this.
    auto shown = [](int value) { return std::to_string(std::max(0, value)); };
    return {texts.index97_0() + ": " + player.dataplayer.playername,
            texts.index97_1() + ": " + texts.ResultLabel(game.resultat),
            texts.index97_2() + ": " + shown(game.score),
            texts.index97_3() + ": " + shown(game.subscore),
            texts.index97_6() + ": " + shown(game.combocount),
            texts.index97_4() + ": " + shown(totals.exp),
            texts.index97_5() + ": " + std::to_string(totals.win)};
}

// Owns both worlds and their painters. The helpers work through the menus, as a player would,
// except Account, which writes its standing straight into the database.
class TableAvatarsTest : public LiveScreenTest {
protected:
    // The listener goes first, since it is subscribed to the joiner's net controller and its
    // lambda writes to this fixture. The worlds go next, while the painters they draw with still
    // exist.
    void TearDown() override {
        lobbyListener = {};
        joiner.reset();
        maker.reset();
    }

    // An account with a standing in Krevel; its net index.
    long long Account(const std::string& name, long long exp, long long win) {
        std::string email = name + "@example.org";
        for (char& c : email) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_NE(server().NewAccount(email, name), nullptr);
        server::Database& db = server().app().db();
        const long long netindex = db.Exec("SELECT netindex FROM players WHERE email = $1", {email})
                                       .Int(0, 0)
                                       .value_or(-1);
        // One loss is fixed here, so an account with 3 wins starts with 4 games. The variant must
        // be the number MakeGame picks, or the finished game would count in another row.
        EXPECT_TRUE(db.Exec("INSERT INTO scores (netindex, variant, exp, win, lose) VALUES ($1, "
                            "$2, $3, $4, 1)",
                            {netindex, static_cast<long long>(kKrevel), exp, win})
                        .ok);
        return netindex;
    }

    // The maker's way: Krevel for two to the shortest length, started from the setup panel.
    void MakeGame(OnlineScreenWorld& screen) {
        MenuController& menu = screen.world().menu();
        MenuGameSettings& setup = menu.menuGameSettings();
        setup.ActionToggleGame(kKrevel);
        menu.ActionPreparePanelStartSetting(GameType::Net);
        setup.ShowPanelStartSetting(true);  // as the online panel's make-game button does
        // Both arguments are positions in a list, not amounts: position 0 of the players means two
        // seats.
        setup.ActionDropPlayersCount(0);
        setup.ActionDropPenaltyCount(0);
        RunFor({&screen}, 0.5);
        screen.Click(setup.ButStart());
    }

    // The joiner's way: the first game of the lobby with a free seat.
    void JoinFromTheLobby(OnlineScreenWorld& screen) {
        screen.world().menu().menuGameSettings().ActionToggleGame(kKrevel);
        // Each lobby message runs this lambda, and every match overwrites listed, so the last open
        // game in the list is the one kept.
        lobbyListener = screen.net().NetActionLobby.Subscribe([this](const NetGameLobby& lobby) {
            for (const NetGame& game : lobby.netgameslist) {
                const auto& seats = game.players.playerslist;
                const bool free = std::any_of(seats.begin(), seats.end(), [](const Player& p) {
                    // A free seat is marked by the text "none", not by an empty net index.
                    return p.netdatalogin.netindex == "none";
                });
                if (free && game.gameTurn.netindex) listed = *game.gameTurn.netindex;
            }
        });
        // On failure ASSERT leaves only this helper, not the test; the listener then stays until
        // TearDown drops it.
        ASSERT_TRUE(test::Run({maker.get(), &screen}, [&] { return !listed.empty(); }));
        // Dropped before joining, so that later lobby messages no longer change listed.
        lobbyListener = {};
        screen.net().ButtonGameJoin(listed);
    }

    // Made for polling: too few places, a missing place or a picture not yet there all mean "not
    // yet" and give false rather than a failure.
    static bool PlacesShowAvatars(OnlineScreenWorld& screen, const SdlPainter& painter) {
        GUIPlacePlayers& places = screen.world().table().places();
        if (places.CountPlaces() != 2) return false;
        for (int seat = 0; seat < 2; ++seat) {
            PlayerGUI* place = places.GetPlayerGui(seat);
            if (place == nullptr || !ShowsAvatar(place->playerIconGUI, painter)) return false;
        }
        return true;
    }
    // The record keeps the net index as text, hence to_string. The pointer leads into playerslist
    // and lasts only as long as that element, so callers look it up again instead of keeping it;
    // null means the player has no seat.
    static const Player* SeatOf(OnlineScreenWorld& screen, long long netindex) {
        for (const Player& seat : screen.core().gameState.players.playerslist) {
            if (seat.netdatalogin.netindex == std::to_string(netindex)) return &seat;
        }
        return nullptr;
    }

    // The worlds get these as raw pointers through DrawnBy. Declared before the worlds, the
    // painters are also destroyed after them.
    std::unique_ptr<SdlPainter> makerPainter = GamePainter();
    std::unique_ptr<SdlPainter> joinerPainter = GamePainter();
    std::unique_ptr<OnlineScreenWorld> maker;
    std::unique_ptr<OnlineScreenWorld> joiner;
    Subscription lobbyListener;
    std::string listed;
};

TEST_F(TableAvatarsTest, BothPlacesShowTheAvatarsTheCardFollowsAndTheScoreIsRanked) {
    // Later checks rest on these numbers: the card must first show 120 and 3, and the 4 games on
    // record must become 5.
    const long long vera = Account("Vera", 120, 3);
    maker = NewScreenWorld("QA-maker", 1, DrawnBy(makerPainter.get()));
    joiner = NewScreenWorld("QA-joiner", 2, DrawnBy(joinerPainter.get()));
    ASSERT_TRUE(SignIn(*maker, "vera@example.org", "secret-password"));
    ASSERT_TRUE(SignIn(*joiner));
    // With robots on both local seats the game runs to its end without a single touch from the
    // test.
    for (OnlineScreenWorld* screen : {maker.get(), joiner.get()})
        screen->world().table().game().SetLocalSeatRobot(true);
    const std::vector<OnlineScreenWorld*> both{maker.get(), joiner.get()};

    MakeGame(*maker);
    JoinFromTheLobby(*joiner);
    ASSERT_TRUE(test::Run(both,
                          [&] {
                              return PlacesShowAvatars(*maker, *makerPainter) &&
                                     PlacesShowAvatars(*joiner, *joinerPainter);
                          }))
        << "the places' pictures: " << maker->world().table().places().CountPlaces();
    // The local player sits at the bottom with its own picture; each picture is its player's.
    for (OnlineScreenWorld* screen : both) {
        // A place and its player's record share the seat number, which lets the loop compare them
        // by one index.
        GUIPlacePlayers& places = screen->world().table().places();
        const auto& seats = screen->core().gameState.players.playerslist;
        for (int seat = 0; seat < 2; ++seat) {
            EXPECT_EQ(places.GetPlayerGui(seat)->playerIconGUI.texture2D,
                      screen->world().avatars()->PictureOf(
                          seats[static_cast<std::size_t>(seat)].netdatalogin.netindex));
        }
    }

    // Drawn once the cards are dealt and the opening notice has gone.
    ASSERT_TRUE(test::Run(both, [&] {
        // Only the maker is asked, because only its screen is drawn below.
        return maker->core().flagslocal.turnscount >= 12 &&
               maker->world().popup().OnceMessage() == nullptr;
    }));
    for (const int language : {Language::kRussian, Language::kEnglish}) {
        maker->world().language().SetLanguage(language);
        SurfacePtr shot = Shoot(maker->world().scene(), *makerPainter,
                                "online-table-" + LanguageTag(language) + ".png");
        ASSERT_TRUE(shot);
        GUIPlacePlayers& places = maker->world().table().places();
        const auto& seats = maker->core().gameState.players.playerslist;
        for (int seat = 0; seat < places.CountPlaces(); ++seat) {
            ExpectAvatarDrawn(*shot, maker->world().scene(),
                              places.GetPlayerGui(seat)->playerIconGUI,
                              seats[static_cast<std::size_t>(seat)].netdatalogin.netindex);
        }
    }

    // The joiner opens Vera's card: it follows her seat's record and shows the server's totals.
    MenuStatistics& card = joiner->world().statistics();
    ASSERT_NE(SeatOf(*joiner, vera), nullptr);
    card.PlayerLogoClickShowStatistics(SeatOf(*joiner, vera));
    LocalizationText& texts = joiner->world().texts();
    int checked = 0;
    // Starting at -1 makes the first step count as new even when turnscount is 0.
    int lastStep = -1;
    std::optional<std::pair<int, int>> firstTotals;
    // The server's stage waits pass at the worlds' pace: each step is a 30th of a second.
    auto follow = ServerClockFollowingWorlds();
    // The predicate does three jobs on each call: it moves the server's clock on, compares the
    // card once per new step, and reports whether both worlds have seen the end.
    ASSERT_TRUE(test::Run(
        both,
        [&] {
            follow(1.0f / 30);
            const int step = joiner->core().flagslocal.turnscount;
            const Player* seat = SeatOf(*joiner, vera);
            // A step is compared only once the seat is there and its result is not negative; until
            // then lastStep stays put, so the same step is tried again.
            if (step != lastStep && seat != nullptr &&
                seat->datagamescore.resultat >= ScoreResultat{0}) {
                lastStep = step;
                const std::vector<Data>& standing = seat->datatopscore.datalist;
                if (standing.empty()) {
                    ADD_FAILURE() << "no standing in the seat's record";
                    // Returning true ends the wait at once with the failure already recorded;
                    // going on would call back() on an empty vector.
                    return true;
                }
                // Only the first totals are kept, since the end of the game changes them.
                if (!firstTotals) firstTotals = {standing.back().exp, standing.back().win};
                EXPECT_EQ(CardLines(card), ExpectedLines(texts, *seat, standing.back()))
                    << "step " << step;
                ++checked;
            }
            return maker->core().gameState.gameTurn.gameFinishStatus.finishgame > 0 &&
                   joiner->core().gameState.gameTurn.gameFinishStatus.finishgame > 0;
        },
        180));
    // The totals while the game ran were the server's; its end is counted in.
    EXPECT_EQ(firstTotals, (std::optional<std::pair<int, int>>{{120, 3}}));
    const std::vector<std::string> lines = CardLines(card);
    // Seven is the number of lines ExpectedLines builds; index 1, read next, is the result.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_NE(lines[1], texts.index97_1() + ": " + texts.ResultLabel(ScoreResultat::ingame))
        << "the card shows the game's result";
    // Guards against an empty pass: had the condition above never held, no card would have been
    // compared and nothing else would tell.
    EXPECT_GT(checked, 5);

    // Vera's account sent its score at the end: the server ranks her with one game more.
    server::Database& db = server().app().db();
    // Wins and losses are summed because either player may win: 3 + 1 + 1 = 5. It is polled, as
    // the score may reach the database after both worlds see the end.
    ASSERT_TRUE(test::Run(both, [&] {
        const auto row =
            db.Exec("SELECT win + lose FROM scores WHERE netindex = $1 AND variant = $2",
                    {vera, static_cast<long long>(kKrevel)});
        return row.Int(0, 0).value_or(0) == 5;
    }));
    MenuScore& board = maker->world().table().menuScore();
    maker->core().configSystem.indexgamename = GameName::Krevel;
    board.ActionShowBestScoreOnline();
    // The block is active while the board waits for its answer, so the rows are read only after it
    // goes.
    ASSERT_TRUE(test::Run(both, [&] { return !board.blockcontentresscore.activeSelf(); }));
    const auto rows = board.plscorelist();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1]->place.text, "1");
    EXPECT_EQ(rows[1]->nameplayer.text, "Vera");
    // Read back rather than written as a number, because the gain depends on how the robots
    // played.
    const auto exp = db.Exec("SELECT exp FROM scores WHERE netindex = $1 AND variant = $2",
                             {vera, static_cast<long long>(kKrevel)});
    EXPECT_EQ(rows[1]->score.text, std::to_string(exp.Int(0, 0).value_or(-1)));
}

// --- without a network: which seats ask, and where the picture may still go

class TableAvatarsOffline : public ::testing::Test {
protected:
    // The order matters: the recorder must be in place and the net indexes set before
    // ActionSetGUIBeginGame, which sends the requests. The indexes come after Start, once the
    // seats exist to carry them.
    void SetUp() override {
        world = std::make_unique<GameWorld>(HeadlessGame(folder, 1));
        world->table().gui().SetFetchAvatar(
            [this](const std::string& netindex, std::function<void(const std::string&)> done) {
                // Both lists grow together, so answers[1] belongs to asked[1], here "12". Nothing
                // is answered until a test calls it.
                asked.push_back(netindex);
                answers.push_back(std::move(done));
            });
        GameSetup setup;
        setup.mode = GameType::Net;
        setup.variant = GameName::Krevel;
        for (int seat = 0; seat < 4; ++seat)
            setup.seats.push_back({seat == 3 ? PlayerType::CPU : PlayerType::Online, "..."});
        ASSERT_TRUE(NewGame(world->core()).Start(setup));
        auto& seats = world->core().gameState.players.playerslist;
        // Seat 2 is free. Seat 3 has a proper index, "13", but is a robot, so its type alone must
        // keep it from asking.
        const char* netindexes[] = {"11", "12", "none", "13"};
        for (std::size_t seat = 0; seat < seats.size(); ++seat)
            seats[seat].netdatalogin.netindex = netindexes[seat];
        world->table().gui().ActionSetGUIBeginGame();
    }
    // Looks the place up on every call, so after a rebuild it gives the new place's picture and
    // not the old one's.
    PlayerIconGUI& Icon(int seat) {
        return world->table().places().GetPlayerGui(seat)->playerIconGUI;
    }

    TempFolder folder{"torva-table-avatars"};
    std::unique_ptr<GameWorld> world;
    std::vector<std::string> asked;
    std::vector<std::function<void(const std::string&)>> answers;
};

TEST_F(TableAvatarsOffline, TakenSeatsButTheRobotsAskAndTheirPicturesFadeIn) {
    EXPECT_EQ(asked, (std::vector<std::string>{"11", "12"}));
    ASSERT_EQ(answers.size(), 2u);
    // Only the second request is answered, so seat 0 must keep the default picture: an answer
    // reaches its own seat, whatever the order.
    answers[1]("avatar/7");
    EXPECT_EQ(Icon(1).UserImage.sprite, "avatar/7");
    EXPECT_EQ(Icon(1).texture2D, "avatar/7");
    EXPECT_EQ(Icon(0).UserImage.sprite, PlayerIconGUI::kDefaultPicture);
}

// change is a plain function pointer, so the lambdas given for it cannot capture anything. The
// name ends up in the test's name, where GoogleTest takes only letters, digits and underscores.
struct LateChange {
    const char* name;
    void (*change)(GameWorld&);
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in LateChange's namespace;
// without it a failure would print the parameter as raw bytes.
void PrintTo(const LateChange& change, std::ostream* out) {
    *out << change.name;
}

class TableAvatarsLate : public TableAvatarsOffline,
                         public ::testing::WithParamInterface<LateChange> {};

// SetUp leaves two requests open. The change gets a frame to take effect, then the old callback is
// run, and one more frame gives a wrongly accepted picture the chance to appear.
TEST_P(TableAvatarsLate, APictureThatComesTooLateIsNotShown) {
    ASSERT_EQ(answers.size(), 2u);
    GetParam().change(*world);
    world->Frame(0.1f);
    answers[1]("avatar/7");
    world->Frame(0.1f);
    EXPECT_NE(Icon(1).UserImage.sprite, "avatar/7");
    EXPECT_TRUE(Icon(1).texture2D.empty());
}

// Each change breaks a different link between request and seat: the place object is replaced while
// the player stays, the player changes while the place stays, or the record vanishes under a place
// that still exists.
INSTANTIATE_TEST_SUITE_P(
    Changes, TableAvatarsLate,
    ::testing::Values(
        LateChange{"PlacesRebuilt", [](GameWorld& w) { w.table().places().MakePlayers(); }},
        LateChange{"SeatTakenByAnother",
                   [](GameWorld& w) {
                       // Seat 1 asked as "12", so a picture matched by seat number alone would
                       // land on the wrong player.
                       w.core().gameState.players.playerslist[1].netdatalogin.netindex = "99";
                   }},
        LateChange{"SeatsGone",
                   [](GameWorld& w) { w.core().gameState.players.playerslist.clear(); }}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace torva::test
