// The online game list and the waiting room in whole headless worlds on the real server: lobby
// replies fed to the list (order, countdown, friends tests, a hostile lobby), a game made in the
// menu listed, joined by a touch and cancelled, a join refused at the last moment, only-friends
// on the live server, and the way back to the lobby after an online game ends.
#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/GameScreen.h"
#include "core/CoreController.h"
#include "core/NetRecords.h"
#include "engine/Button.h"
#include "engine/CheckBox.h"
#include "engine/Label.h"
#include "engine/ScrollList.h"
#include "flow/GameController.h"
#include "menus/GameGUITable.h"
#include "menus/IconTypeGameController.h"
#include "menus/MenuConfigSystem.h"
#include "menus/MenuController.h"
#include "menus/MenuGameSettings.h"
#include "menus/MenuScore.h"
#include "menus/SubmenuPanel.h"
#include "online/NetController.h"
#include "online/OnlineGameList.h"
#include "tests/online/support/OnlineScreenWorld.h"
#include "ui/AskPanel.h"
#include "ui/LocalizationText.h"
#include "ui/LongName.h"

namespace torva::test {
namespace {

// One game of a lobby reply fed to the list.
struct Listed {
    // Travels as gameTurn.netindex and is what a row's netgameindex is compared with, so the ids
    // within one reply should differ.
    std::string id;
    // The netindex of the player in seat 0; the friends tests look for it in the local player's
    // friends list.
    std::string host = "7";
    // Goes to seat 0, the host. A number here means that the host counts that player as a friend,
    // not the other way round.
    std::vector<int> hostFriends = {};
    // Seats are filled from the front: with seated 2 and seats 3, seats 0 and 1 are taken and seat
    // 2 is free.
    int seated = 1;
    int seats = 3;
    // Time already waited, not time left: 5 here is shown as a countdown of 15.
    int seconds = 0;
    bool onlyfriends = false;
    std::string hostName = "Host";
};

// Builds the game as a lobby reply would carry it. With seated 2 and seats 3 the players are
// "7"/"Host", "901"/"P1" and "none"/"...", the last pair marking a free seat. The ids from 901 up
// keep the extra players apart from the small host ids the tests use.
NetGame GameOf(const Listed& listed) {
    NetGame game;
    game.players.playerslist.resize(static_cast<size_t>(listed.seats));
    for (int seat = 0; seat < listed.seats; ++seat) {
        Player& player = game.players.playerslist[static_cast<size_t>(seat)];
        const bool taken = seat < listed.seated;
        player.netdatalogin.netindex = !taken      ? "none"
                                       : seat == 0 ? listed.host
                                                   : std::to_string(900 + seat);
        player.dataplayer.playername = !taken      ? "..."
                                       : seat == 0 ? listed.hostName
                                                   : "P" + std::to_string(seat);
    }
    // A game with no seats is a valid input, used by the only-friends test, and has no player 0 to
    // write to.
    if (listed.seats > 0)
        game.players.playerslist[0].netparameters.friendslistindex = listed.hostFriends;
    game.gameSettings.onlyfriends = listed.onlyfriends;
    // The setting is an index into the choices of table size, which begin at two players: 3 seats
    // give 1. MakeInMenu uses the same offset.
    game.gameSettings.indexmaxplayers = listed.seats - 2;
    game.gameTurn.netindex = listed.id;
    game.gameTurn.timestreamsecond = listed.seconds;
    return game;
}

NetGameLobby LobbyOf(const std::vector<Listed>& games) {
    NetGameLobby lobby;
    // Leaves exactly the given games in the reply, whatever a newly made lobby already holds.
    lobby.netgameslist.clear();
    for (const Listed& listed : games) lobby.netgameslist.push_back(GameOf(listed));
    return lobby;
}

// Takes its argument by value, so the caller's ids keep their order. It serves comparisons where
// the order of the games is not what is being tested.
std::vector<std::string> Sorted(std::vector<std::string> ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Reads the ids from the top row down, so comparing the result checks the order of the rows as
// well as their presence.
std::vector<std::string> IdsOf(const OnlineGameList& list) {
    std::vector<std::string> ids;
    for (const GameGUITable* row : list.rows()) ids.push_back(row->netgameindex);
    return ids;
}

// Gives nullptr when the game is not listed, which the tests use to wait for a game to appear or
// to vanish. Look the row up again after a reply or a clear rather than keeping the pointer, since
// the list may have dropped it.
GameGUITable* RowOf(const OnlineGameList& list, const std::string& id) {
    for (GameGUITable* row : list.rows()) {
        if (row->netgameindex == id) return row;
    }
    return nullptr;
}

// Needs a world with an online client. The check is an EXPECT because gtest's ASSERT macros can't
// be used in a function that returns a value.
GameGUITable& WaitingTable(OnlineScreenWorld& world) {
    Node* table = world.world().askPanel().playersTable();
    EXPECT_NE(table, nullptr) << "a world with an online client has a waiting room";
    return *table->GetComponent<GameGUITable>();
}

// Shared steps for the tests below. Tests of the list alone feed it replies by hand in a world
// that is not signed in; tests against the server start with SignedIn, then attach a list with
// ListIn and let test::Run drive the worlds until a condition holds.
class OnlineGameListTest : public LiveScreenTest {
protected:
    // Signed in as the online panel signs in: as the account when `email` is given, else as a
    // guest.
    std::unique_ptr<OnlineScreenWorld> SignedIn(const std::string& model,
                                                const std::string& email = "") {
        // The credentials must be in configSystem before ActionTryEnter. The two ways in are told
        // apart by the answer awaited: "reg_0" for a guest, "reg_2" for an account.
        auto world = NewScreenWorld(model);
        if (!email.empty()) {
            world->core().configSystem.login = email;
            world->core().configSystem.password = "secret-password";
        }
        world->net().ActionTryEnter();
        const std::string code = email.empty() ? "reg_0" : "reg_2";
        EXPECT_TRUE(test::Run({world.get()}, [&] { return world->Heard(code); }));
        // Forgets this sign-in's answer, so that a later Heard("reg_0") can only mean a new
        // sign-in.
        world->messages.clear();
        return world;
    }

    // The list built where the online panel puts it: in the menus' layer.
    static std::unique_ptr<OnlineGameList> ListIn(OnlineScreenWorld& world) {
        // The caller owns the list, which is built on references to parts of the world. Declare
        // the list after its world, so that it is destroyed first.
        GameWorld& game = world.world();
        Node& area = game.scene().Root().Find("menus")->Add<Node>("listArea");
        area.Stretch();
        auto list =
            std::make_unique<OnlineGameList>(area, game.core(), world.net(), game.askPanel(),
                                             game.texts(), game.labels(), game.core().random());
        // What the online panel's ClearGameList does through its list hook.
        MenuController::OnlineHooks hooks = game.menu().onlineHooks();
        // The hook holds a plain pointer, so the menu must not call it once the list is gone. The
        // hooks are read from the menu, changed in this one place and set again, which keeps the
        // others as they were.
        hooks.clearGameList = [raw = list.get()] { raw->ClearGameList(); };
        game.menu().SetOnlineHooks(hooks);
        return list;
    }

    // Counts the lobby replies a world receives from now on.
    struct LobbyCount {
        int replies = 0;
        Subscription subscription;
    };
    // The callback points at the heap object, whose address stays the same when the unique_ptr is
    // returned. The subscription lives in that same object, so counter and subscription end
    // together.
    static std::unique_ptr<LobbyCount> CountLobbies(OnlineScreenWorld& world) {
        auto count = std::make_unique<LobbyCount>();
        count->subscription = world.net().NetActionLobby.Subscribe(
            [raw = count.get()](const NetGameLobby&) { ++raw->replies; });
        return count;
    }

    // Makes an online game of `seats` through the menu's setup panel, as a person does.
    static void MakeInMenu(OnlineScreenWorld& world, int seats) {
        // The order matters: the panel is first prepared for a net game, then the size is chosen,
        // then the panel is shown so that its start button can be clicked. The drop-down takes an
        // index, so 3 seats choose entry 1 and 2 seats entry 0.
        MenuController& menu = world.world().menu();
        menu.ActionPreparePanelStartSetting(GameType::Net);
        MenuGameSettings& setup = menu.menuGameSettings();
        setup.ActionDropPlayersCount(seats - 2);
        setup.ShowPanelStartSetting(true);
        world.Click(setup.ButStart());
    }

    // A tap on the row, before any frame: a reply that comes at once is seen after it.
    static void Touch(OnlineScreenWorld& world, GameGUITable& row) {
        // The bounds are copied before the tap because a join clears the list. For the same reason
        // the caller must not use the row after this returns.
        const Rect bounds = row.node().Find("touch")->WorldBounds();
        world.driver().Tap({bounds.x + bounds.w / 2, bounds.y + bounds.h / 2});
    }
};

TEST_F(OnlineGameListTest, AGoneGameLosesItsRowTheOthersKeepTheirOrderNewOnesComeLast) {
    auto world = NewScreenWorld("List phone");
    auto list = ListIn(*world);
    list->UpdateOnlineGameList(LobbyOf({{"11"}, {"12"}, {"13"}}));
    ASSERT_EQ(IdsOf(*list), (std::vector<std::string>{"11", "12", "13"}));
    // The addresses are kept to show that the rows of games 11 and 13 are reused rather than built
    // anew with the same ids.
    const GameGUITable* first = list->rows()[0];
    const GameGUITable* third = list->rows()[2];

    // Game 12 is gone and the reply's order is reversed with 14 in front, yet 11 and 13 stay in
    // their old order and 14 goes to the end.
    list->UpdateOnlineGameList(LobbyOf({{"14"}, {"13"}, {"11"}}));
    EXPECT_EQ(IdsOf(*list), (std::vector<std::string>{"11", "13", "14"}));
    EXPECT_EQ(list->rows()[0], first) << "a kept game keeps its row";
    EXPECT_EQ(list->rows()[1], third);
    const float h = GameGUITable::kSize.y;
    // Rows are stacked downwards without gaps: 0, -h, -2h. The third place was 13's before the
    // update, so this also shows that the kept rows moved up.
    for (size_t n = 0; n < list->rows().size(); ++n) {
        EXPECT_FLOAT_EQ(list->rows()[n]->node().anchoredPosition.y, -h * static_cast<float>(n));
    }
    // The content is as tall as its rows plus a fixed 100, which remains when the list is empty,
    // as checked at the end.
    EXPECT_FLOAT_EQ(list->ContentPlayersList().Size().y, h * 3 + 100);
    EXPECT_FALSE(list->emptyText().activeSelf());
    world->Step();  // the gone row is removed between frames
    EXPECT_EQ(list->ContentPlayersList().children().size(), 4u) << "the empty text and 3 rows";

    list->UpdateOnlineGameList(LobbyOf({}));
    EXPECT_TRUE(list->rows().empty());
    EXPECT_TRUE(list->emptyText().activeSelf());
    EXPECT_FALSE(list->emptyText().text.empty());
    EXPECT_FLOAT_EQ(list->ContentPlayersList().Size().y, 100);
}

TEST_F(OnlineGameListTest, TheCountdownIsTwentyLessTheSecondsWaitedNeverBelowZero) {
    auto world = NewScreenWorld("Countdown phone");
    auto list = ListIn(*world);
    // The smallest int is the hard case: 20 + 2147483648 is 2147483668, more than a 32-bit int can
    // hold, so the subtraction has to be done in a wider type. At 25 the difference is -5 and is
    // shown as 0.
    const struct {
        int seconds;
        const char* shown;
    } cases[] = {{25, "0"}, {5, "15"},      {0, "20"},
                 {20, "0"}, {INT_MAX, "0"}, {INT_MIN, "2147483668"}};
    for (const auto& c : cases) {
        // The id stays "5" in every case, so one row is updated in place instead of a new one
        // being made.
        list->UpdateOnlineGameList(LobbyOf({{"5", "7", {}, 1, 3, c.seconds}}));
        ASSERT_EQ(list->rows().size(), 1u);
        EXPECT_EQ(list->rows()[0]->timer.text, c.shown) << c.seconds;
        EXPECT_TRUE(list->rows()[0]->timer.activeSelf()) << "a listed game shows its countdown";
    }
    // The same game counting down keeps its one row.
    list->UpdateOnlineGameList(LobbyOf({{"5", "7", {}, 1, 3, 6}}));
    EXPECT_EQ(list->rows()[0]->timer.text, "14");
}

TEST_F(OnlineGameListTest, TheFriendsTestReadsTheIndexAsAWholeNumber) {
    // Text that is not a number, or is too large for an int, counts as 0: "abc" and "99999999999"
    // pass because 0 is among the friends. "12abc" does not count as 12, so a number followed by
    // letters is not cut short to its digits. With the switch off an empty friends list passes
    // too.
    const struct {
        const char* index;
        std::vector<int> friends;
        bool onlyfriends;
        bool passes;
    } cases[] = {
        {"12", {3, 12}, true, true}, {"12", {3}, true, false},     {"12", {}, false, true},
        {"abc", {0}, true, true},    {"12abc", {12}, true, false}, {"99999999999", {0}, true, true},
        {"", {0}, true, true},       {"-4", {-4}, true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OnlineGameList::Checkonlyfriends(c.index, c.friends, c.onlyfriends), c.passes)
            << '"' << c.index << '"';
    }
}

TEST_F(OnlineGameListTest, OnlyFriendsListsAGameOnlyWhenBothSidesAllowIt) {
    auto world = NewScreenWorld("Friends phone");
    auto list = ListIn(*world);
    CoreController& core = world->core();
    core.localplayer.netdatalogin.netindex = "50";
    // The two switches look at opposite lists. A game for friends only needs its host in the local
    // player's list; the local player's own switch needs the local player in the host's list. Row
    // three shows it: the host (7) lists player 50, but 50 does not list 7, so the game stays
    // hidden. With both switches on, both lists must match.
    const struct {
        bool gameOnlyFriends;
        bool localOnlyFriends;
        bool hostHasLocal;
        bool localHasHost;
        bool listed;
    } cases[] = {
        {false, false, false, false, true}, {true, false, false, true, true},
        {true, false, true, false, false},  {false, true, true, false, true},
        {false, true, false, true, false},  {true, true, true, true, true},
        {true, true, true, false, false},
    };
    for (const auto& c : cases) {
        core.gameState.gameSettings.onlyfriends = c.localOnlyFriends;
        core.localplayer.netparameters.friendslistindex =
            c.localHasHost ? std::vector<int>{7} : std::vector<int>{};
        Listed game{"21"};
        game.onlyfriends = c.gameOnlyFriends;
        game.hostFriends = c.hostHasLocal ? std::vector<int>{50} : std::vector<int>{};
        // Each case reuses id "21", so the list is emptied first and no case starts with a row
        // left by the one before.
        list->ClearGameList();
        // Game 22 has no seats at all and is sent in every case; if it were listed, the comparison
        // of ids would fail.
        list->UpdateOnlineGameList(LobbyOf({game, {"22", "8", {}, 0, 0}}));
        EXPECT_EQ(IdsOf(*list),
                  c.listed ? std::vector<std::string>{"21"} : std::vector<std::string>{})
            << c.gameOnlyFriends << c.localOnlyFriends << c.hostHasLocal << c.localHasHost
            << " (a game without players is never listed)";
    }
}

TEST_F(OnlineGameListTest, ALobbyOfTenThousandGamesWithHugeNamesShowsTheFirstRowsCut) {
    auto world = NewScreenWorld("Hostile phone");
    auto list = ListIn(*world);
    std::vector<Listed> games;
    const std::string huge(10000, 'W');
    for (int i = 1; i <= 10000; ++i) {
        Listed game{std::to_string(i)};
        game.hostName = huge;
        game.seated = 2;
        games.push_back(game);
    }
    NetGameLobby lobby = LobbyOf(games);
    // Settings no menu offers.
    GameSettings& odd = lobby.netgameslist[0].gameSettings;
    // An index this large can't have 2 added to it within an int. The row still reads "2/3"
    // further down, so the count comes from the seats in the reply and not from this setting.
    odd.indexmaxplayers = INT_MAX;
    odd.indexgamename = static_cast<GameName>(99);
    odd.indexpenaltyscore = -7;
    list->UpdateOnlineGameList(lobby);
    ASSERT_EQ(static_cast<int>(list->rows().size()), OnlineGameList::kMaxRows);
    EXPECT_EQ(list->rows().front()->netgameindex, "1");
    EXPECT_EQ(list->rows().back()->netgameindex, std::to_string(OnlineGameList::kMaxRows));
    EXPECT_FLOAT_EQ(list->ContentPlayersList().Size().y,
                    GameGUITable::kSize.y * OnlineGameList::kMaxRows + 100);
    for (const GameGUITable* row : list->rows()) {
        const Label& names = row->nameplayers;
        // The bound shows that the label got a cut text and not the 10000 letters. The last three
        // bytes are the UTF-8 form of the ellipsis, and the measured width, ellipsis included,
        // must stay within the label.
        ASSERT_LT(names.text.size(), 1000u);
        EXPECT_EQ(names.text.substr(names.text.size() - 3), "\xE2\x80\xA6");
        EXPECT_LE(LongName::TextWidth(names.scene(), names.text, names.fontSize, names.bold),
                  names.Size().x);
        // The 4 is the second player's part, ", P1": 10000 + 4 = 10004 bytes.
        EXPECT_EQ(row->names().size(), huge.size() + 4) << "the whole names are kept";
    }
    EXPECT_EQ(list->rows()[0]->iconTypeGameController.playercount.text, "2/3");
    // The next reply of the same lobby, and frames after it, go on as usual.
    list->UpdateOnlineGameList(lobby);
    for (int frame = 0; frame < 3; ++frame) world->Step();
    EXPECT_EQ(static_cast<int>(list->rows().size()), OnlineGameList::kMaxRows);
    // An offset above zero at the far end means the rows are taller than the visible area and that
    // the later ones can be reached.
    list->list().ScrollTo(list->list().MaxOffset());
    EXPECT_GT(list->list().Offset(), 0);
}

TEST_F(OnlineGameListTest, ADragOverTheRowsScrollsTheListAndJoinsNothing) {
    auto world = NewScreenWorld("Scroll phone");
    auto list = ListIn(*world);
    std::vector<Listed> games;
    // Thirty rows make the content long enough to have somewhere to scroll.
    for (int i = 1; i <= 30; ++i) games.push_back({std::to_string(i)});
    list->UpdateOnlineGameList(LobbyOf(games));
    const Rect row = list->rows()[2]->node().WorldBounds();
    const Vec2 from{row.x + row.w / 2, row.y + row.h / 2};
    TableDriver& finger = world->driver();
    // The finger goes down on the middle of a row, where a tap would join, and moves in two steps
    // to 300 from its start. Once it has become a drag, the release must not count as a touch of
    // the row.
    finger.Press(from);
    finger.Drag({from.x, from.y + 100});
    finger.Drag({from.x, from.y + 300});
    finger.Release({from.x, from.y + 300});
    EXPECT_GT(list->list().Offset(), 0) << "the list follows the finger";
    EXPECT_FALSE(world->world().askPanel().shown()) << "no join";
    EXPECT_EQ(list->rows().size(), 30u);
}

TEST_F(OnlineGameListTest, AGameMadeInTheMenuIsListedJoinedByATouchAndCancelled) {
    auto maker = SignedIn("Maker phone");
    // Online the server names the seats: fewer names than seats do not limit the game.
    maker->core().configSystem.playernames = {"Ann", "Bob"};
    auto joiner = SignedIn("Joiner phone");
    auto list = ListIn(*joiner);
    const std::string makerName = maker->core().localplayer.dataplayer.playername;
    const std::string joinerName = joiner->core().localplayer.dataplayer.playername;

    MakeInMenu(*maker, 3);
    AskPanel& makerAsk = maker->world().askPanel();
    EXPECT_TRUE(makerAsk.shown());
    EXPECT_TRUE(makerAsk.playersTable()->activeInHierarchy());
    // Both worlds must be driven: the maker to get its game onto the server, the joiner to receive
    // the lobby reply that lists it.
    ASSERT_TRUE(test::Run({maker.get(), joiner.get()}, [&] { return list->rows().size() == 1; }));
    GameGUITable& row = *list->rows()[0];
    EXPECT_EQ(row.nameplayers.text, makerName);
    EXPECT_EQ(row.iconTypeGameController.playercount.text, "1/3");
    EXPECT_EQ(row.netgameindex, maker->net().game_id());

    Touch(*joiner, row);
    AskPanel& ask = joiner->world().askPanel();
    // Checked straight after the tap, with no test::Run between, so the clearing and the question
    // can't depend on the server's answer.
    EXPECT_TRUE(list->rows().empty()) << "the list is cleared on a join";
    ASSERT_TRUE(ask.shown());
    EXPECT_EQ(ask.title().text, joiner->world().texts().index21());
    ASSERT_EQ(ask.buttons().size(), 1u) << "only the cancel button";
    const std::string both = makerName + ", " + joinerName;
    ASSERT_TRUE(test::Run({maker.get(), joiner.get()}, [&] {
        // Both waiting rooms have to agree, host first and then the joiner, before the rest of the
        // test goes on.
        return WaitingTable(*joiner).names() == both && WaitingTable(*maker).names() == both;
    }));
    EXPECT_EQ(WaitingTable(*joiner).iconTypeGameController.playercount.text, "2/3");
    joiner->Click(ask.buttonBG());  // the backdrop does not cancel
    EXPECT_TRUE(ask.shown());

    // Makes the "reg_0" awaited below the answer to the sign-in that follows the cancel.
    joiner->messages.clear();
    joiner->Click(*ask.buttons().back());
    EXPECT_FALSE(ask.shown());
    // "-1" is the id while in no game; here it is already back before the server is heard again.
    EXPECT_EQ(joiner->net().game_id(), "-1");
    ASSERT_TRUE(test::Run({maker.get(), joiner.get()}, [&] {
        // The row touched earlier was cleared by the join, so the game is looked up afresh on
        // every pass, and it may be missing for the first few.
        const GameGUITable* back = RowOf(*list, maker->net().game_id());
        return joiner->Heard("reg_0") && back != nullptr &&
               back->iconTypeGameController.playercount.text == "1/3";
    })) << "the joiner signs in again and sees the game with its seat free";
    EXPECT_TRUE(test::Run({maker.get(), joiner.get()},
                          [&] { return WaitingTable(*maker).names() == makerName; }));

    // The maker's cancel closes the game: it leaves the lobby, and the maker signs in again.
    const std::string made = maker->net().game_id();
    // The id was copied just before because a cancel resets game_id, as the joiner's did above;
    // the wait below still needs it to see the row disappear.
    maker->Click(*makerAsk.buttons().back());
    EXPECT_FALSE(makerAsk.shown());
    EXPECT_TRUE(test::Run({maker.get(), joiner.get()}, [&] {
        return maker->Heard("reg_0") && RowOf(*list, made) == nullptr &&
               list->emptyText().activeSelf();
    }));
}

TEST_F(OnlineGameListTest, AJoinRefusedAtTheLastMomentLeavesNeitherQuestionNorListStuck) {
    // The maker is a bare client without a screen. Its game has two seats, so a single further
    // join fills it.
    auto maker = server().NewClient();
    ASSERT_TRUE(maker->LoginFree());
    ASSERT_TRUE(maker->Make(maker->NewGameState(0, 2)));
    ASSERT_NE(maker->gameId, "-1");
    auto joiner = SignedIn("Late phone");
    auto list = ListIn(*joiner);
    ASSERT_TRUE(test::Run({joiner.get()}, [&] { return RowOf(*list, maker->gameId) != nullptr; }));

    // Someone else takes the last seat between the list and the touch.
    auto other = server().NewClient();
    // The joiner's world is not run between here and the touch, so its list keeps showing the free
    // seat that the other client has just taken.
    ASSERT_TRUE(other->LoginFree());
    const auto taken = other->Join(maker->gameId);
    // "700" is the answer to an accepted join, "701" below the one to a refused join. Without this
    // check the touch might succeed and the test would prove nothing.
    ASSERT_TRUE(taken && taken->dataconnect == "700");
    Touch(*joiner, *RowOf(*list, maker->gameId));
    AskPanel& ask = joiner->world().askPanel();
    EXPECT_TRUE(ask.shown());
    ASSERT_TRUE(test::Run({joiner.get()}, [&] { return joiner->Heard("701"); }));
    EXPECT_FALSE(ask.shown());
    EXPECT_EQ(joiner->net().game_id(), "-1");

    auto lobbies = CountLobbies(*joiner);
    // Two replies, not one, show that the poll repeats.
    ASSERT_TRUE(test::Run({joiner.get()}, [&] { return lobbies->replies >= 2; }))
        << "the lobby poll is back";
    EXPECT_EQ(RowOf(*list, maker->gameId), nullptr) << "the full game is no longer listed";
    // Holds whether or not the server lists other games, so the test does not rely on an empty
    // lobby.
    EXPECT_EQ(list->emptyText().activeSelf(), list->rows().empty());
}

TEST_F(OnlineGameListTest, OnlyFriendsOnTheLiveServerFiltersBothWays) {
    auto anna = server().NewAccount("anna@example.org", "Anna");
    auto boris = server().NewAccount("boris@example.org", "Boris");
    ASSERT_NE(anna, nullptr);
    ASSERT_NE(boris, nullptr);
    ASSERT_NE(server().NewAccount("carl@example.org", "Carl"), nullptr);
    // Friends have shared a table, and each asked the other.
    ASSERT_TRUE(anna->Make(anna->NewGameState(0, 3)));
    // The shared table and both AddFriend calls come before Boris's world signs in, because the
    // friends list checked below is the one his sign-in brings.
    ASSERT_TRUE(boris->Join(anna->gameId));
    anna->AddFriend(boris->login.netindex);
    boris->AddFriend(anna->login.netindex);
    anna->Close();
    boris->Close();

    auto borisWorld = SignedIn("Boris phone", "boris@example.org");
    auto carlWorld = SignedIn("Carl phone", "carl@example.org");
    const std::vector<int>& borisFriends =
        borisWorld->core().localplayer.netparameters.friendslistindex;
    ASSERT_EQ(borisFriends, std::vector<int>{std::stoi(anna->login.netindex)});
    auto borisList = ListIn(*borisWorld);
    auto carlList = ListIn(*carlWorld);
    // Anna's game is for friends only and Dave's is open to all, so a list that ignored the
    // setting would show Carl two games instead of one.
    GameState friendsOnly = anna->NewGameState(0, 3);
    friendsOnly.gameSettings.onlyfriends = true;
    ASSERT_TRUE(anna->Make(friendsOnly));
    auto dave = server().NewClient();
    ASSERT_TRUE(dave->LoginFree());
    ASSERT_TRUE(dave->Make(dave->NewGameState(0, 3)));
    const std::vector<std::string> both = {anna->gameId, dave->gameId};
    const std::vector<std::string> annas = {anna->gameId};
    const std::vector<std::string> daves = {dave->gameId};
    const std::vector<std::string> none;

    std::vector<OnlineScreenWorld*> worlds = {borisWorld.get(), carlWorld.get()};
    auto borisLobbies = CountLobbies(*borisWorld);
    auto carlLobbies = CountLobbies(*carlWorld);
    ASSERT_TRUE(
        test::Run(worlds, [&] { return borisLobbies->replies >= 2 && carlLobbies->replies >= 2; }));
    // Sorted on both sides, because the order in which the server lists the two games is not part
    // of this test.
    EXPECT_EQ(Sorted(IdsOf(*borisList)), Sorted(both)) << "a friend sees the game made for friends";
    EXPECT_EQ(IdsOf(*carlList), daves) << "the others do not";

    // Switched on by each, from the setup panel's check box (the panel over the list).
    for (OnlineScreenWorld* world : worlds) {
        Node& area = *(world == borisWorld.get() ? borisList : carlList)->list().parent();
        MenuController& menu = world->world().menu();
        menu.ActionPreparePanelStartSetting(GameType::Net);
        MenuGameSettings& setup = menu.menuGameSettings();
        ASSERT_TRUE(setup.ToggleOnlyFriends().activeSelf());
        // The list's area is hidden while the check box is clicked, so that it can't take the
        // click, and is shown again afterwards.
        area.SetActive(false);
        setup.ShowPanelStartSetting(true);
        world->Click(setup.ToggleOnlyFriends());
        EXPECT_TRUE(world->core().gameState.gameSettings.onlyfriends);
        setup.ShowPanelStartSetting(false);
        area.SetActive(true);
    }
    EXPECT_TRUE(borisList->rows().empty()) << "the switch empties the list";
    // Replies from before the switch must not count; two new ones have to arrive with the setting
    // on.
    borisLobbies->replies = carlLobbies->replies = 0;
    ASSERT_TRUE(
        test::Run(worlds, [&] { return borisLobbies->replies >= 2 && carlLobbies->replies >= 2; }));
    // Anna's friends list holds Boris, so her game passes his switch. Dave is a guest with no
    // friends added, so his game is dropped for both players. Carl is in neither host's list and
    // is left with nothing.
    EXPECT_EQ(IdsOf(*borisList), annas) << "only games whose host has the player as a friend";
    EXPECT_EQ(IdsOf(*carlList), none);

    // The choice is stored with the online settings.
    MenuController& menu = carlWorld->world().menu();
    // Going to a single game and back makes the panel load its settings again, so the box found on
    // afterwards shows a stored choice and not one merely left on the screen.
    menu.ActionPreparePanelStartSetting(GameType::Single);
    EXPECT_FALSE(menu.menuGameSettings().ToggleOnlyFriends().activeSelf());
    menu.ActionPreparePanelStartSetting(GameType::Net);
    EXPECT_TRUE(menu.menuGameSettings().ToggleOnlyFriends().isOn());
    EXPECT_TRUE(carlWorld->core().gameState.gameSettings.onlyfriends);
}

TEST_F(OnlineGameListTest, AfterAnOnlineGameEndsTheMenuSignsInAgainAndTheLobbyPollsResume) {
    auto maker = SignedIn("Host phone");
    auto joiner = SignedIn("Guest phone");
    auto list = ListIn(*joiner);
    // Two seats, so the one joiner fills the table and the game begins.
    MakeInMenu(*maker, 2);
    // From here on the online panel signs in when it opens, as it does.
    MenuController& menu = maker->world().menu();
    MenuController::OnlineHooks hooks = menu.onlineHooks();
    int panelOpened = 0;
    // The hook captures locals by reference, so it must not be called after this test ends.
    // Signing in here stands for what the real panel does on opening; the counter shows how often
    // the menu asked for it.
    hooks.showPanelOnline = [&] {
        ++panelOpened;
        maker->net().ActionTryEnter();
    };
    menu.SetOnlineHooks(hooks);
    std::vector<OnlineScreenWorld*> worlds = {maker.get(), joiner.get()};
    ASSERT_TRUE(test::Run(worlds, [&] { return list->rows().size() == 1; }));
    Touch(*joiner, *list->rows()[0]);
    ASSERT_TRUE(test::Run(worlds, [&] {
        return maker->core().gameState.gameTurn.gameturnindex >= 1 &&
               joiner->core().gameState.gameTurn.gameturnindex >= 1;
    })) << "the game begins once its seats are taken";
    EXPECT_FALSE(maker->world().askPanel().shown()) << "the table's set-up closes the question";

    int joinerPanelOpened = 0;
    MenuController& joinerMenu = joiner->world().menu();
    MenuController::OnlineHooks joinerHooks = joinerMenu.onlineHooks();
    // This hook only counts and does not sign in, so the joiner's "reg_0" awaited at the end must
    // come from somewhere other than the panel being opened.
    joinerHooks.showPanelOnline = [&] { ++joinerPanelOpened; };
    joinerMenu.SetOnlineHooks(joinerHooks);
    joiner->world().table().game().LeaveGame();
    EXPECT_EQ(joinerPanelOpened, 1) << "leaving goes back to the online panel";
    // One player leaving ends the two-player game for the other as well; the maker learns of it
    // through the server, so both worlds keep running.
    ASSERT_TRUE(test::Run(worlds, [&] { return maker->driver().GameOver(); }));
    maker->driver().Wait(3);
    MenuScore& scores = maker->world().table().menuScore();
    EXPECT_TRUE(scores.PanelResult.activeInHierarchy()) << "the results, as after a local game";
    SubmenuPanel& end = maker->world().config().submenu();
    EXPECT_FALSE(end.ButPlayAgain().activeInHierarchy());
    ASSERT_TRUE(end.ButExitToMenu().activeInHierarchy());
    maker->Click(scores.close);

    // From here "reg_0" can only come from the sign-in after the exit. The lobby count likewise
    // starts after the click, so its first reply belongs to the resumed poll.
    maker->messages.clear();
    maker->Click(end.ButExitToMenu());
    EXPECT_EQ(panelOpened, 1) << "the exit leads to the online panel";
    auto lobbies = CountLobbies(*maker);
    // Both sign in again, the one who left too, and poll the lobby.
    EXPECT_TRUE(test::Run(worlds, [&] {
        // The joiner's messages have not been cleared since SignedIn, so its "reg_0" may have
        // arrived at any time after that, including while the maker was still looking at the
        // results.
        return maker->Heard("reg_0") && lobbies->replies >= 1 && joiner->Heard("reg_0") &&
               joiner->net().repeatTikList();
    }));
    EXPECT_TRUE(maker->net().repeatTikList());
}

}  // namespace
}  // namespace torva::test
