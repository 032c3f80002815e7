// The online game list (with rows and empty) and the waiting room with its players' table, drawn
// headless in both languages from a whole world with its online client, saved for people to look
// at and checked where they must read well.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/GameScreen.h"
#include "core/CoreController.h"
#include "core/NetRecords.h"
#include "engine/Button.h"
#include "engine/CheckBox.h"
#include "engine/DropDown.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/ScrollList.h"
#include "menus/GameGUITable.h"
#include "menus/IconTypeGameController.h"
#include "menus/MenuController.h"
#include "menus/MenuGameSettings.h"
#include "menus/MenuLook.h"
#include "online/NetController.h"
#include "online/OnlineGameList.h"
#include "table/PlayerIconGUI.h"
#include "table/art/CardArt.h"
#include "tests/menus/ScreenChecks.h"
#include "tests/online/support/OnlineScreenWorld.h"
#include "tests/support/DrawSupport.h"
#include "ui/AskPanel.h"
#include "ui/Language.h"
#include "ui/LocalizationText.h"
#include "ui/art/ThemeArt.h"

namespace torva::test {
namespace {

// A player who has already joined a game made by GameOf; seats without one get placeholders there.
struct Seat {
    std::string name;
    std::string netindex;
};

// Builds one game as a lobby would list it. `taken` fills the seats from the front, the rest
// become open seats, and entries beyond `seats` are ignored. With 3 seats and one taken, the
// players are the given one followed by two named "..." with the net index "none".
NetGame GameOf(const std::string& id, GameName variant, int seats, const std::vector<Seat>& taken,
               int seconds) {
    NetGame game;
    game.players.playerslist.resize(static_cast<size_t>(seats));
    for (int seat = 0; seat < seats; ++seat) {
        Player& player = game.players.playerslist[static_cast<size_t>(seat)];
        const bool isTaken = seat < static_cast<int>(taken.size());
        player.dataplayer.playername = isTaken ? taken[static_cast<size_t>(seat)].name : "...";
        player.netdatalogin.netindex = isTaken ? taken[static_cast<size_t>(seat)].netindex : "none";
    }
    game.gameSettings.indexgamename = variant;
    // Stored as an index that starts at two players, so 2 seats give 0 and 4 seats give 2. `seats`
    // must therefore be at least 2.
    game.gameSettings.indexmaxplayers = seats - 2;
    // The game's id travels in the net index of its turn, apart from the net indexes of its
    // players.
    game.gameTurn.netindex = id;
    game.gameTurn.timestreamsecond = seconds;
    return game;
}

// Holds a whole world whose texts are measured by the same painter that draws the pictures, so the
// fit checks and the saved images agree on text sizes.
class OnlineGameListScreenshotTest : public LiveScreenTest {
protected:
    void SetUp() override {
        LiveScreenTest::SetUp();
        painter = MakePainter(720, 1280);
        ASSERT_TRUE(painter);
        // The art is drawn into the painter before the world exists, and a failure here ends the
        // set-up before any picture is taken.
        ASSERT_TRUE(CardArt::DrawAll(*painter));
        ASSERT_TRUE(ThemeArt::DrawAll(*painter));
        // The world gets a bare pointer to the painter, so the painter has to be made first and
        // outlive it.
        world = NewScreenWorld("Picture phone", 1, [this](GameWorldOptions& options) {
            options.textMeasure = painter.get();
        });
    }

    // The list where the online panel puts it: below the panel's own top rows, on its cloth.
    std::unique_ptr<OnlineGameList> ListOnPanel() {
        GameWorld& game = world->world();
        // Each call adds another panel under "menus", so a test calls this once and refills the
        // same list for every language.
        auto& panel =
            game.scene().Root().Find("menus")->Add<Panel>("PanelOnline", menulook::kCloth);
        panel.Stretch();
        Node& area = panel.Add<Node>("listArea");
        area.Stretch();
        // Set against the stretched size: the area is 360 units shorter than the panel and moved
        // by 120 to leave the top rows free.
        area.sizeDelta = {0, -360};
        area.anchoredPosition = {0, -120};
        return std::make_unique<OnlineGameList>(area, game.core(), world->net(), game.askPanel(),
                                                game.texts(), game.labels(), game.core().random());
    }

    // Games chosen to strain the layout: Cyrillic and Latin names, a long name with spaces, one of
    // 300 wide letters with no place to break, two to four seats, and timers from 0 to 25 seconds.
    // Each game still has at least one open seat, for example 3 of 4 taken in "34".
    static NetGameLobby SeveralGames() {
        NetGameLobby lobby;
        lobby.netgameslist = {
            GameOf("31", GameName::Torva, 3, {{"Анна", "4"}}, 3),
            GameOf("32", GameName::Krevel, 4, {{"Boris", "5"}, {"Вера", "6"}}, 12),
            GameOf("33", GameName::Torva, 2,
                   {{"Константин Константинопольский из Верхнего Новгорода", "7"}}, 25),
            GameOf("34", GameName::Krevel, 4, {{"Dmitri", "8"}, {"Ёж", "9"}, {"Zoe", "10"}}, 0),
            GameOf("35", GameName::Torva, 3, {{std::string(300, 'W'), "11"}}, 19),
        };
        return lobby;
    }

    // Checks the rows one by one, then against each other. An empty list would pass the row checks
    // without testing anything, so the caller asserts the number of rows first.
    void CheckRows(const OnlineGameList& list, const std::string& screen) {
        std::vector<const Node*> rows;
        for (const GameGUITable* row : list.rows()) {
            rows.push_back(&row->node());
            EXPECT_TRUE(row->timer.activeInHierarchy()) << screen;
            // The parts of a row do not cover each other.
            const Node& icon = row->playerIconGUI.node();
            const Node& badge = row->iconTypeGameController.node();
            ExpectApart({&icon, &badge, &row->nameplayers, &row->timer});
        }
        ExpectApart(rows);
        ExpectTextsFit(*painter, list.list(), screen);
    }

    // Declared before the world because members are destroyed in reverse order: the world goes
    // first, while the painter it measures with still exists.
    std::unique_ptr<SdlPainter> painter;
    std::unique_ptr<OnlineScreenWorld> world;
};

TEST_F(OnlineGameListScreenshotTest, TheGameListReadsWellFullAndEmptyInBothLanguages) {
    auto list = ListOnPanel();
    for (const int lang : {0, 1}) {
        world->world().language().SetSelectLang(lang);
        const std::string suffix = lang == 0 ? "-ru.png" : "-en.png";
        // The list is shared by both passes; clearing it makes the second language start without
        // anything left from the first.
        list->ClearGameList();
        list->UpdateOnlineGameList(SeveralGames());
        ASSERT_EQ(list->rows().size(), 5u);
        ASSERT_TRUE(Shoot(world->world().scene(), *painter, "online-game-list" + suffix));
        CheckRows(*list, "game list" + suffix);

        NetGameLobby empty;
        empty.netgameslist.clear();
        // The same list goes from five rows to none, so this also covers the change from a full
        // list to the empty text.
        list->UpdateOnlineGameList(empty);
        ASSERT_TRUE(Shoot(world->world().scene(), *painter, "online-game-list-empty" + suffix));
        EXPECT_TRUE(list->emptyText().activeInHierarchy());
        ExpectTextsFit(*painter, list->list(), "empty list" + suffix);
    }
}

TEST_F(OnlineGameListScreenshotTest, TheWaitingRoomShowsTitleTableAndCancelApartInBothLanguages) {
    GameWorld& game = world->world();
    CoreController& core = game.core();
    // Two of three seats are taken. The open seat, named "...", must count in the "2/3" below but
    // stay out of the line of names.
    const NetGame waiting =
        GameOf("41", GameName::Krevel, 3, {{"Анна", "4"}, {"Boris Borisovich", "5"}}, 4);
    AskPanel& ask = game.askPanel();
    for (const int lang : {0, 1}) {
        game.language().SetSelectLang(lang);
        const std::string suffix = lang == 0 ? "-ru.png" : "-en.png";
        // With no first action the panel offers a single button, which is the cancel button
        // checked for below.
        ask.SetAskPanel(
            nullptr, [] {}, game.texts().index21(), game.texts().index1(), {},
            AskPanel::BackdropTap::Ignored);
        // Comes after the panel is set, since a plain SetAskPanel leaves the players' table
        // hidden, as the end of this loop checks.
        ask.ShowWithPlayers();
        Node* table = ask.playersTable();
        ASSERT_NE(table, nullptr);
        auto& row = *table->GetComponent<GameGUITable>();
        // In the second pass the core still holds the first pass's players, so this also shows
        // that opening the room does not bring old names back.
        EXPECT_TRUE(row.names().empty()) << "shown emptied";
        EXPECT_TRUE(row.AwaitinIndicator.activeSelf()) << "with its waiting sign";
        // The room is filled from the core's state, so players and settings must both be in place
        // before the update: one gives the names, the other the variant and the seats.
        core.gameState.players = waiting.players;
        core.gameState.gameSettings = waiting.gameSettings;
        game.table().UpdateWaitingRoom();
        EXPECT_EQ(row.nameplayers.text, "Анна, Boris Borisovich");
        EXPECT_EQ(row.iconTypeGameController.playercount.text, "2/3");
        ASSERT_TRUE(Shoot(game.scene(), *painter, "online-waiting-room" + suffix));
        ASSERT_EQ(ask.buttons().size(), 1u);
        // Kept as a copy of the bounds with the table shown; the plain question further down is
        // compared with this height after the panel has changed.
        ExpectApart({&ask.title(), table, ask.buttons().front()});
        // All of it inside the panel, and the panel on the screen.
        const Rect panel = ask.imageBG().WorldBounds();
        for (const Node* part :
             {static_cast<const Node*>(&ask.title()), static_cast<const Node*>(table),
              static_cast<const Node*>(ask.buttons().front())}) {
            const Rect r = part->WorldBounds();
            EXPECT_GE(r.x, panel.x) << part->name();
            EXPECT_LE(r.x + r.w, panel.x + panel.w) << part->name();
            EXPECT_GE(r.y, panel.y) << part->name();
            EXPECT_LE(r.y + r.h, panel.y + panel.h) << part->name();
        }
        const Rect screen = game.scene().Root().WorldBounds();
        EXPECT_GE(panel.x, screen.x);
        EXPECT_LE(panel.x + panel.w, screen.x + screen.w);
        ExpectTextsFit(*painter, ask.imageBG(), "waiting room" + suffix);

        // A plain question after it has the panel's own layout, without the table.
        ask.SetAskPanel(
            nullptr, [] {}, game.texts().index24(), game.texts().index1(), {},
            AskPanel::BackdropTap::Ignored);
        // The table's node outlives the change of question and is only switched off, so the
        // pointer taken above can still be used.
        EXPECT_FALSE(table->activeSelf());
        EXPECT_LT(ask.imageBG().Size().y, panel.h);
        // Closes the question so that the next language opens the panel afresh.
        ask.Hide();
    }
}

TEST_F(OnlineGameListScreenshotTest, TheOnlineSetupPanelShowsOnlyFriendsApartFromTheRest) {
    MenuController& menu = world->world().menu();
    MenuGameSettings& setup = menu.menuGameSettings();
    // Fewer names than seats: online the server names the seats.
    world->core().configSystem.playernames = {"Ann", "Bob"};
    for (const int lang : {0, 1}) {
        world->world().language().SetSelectLang(lang);
        // Prepared again in each pass, after the language is set and before the panel is shown, so
        // that its contents are made for a net game in that language.
        menu.ActionPreparePanelStartSetting(GameType::Net);
        setup.ShowPanelStartSetting(true);
        ASSERT_TRUE(setup.ToggleOnlyFriends().activeInHierarchy());
        const std::string suffix = lang == 0 ? "-ru.png" : "-en.png";
        ASSERT_TRUE(Shoot(world->world().scene(), *painter, "online-setup" + suffix));
        ExpectApart({&setup.DropSelectPlayers(), &setup.DropSelectRubber(),
                     &setup.ToggleOnlyFriends(), &setup.ButStart()});
        EXPECT_FALSE(setup.DropSelectTimer().activeInHierarchy()) << "online a move has 30 s";
        ExpectTextsFit(*painter, setup.PanelStartSetting(), "online setup" + suffix);
        // The full choice must be offered although only two names are configured.
        EXPECT_EQ(setup.DropSelectPlayers().options().size(), 3u) << "2, 3 or 4 players";
    }
}

}  // namespace
}  // namespace torva::test
