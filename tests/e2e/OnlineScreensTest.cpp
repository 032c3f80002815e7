// One whole online game by touches: three headless worlds in one process on the live server over
// TLS, each signing in to its own account on its own screens, one making a game from the online
// panel, the other two joining it from their lobby lists, all three playing it out to the results,
// the online scores counting it, and each back at the online panel. Every touch is checked to land
// on the control a person sees there, and three moments are drawn to pictures to look at.
#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/GameScreen.h"
#include "core/CoreController.h"
#include "core/ScoreController.h"
#include "engine/Button.h"
#include "engine/DropDown.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/TextInput.h"
#include "menus/GameGUITable.h"
#include "menus/IconTypeGameController.h"
#include "menus/MainMenuPanel.h"
#include "menus/MenuConfigSystem.h"
#include "menus/MenuController.h"
#include "menus/MenuGameSettings.h"
#include "menus/MenuScore.h"
#include "menus/PlayerGUITable.h"
#include "menus/ResultGame.h"
#include "menus/SubmenuPanel.h"
#include "online/LoginPanel.h"
#include "online/MenuOnline.h"
#include "online/NetController.h"
#include "online/OnlineGameList.h"
#include "online/OnlinePanel.h"
#include "table/GUIPlacePlayers.h"
#include "table/PlayerGUI.h"
#include "table/art/CardArt.h"
#include "tests/menus/ScreenChecks.h"
#include "tests/online/support/OnlineScreenWorld.h"
#include "tests/support/DrawSupport.h"
#include "ui/AskPanel.h"
#include "ui/art/ThemeArt.h"

namespace torva::test {
namespace {

using Worlds = std::vector<OnlineScreenWorld*>;

constexpr const char* kPassword = "secret-password";  // the live server's accounts'

struct Person {
    std::string email;
    std::string name;
};

const std::vector<Person> kPeople = {
    {"anna@example.com", "Anna"}, {"boris@example.com", "Boris"}, {"clara@example.com", "Clara"}};

// The first node named `name` under `root`, depth first; none when there is no such node.
Node* Named(Node& root, const std::string& name) {
    for (const std::unique_ptr<Node>& child : root.children()) {
        if (child->name() == name) return child.get();
        if (Node* below = Named(*child, name)) return below;
    }
    return nullptr;
}

bool Within(const Node* node, const Node& ancestor) {
    for (; node != nullptr; node = node->parent()) {
        if (node == &ancestor) return true;
    }
    return false;
}

GameGUITable* WaitingTable(OnlineScreenWorld& world) {
    Node* table = world.world().askPanel().playersTable();
    return table != nullptr ? table->GetComponent<GameGUITable>() : nullptr;
}

GameGUITable* RowOf(OnlineScreenWorld& world, const std::string& id) {
    for (GameGUITable* row : world.world().gameList()->rows()) {
        if (row->netgameindex == id) return row;
    }
    return nullptr;
}

// The names the places of the table show.
std::multiset<std::string> PlaceNames(OnlineScreenWorld& world) {
    std::multiset<std::string> names;
    const int seats = static_cast<int>(world.core().gameState.players.playerslist.size());
    for (int seat = 0; seat < seats; ++seat) {
        if (PlayerGUI* place = world.world().table().places().GetPlayerGui(seat))
            names.insert(place->name.text);
    }
    return names;
}

bool ResultsShown(OnlineScreenWorld* world) {
    return world->world().table().menuScore().PanelResult.activeInHierarchy();
}

class OnlineScreensTest : public LiveScreenTest {
protected:
    void SetUp() override {
        LiveScreenTest::SetUp();
        if (HasFatalFailure()) return;
        painter_ = MakePainter(720, 1280);
        ASSERT_TRUE(painter_);
        ASSERT_TRUE(CardArt::DrawAll(*painter_));
        ASSERT_TRUE(ThemeArt::DrawAll(*painter_));
        for (const Person& person : kPeople)
            ASSERT_NE(server().NewAccount(person.email, person.name), nullptr) << person.email;
        for (std::size_t n = 0; n < kPeople.size(); ++n) {
            // The second world is the one drawn: its texts are measured by the painter.
            auto prepare = [this, n](GameWorldOptions& options) {
                if (n == 1) options.textMeasure = painter_.get();
            };
            owned_.push_back(NewScreenWorld(kPeople[n].name + " phone", n + 11, prepare));
            worlds_.push_back(owned_.back().get());
        }
    }

    // A touch on a control's centre, after checking that a person sees it there: it is shown and
    // nothing lies over it.
    static void Touch(OnlineScreenWorld& world, const Node& control) {
        ASSERT_TRUE(control.activeInHierarchy()) << PathOf(control) << " is not shown";
        const Rect bounds = control.WorldBounds();
        const Node* top =
            world.world().scene().HitTest({bounds.x + bounds.w / 2, bounds.y + bounds.h / 2});
        ASSERT_TRUE(Within(top, control))
            << PathOf(control) << " is covered by " << (top ? PathOf(*top) : "nothing");
        world.Click(control);
    }
    static void TypeInto(OnlineScreenWorld& world, TextInput& field, const std::string& text) {
        Touch(world, field);
        ASSERT_EQ(world.world().scene().Focused(), &field) << PathOf(field);
        world.world().scene().TypeText(text);
    }
    static void Choose(OnlineScreenWorld& world, DropDown& drop, int option) {
        Touch(world, drop);
        ASSERT_TRUE(drop.IsOpen()) << PathOf(drop);
        Button* row = drop.OptionButton(option);
        ASSERT_NE(row, nullptr) << "option " << option << " of " << drop.options().size();
        Touch(world, *row);
        EXPECT_FALSE(drop.IsOpen());
        EXPECT_EQ(drop.value(), option) << PathOf(drop);
    }
    bool Await(OnlineScreenWorld& world, const std::string& code) {
        return test::Run(worlds_, [&] { return world.Heard(code); });
    }

    // From the main menu to the online panel, signed in to the person's account.
    void SignIn(OnlineScreenWorld& world, const Person& person) {
        MenuOnline& online = *world.world().menuOnline();
        Touch(world, world.world().menu().mainMenu().ButNet());
        ASSERT_TRUE(online.PanelOnline().activeInHierarchy());
        ASSERT_TRUE(Await(world, "reg_0")) << "the guest sign-in: " << Joined(world.messages);
        Touch(world, online.panel().ButLogin());
        LoginPanel& login = online.loginPanel();
        ASSERT_TRUE(login.PanelLogin().activeInHierarchy());
        TypeInto(world, login.LoginInput(), person.email);
        TypeInto(world, login.PasswordInput(), kPassword);
        world.messages.clear();
        Touch(world, login.ButEnter());
        ASSERT_TRUE(Await(world, "reg_2")) << person.email << ": " << Joined(world.messages);
        EXPECT_FALSE(login.PanelLogin().activeInHierarchy());
        EXPECT_TRUE(online.panel().PanelLogout().activeInHierarchy());
        EXPECT_EQ(online.localPlayerGUI().nameplayer.text, person.name);
    }

    // The online panel's make-game button, the setup panel chosen by touches, the start.
    void MakeGame(OnlineScreenWorld& world, int seats) {
        MenuOnline& online = *world.world().menuOnline();
        MenuGameSettings& setup = world.world().menu().menuGameSettings();
        // Back from the setup panel leads back to the online panel, whose button opens it again.
        Touch(world, online.ButMakeGame());
        ASSERT_TRUE(setup.PanelStartSetting().activeInHierarchy());
        Touch(world, setup.ButBack());
        ASSERT_FALSE(setup.PanelStartSetting().activeInHierarchy());
        ASSERT_TRUE(online.PanelOnline().activeInHierarchy());
        Touch(world, online.ButMakeGame());
        ASSERT_TRUE(setup.PanelStartSetting().activeInHierarchy());
        Choose(world, setup.DropSelectPlayers(), seats - 2);
        // The shortest game a person can choose: to 11.
        Choose(world, setup.DropSelectRubber(), 0);
        EXPECT_EQ(setup.DropSelectRubber().label().text, "11");
        Touch(world, setup.ButStart());
        EXPECT_FALSE(setup.PanelStartSetting().activeInHierarchy());
        EXPECT_FALSE(online.ButMakeGame().activeInHierarchy());
        ASSERT_TRUE(world.world().askPanel().shown()) << "the waiting room";
        ASSERT_TRUE(test::Run(worlds_, [&] { return world.net().game_id() != "-1"; }))
            << Joined(world.messages);
    }

    // Each player's wins and losses by name, from the results of the world's game.
    static std::map<std::string, Data> Standings(OnlineScreenWorld& world) {
        std::map<std::string, Data> standings;
        for (const Player& player : world.core().gameState.players.playerslist) {
            Data& data = standings[player.dataplayer.playername];
            const ScoreResultat result = player.datagamescore.resultat;
            data.win += result == ScoreResultat::win ? 1 : 0;
            data.lose += result == ScoreResultat::lose ? 1 : 0;
        }
        return standings;
    }

    // The online board of the world's variant as the server sends it, by name; empty when no
    // answer came.
    std::map<std::string, Data> OnlineBoard(OnlineScreenWorld& world) {
        std::optional<BestPlayers> reply;
        bool answered = false;
        world.net().GetOnlineScore([&](std::optional<BestPlayers> best) {
            answered = true;
            reply = std::move(best);
        });
        std::map<std::string, Data> board;
        const bool came = test::Run(
            worlds_, [&] { return answered; }, 10);
        if (!came || !reply) return board;
        for (const Player& player : reply->players) {
            if (player.datatopscore.datalist.size() == 1)
                board[player.dataplayer.playername] = player.datatopscore.datalist[0];
        }
        return board;
    }

    // What every waiting room shows, for a failure's message.
    std::string Rooms() {
        std::string shown;
        for (OnlineScreenWorld* world : worlds_) {
            const GameGUITable* room = WaitingTable(*world);
            shown += "[" + (room != nullptr ? room->names() : "none") +
                     (world->world().askPanel().shown() ? "] " : " (hidden)] ");
        }
        return shown;
    }

    // Every world steps together; whoever's move is open makes it by touches. True once every
    // world shows the results; counts the moves that found no touch to make.
    bool PlayToResults(int& stuckMoves, double seconds) {
        // The server's stage waits pass at the worlds' pace: each step is a 30th of a second.
        auto follow = ServerClockFollowingWorlds();
        return test::Run(
            worlds_,
            [&] {
                follow(1.0f / 30);
                for (OnlineScreenWorld* world : worlds_) {
                    if (!world->driver().HumanTurnOpen()) continue;
                    if (world == worlds_[1] && !midDealDrawn_ && MidDeal(*world)) {
                        RunFor(worlds_, 0.5);  // the cards laid come to rest
                        Picture(*world, world->world().table().root(), "table");
                        midDealDrawn_ = true;
                    }
                    ++moves_[world];
                    if (!world->driver().PlayHumanMove()) ++stuckMoves;
                }
                return std::all_of(worlds_.begin(), worlds_.end(), ResultsShown);
            },
            seconds);
    }

    // A deal under way: cards on the table and the world's own move open.
    static bool MidDeal(OnlineScreenWorld& world) {
        const GameState& state = world.core().gameState;
        const std::vector<Cards>& lines = state.cardsonfield.fieldlist;
        return world.driver().HumanTurnOpen() &&
               std::any_of(lines.begin(), lines.end(),
                           [](const Cards& line) { return !line.cardslist.empty(); });
    }

    // The world's screen drawn now, saved, and the texts under `root` checked to fit.
    void Picture(OnlineScreenWorld& world, const Node& root, const std::string& screen) {
        world.world().scene().Draw(*painter_, Color{0.10f, 0.36f, 0.22f, 1});
        EXPECT_TRUE(
            painter_->SavePng((ArtefactFolder() / ("e2e-online-" + screen + ".png")).string()));
        ExpectTextsFit(*painter_, root, screen);
    }

    std::unique_ptr<SdlPainter> painter_;
    std::vector<std::unique_ptr<OnlineScreenWorld>> owned_;
    Worlds worlds_;
    bool midDealDrawn_ = false;
    // The moves each world made by touches.
    std::map<OnlineScreenWorld*, int> moves_;
};

TEST_F(OnlineScreensTest, ThreePeopleSignInMakeJoinAndPlayAGameToTheResultsByTouches) {
    OnlineScreenWorld& maker = *worlds_[0];
    for (std::size_t n = 0; n < worlds_.size(); ++n) {
        SignIn(*worlds_[n], kPeople[n]);
        ASSERT_FALSE(HasFatalFailure()) << kPeople[n].email;
    }
    MakeGame(maker, 3);
    ASSERT_FALSE(HasFatalFailure());
    const std::string id = maker.net().game_id();

    // The others find it in their lists and touch its row.
    ASSERT_TRUE(test::Run(worlds_, [&] {
        return RowOf(*worlds_[1], id) != nullptr && RowOf(*worlds_[2], id) != nullptr;
    })) << "the game is listed";
    EXPECT_EQ(RowOf(*worlds_[1], id)->nameplayers.text, kPeople[0].name);
    RunFor(worlds_, 0.5);  // the list's rows settle before they are drawn
    Picture(*worlds_[1], worlds_[1]->world().menuOnline()->PanelOnline(), "lobby");

    // The waiting rooms fill as people join; the last seat taken starts the game at once, so
    // the full room is never shown: the places at the table name all three.
    auto roomsName = [&](std::size_t upTo, const std::string& seated) {
        for (std::size_t k = 0; k <= upTo; ++k) {
            const GameGUITable* room = WaitingTable(*worlds_[k]);
            if (!worlds_[k]->world().askPanel().shown() || room == nullptr ||
                room->names() != seated)
                return false;
        }
        return true;
    };
    EXPECT_TRUE(test::Run(worlds_, [&] { return roomsName(0, kPeople[0].name); })) << Rooms();
    for (std::size_t n = 1; n < worlds_.size(); ++n) {
        OnlineScreenWorld& joiner = *worlds_[n];
        GameGUITable* row = RowOf(joiner, id);
        ASSERT_NE(row, nullptr);
        Touch(joiner, *row->node().Find("touch"));
        ASSERT_TRUE(joiner.world().askPanel().shown()) << "the waiting room of " << kPeople[n].name;
        if (n + 1 == worlds_.size()) break;
        const std::string seated = kPeople[0].name + ", " + kPeople[1].name;
        ASSERT_TRUE(test::Run(worlds_, [&] { return roomsName(n, seated); }))
            << "the waiting rooms name " << seated << "; they show: " << Rooms();
        EXPECT_EQ(WaitingTable(joiner)->iconTypeGameController.playercount.text, "2/3");
        RunFor(worlds_, 0.5);  // the pictures of the seated fade in
        Picture(joiner, joiner.world().askPanel().root(), "waiting-room");
    }

    // The game starts once its seats are taken: every world sets up its table, nothing over it.
    ASSERT_TRUE(test::Run(worlds_, [&] {
        return std::all_of(worlds_.begin(), worlds_.end(), [](OnlineScreenWorld* world) {
            return world->core().flagslocal.guiready &&
                   world->core().gameState.gameTurn.gameturnindex >= 1;
        });
    })) << "every table is set up";
    RunFor(worlds_, 1.5);  // the places fade in
    const std::multiset<std::string> names = {kPeople[0].name, kPeople[1].name, kPeople[2].name};
    for (std::size_t n = 0; n < worlds_.size(); ++n) {
        SCOPED_TRACE(kPeople[n].name);
        GameWorld& game = worlds_[n]->world();
        EXPECT_TRUE(game.table().root().activeInHierarchy());
        EXPECT_FALSE(game.askPanel().shown()) << "the waiting room closes for the table";
        EXPECT_FALSE(game.menuOnline()->PanelOnline().activeInHierarchy());
        EXPECT_FALSE(game.menu().menuGameSettings().PanelStartSetting().activeInHierarchy());
        EXPECT_FALSE(game.menu().PanelGUIMenu().activeInHierarchy());
        EXPECT_EQ(PlaceNames(*worlds_[n]), names);
    }

    int stuckMoves = 0;
    ASSERT_TRUE(PlayToResults(stuckMoves, 240)) << "every world shows the results";
    EXPECT_EQ(stuckMoves, 0) << "every open move was made by touches";
    EXPECT_TRUE(midDealDrawn_);
    std::vector<std::vector<std::string>> orders;
    for (std::size_t n = 0; n < worlds_.size(); ++n) {
        SCOPED_TRACE(kPeople[n].name);
        OnlineScreenWorld& world = *worlds_[n];
        EXPECT_TRUE(world.driver().GameOver());
        EXPECT_GT(moves_[&world], 0) << "each plays its own moves";
        std::vector<std::string> order;
        for (PlayerGUI* card : world.world().table().menuScore().resultGame.playersguilist())
            order.push_back(card->name.text);
        EXPECT_EQ(std::multiset<std::string>(order.begin(), order.end()), names)
            << "the results name all three";
        orders.push_back(order);
    }
    EXPECT_EQ(orders[1], orders[0]) << "the same results on every table";
    EXPECT_EQ(orders[2], orders[0]);

    // What the online best-players board shows: every player's game counted on the server.
    const std::map<std::string, Data> expected = Standings(maker);
    ASSERT_EQ(expected.size(), kPeople.size());
    std::map<std::string, Data> board;
    EXPECT_TRUE(test::Run(worlds_, [&] {
        board = OnlineBoard(maker);
        return std::all_of(expected.begin(), expected.end(), [&](const auto& entry) {
            const auto listed = board.find(entry.first);
            return listed != board.end() && listed->second.win == entry.second.win &&
                   listed->second.lose == entry.second.lose;
        });
    })) << "the board counts the game of each";

    // Each closes the results and leaves the table for the online panel, signed in to the
    // account again, with the lobby polled.
    for (std::size_t n = 0; n < worlds_.size(); ++n) {
        SCOPED_TRACE(kPeople[n].name);
        OnlineScreenWorld& world = *worlds_[n];
        GameWorld& game = world.world();
        Touch(world, game.table().menuScore().close);
        EXPECT_FALSE(ResultsShown(&world));
        SubmenuPanel& end = game.config().submenu();
        world.messages.clear();
        Touch(world, end.ButExitToMenu());
        EXPECT_TRUE(game.menuOnline()->PanelOnline().activeInHierarchy());
        // Over the table, which stays drawn under the menus.
        const Rect panel = game.menuOnline()->PanelOnline().WorldBounds();
        const Node* top = game.scene().HitTest({panel.x + panel.w / 2, panel.y + panel.h / 2});
        EXPECT_TRUE(Within(top, game.menuOnline()->PanelOnline()))
            << "covered by " << (top != nullptr ? PathOf(*top) : "nothing");
        ASSERT_TRUE(Await(world, "reg_2")) << Joined(world.messages);
        EXPECT_EQ(game.menuOnline()->localPlayerGUI().nameplayer.text, kPeople[n].name);
        EXPECT_TRUE(game.menuOnline()->ButMakeGame().activeInHierarchy());
        EXPECT_TRUE(test::Run(worlds_, [&] { return world.net().repeatTikList(); }));
    }

    // The maker leaves for the main menu and opens the online board there by touches: her own
    // row first, then every player of the game with the wins the server counted.
    GameWorld& game = maker.world();
    Touch(maker, game.menuOnline()->panel().ButExit());
    Node* best = Named(game.menu().mainMenu().root(), "ButBest");
    ASSERT_NE(best, nullptr);
    Touch(maker, *best);
    MenuScore& scores = game.table().menuScore();
    Touch(maker, scores.tabOnline);
    ASSERT_TRUE(test::Run(worlds_, [&] {
        return !scores.blockcontentresscore.activeInHierarchy();
    })) << "the server's table arrives";
    const std::vector<PlayerGUITable*> rows = scores.plscorelist();
    ASSERT_GT(rows.size(), kPeople.size());
    EXPECT_EQ(rows.front()->nameplayer.text, kPeople[0].name) << "the first row is her own";
    for (const auto& [name, data] : expected) {
        const auto row = std::find_if(rows.begin() + 1, rows.end(), [&](PlayerGUITable* shown) {
            return shown->nameplayer.text == name;
        });
        ASSERT_NE(row, rows.end()) << name << " is on the board";
        EXPECT_EQ((*row)->bestword.text, std::to_string(data.win)) << name << "'s wins";
    }
    Touch(maker, scores.closeScore);
    EXPECT_FALSE(scores.PanelResultScore.activeInHierarchy());
}

}  // namespace
}  // namespace torva::test
