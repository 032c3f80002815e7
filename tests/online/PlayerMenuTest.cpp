// The player menu on whole headless worlds playing one online game through the real server over
// TLS: when a touch on a picture opens the menu and when the statistics card, which buttons a
// guest and an account get, one like per game, a quick message chosen by touch reaching the other
// table as a bubble, a friend request and a complaint reaching the server, hostile names and chat
// lines shown clean, and the menu and the quick messages drawn in both languages.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/GameScreen.h"
#include "core/CoreController.h"
#include "engine/Button.h"
#include "engine/Label.h"
#include "engine/ScrollList.h"
#include "menus/MenuConfigSystem.h"
#include "menus/MenuController.h"
#include "menus/MenuStatistics.h"
#include "online/NetController.h"
#include "online/PlayerMenu.h"
#include "server/storage/Database.h"
#include "table/GUIPlacePlayers.h"
#include "table/PlayerGUI.h"
#include "table/PlayerIconGUI.h"
#include "table/art/CardArt.h"
#include "tests/menus/ScreenChecks.h"
#include "tests/online/support/OnlineScreenWorld.h"
#include "tests/support/DrawSupport.h"
#include "ui/AskPanel.h"
#include "ui/Language.h"
#include "ui/LocalizationText.h"
#include "ui/LongName.h"
#include "ui/PopupMessage.h"
#include "ui/art/ThemeArt.h"

namespace torva::test {
namespace {

using Worlds = std::vector<OnlineScreenWorld*>;

class PlayerMenuTest : public LiveScreenTest {
protected:
    // A world signed in as a guest, or as a new activated account when `email` is given.
    std::unique_ptr<OnlineScreenWorld> SignedIn(
        const std::string& model, const std::string& email = "",
        const std::function<void(GameWorldOptions&)>& prepare = {}) {
        if (!email.empty()) {
            EXPECT_NE(server().NewAccount(email, model), nullptr) << email;
        }
        auto world = NewScreenWorld(model, ++seeds_, prepare);
        if (!email.empty()) {
            world->core().configSystem.login = email;
            world->core().configSystem.password = "secret-password";
        }
        world->net().ActionTryEnter();
        const std::string standing = email.empty() ? "reg_0" : "reg_2";
        EXPECT_TRUE(test::Run({world.get()}, [&] { return world->Heard(standing); })) << model;
        return world;
    }

    // The first world makes a Torva game for all of them and the others join it; true once every
    // table is set up for its first step.
    static bool PlayTogether(const Worlds& worlds) {
        OnlineScreenWorld& maker = *worlds[0];
        CoreController& core = maker.core();
        const int seats = static_cast<int>(worlds.size());
        core.configSystem.indexgamename = GameName::Torva;
        // The setup offers as many seats as there are players' names.
        while (static_cast<int>(core.configSystem.playernames.size()) < seats)
            core.configSystem.playernames.push_back("Seat");
        MenuController& menu = maker.world().menu();
        menu.ActionPreparePanelStartSetting(GameType::Net);
        core.gameState.gameSettings.indexmaxplayers = seats - 2;
        menu.ActionStartSettingGame();
        if (!test::Run(worlds, [&] { return maker.net().repeatTikOntable(); })) return false;
        const std::string id = maker.net().game_id();
        for (std::size_t i = 1; i < worlds.size(); ++i) worlds[i]->net().ButtonGameJoin(id);
        const bool atTable = test::Run(worlds, [&] {
            return std::all_of(worlds.begin(), worlds.end(), [&id](OnlineScreenWorld* world) {
                const GameState& state = world->core().gameState;
                return state.gameTurn.netindex == id && state.gameTurn.gameturnindex >= 1 &&
                       world->core().flagslocal.guiready;
            });
        });
        // The places fade in one after another; a picture takes touches once it shows.
        RunFor(worlds, 1.5);
        return atTable;
    }

    // Every world leaves its game and signs in again.
    static void LeaveAll(const Worlds& worlds) {
        for (OnlineScreenWorld* world : worlds) {
            world->messages.clear();
            world->net().ButtonCloseGame();
        }
        EXPECT_TRUE(test::Run(worlds, [&] {
            return std::all_of(worlds.begin(), worlds.end(), [](OnlineScreenWorld* world) {
                return world->Heard("reg_0") || world->Heard("reg_2");
            });
        }));
    }

    static const std::string& NetIndex(OnlineScreenWorld& world) {
        return world.core().localplayer.netdatalogin.netindex;
    }
    // The seat of `other`'s player in `world`'s game; -1 when it has none.
    static int SeatOf(OnlineScreenWorld& world, OnlineScreenWorld& other) {
        const auto& seats = world.core().gameState.players.playerslist;
        for (std::size_t seat = 0; seat < seats.size(); ++seat) {
            if (seats[seat].netdatalogin.netindex == NetIndex(other)) return static_cast<int>(seat);
        }
        return -1;
    }
    static Player& RecordOf(OnlineScreenWorld& world, OnlineScreenWorld& other) {
        return *world.core().gameState.players.At(SeatOf(world, other));
    }
    // A touch on the picture of `other`'s place at `world`'s table.
    static void TouchPicture(OnlineScreenWorld& world, OnlineScreenWorld& other) {
        PlayerGUI* place = world.world().table().places().GetPlayerGui(SeatOf(world, other));
        ASSERT_NE(place, nullptr);
        world.Click(place->playerIconGUI.node());
    }
    static std::vector<std::string> Captions(OnlineScreenWorld& world) {
        std::vector<std::string> captions;
        for (Button* button : world.world().askPanel().buttons())
            captions.push_back(button->label().text);
        return captions;
    }
    static bool CardShown(OnlineScreenWorld& world) {
        return world.world().statistics().PanelNetScore.activeSelf();
    }
    static void Close(OnlineScreenWorld& world) {
        world.world().askPanel().Hide();
        world.world().statistics().Hide();
    }
    // Presses the button of the question shown whose caption is `caption`.
    static void Press(OnlineScreenWorld& world, const std::string& caption) {
        for (Button* button : world.world().askPanel().buttons()) {
            if (button->label().text == caption) {
                world.Click(*button);
                return;
            }
        }
        ADD_FAILURE() << "no button " << caption;
    }
    // The chat bubble at `world`'s table, "" when none.
    static std::string Bubble(OnlineScreenWorld& world) {
        Node* bubble = world.world().popup().OnceMessage();
        auto* plate = bubble != nullptr ? bubble->GetComponent<PopupBubble>() : nullptr;
        return plate != nullptr ? plate->text.text : "";
    }
    // The newest queued notice, "" when none.
    static std::string Notice(OnlineScreenWorld& world) {
        const std::vector<Node*> notices = world.world().popup().messagelist();
        auto* notice = notices.empty() ? nullptr : notices.back()->GetComponent<PopupNotice>();
        return notice != nullptr ? notice->text.text : "";
    }
    long long Rows(const std::string& table, OnlineScreenWorld& from, OnlineScreenWorld& to) {
        return server()
            .app()
            .db()
            .Exec(
                "SELECT COUNT(*) FROM " + table + " WHERE from_netindex = $1 AND to_netindex = $2",
                {std::stoll(NetIndex(from)), std::stoll(NetIndex(to))})
            .Int(0, 0)
            .value_or(-1);
    }

    int seeds_ = 0;
};

TEST_F(PlayerMenuTest, OnlyAnotherPersonInARunningGameOpensTheMenu) {
    auto anna = SignedIn("Anna");
    auto boris = SignedIn("Boris");
    ASSERT_TRUE(PlayTogether({anna.get(), boris.get()}));

    // By touch: another's picture opens the menu titled with the name, one's own the card.
    TouchPicture(*anna, *boris);
    AskPanel& ask = anna->world().askPanel();
    EXPECT_TRUE(ask.shown());
    EXPECT_EQ(ask.title().text, RecordOf(*anna, *boris).dataplayer.playername);
    EXPECT_FALSE(CardShown(*anna));
    EXPECT_TRUE(std::none_of(ask.buttons().begin(), ask.buttons().end(), [](Button* button) {
        return button->label().bold;
    })) << "the menu has no cancel button";
    anna->driver().Tap({40, 300});  // the backdrop closes it, and nothing else happens
    EXPECT_FALSE(ask.shown());
    EXPECT_FALSE(CardShown(*anna));
    TouchPicture(*anna, *anna);
    EXPECT_TRUE(CardShown(*anna));
    EXPECT_FALSE(ask.shown());
    Close(*anna);

    struct Case {
        const char* what;
        std::function<void(GameState&, Player&)> change;
        bool menu;
    };
    const std::vector<Case> cases = {
        {"another person in a running game", [](GameState&, Player&) {}, true},
        {"a robot", [](GameState&, Player& p) { p.dataplayer.playertype = PlayerType::CPU; },
         false},
        {"a player who left",
         [](GameState&, Player& p) { p.datagamescore.resultat = ScoreResultat::outgame; }, false},
        {"oneself", [&](GameState&, Player& p) { p.netdatalogin.netindex = NetIndex(*anna); },
         false},
        {"before the first step", [](GameState& s, Player&) { s.gameTurn.gameturnindex = 0; },
         false},
        {"after the end", [](GameState& s, Player&) { s.gameTurn.gameFinishStatus.finishgame = 1; },
         false},
        {"a game that is not online",
         [](GameState& s, Player&) { s.gameSettings.indexgametype = GameType::Friend; }, false},
    };
    PlayerMenu* menu = anna->world().playerMenu();
    ASSERT_NE(menu, nullptr);
    for (const Case& c : cases) {
        GameState& state = anna->core().gameState;
        const GameState kept = state;
        Player& touched = RecordOf(*anna, *boris);
        c.change(state, touched);
        menu->ActionSendMessage(&touched);
        EXPECT_EQ(ask.shown(), c.menu) << c.what;
        EXPECT_EQ(CardShown(*anna), !c.menu) << c.what;
        state = kept;
        Close(*anna);
    }
    menu->ActionSendMessage(nullptr);  // nothing to touch: nothing opens
    EXPECT_FALSE(ask.shown() || CardShown(*anna));

    // A guest: only the statistics and the quick messages; the card opens from the menu too.
    TouchPicture(*anna, *boris);
    LocalizationText& texts = anna->world().texts();
    EXPECT_EQ(Captions(*anna), (std::vector<std::string>{texts.index57(), texts.index54()}));
    auto* column = dynamic_cast<ScrollList*>(ask.content().parent());
    ASSERT_TRUE(column != nullptr && column->bar() != nullptr);
    EXPECT_FALSE(column->bar()->activeInHierarchy());  // nothing more to scroll to
    Press(*anna, texts.index57());
    EXPECT_TRUE(CardShown(*anna));
    EXPECT_FALSE(ask.shown());
}

TEST_F(PlayerMenuTest, AccountsLikeOncePerGameBefriendAndComplainThroughTheServer) {
    auto anna = SignedIn("Anna", "anna@example.org");
    auto boris = SignedIn("Boris", "boris@example.org");
    auto clara = SignedIn("Clara", "clara@example.org");
    ASSERT_TRUE(PlayTogether({anna.get(), boris.get(), clara.get()}));
    LocalizationText& texts = anna->world().texts();
    const std::vector<std::string> all = {texts.index57(), texts.index54(), texts.index56(),
                                          texts.index76(), texts.index55()};
    TouchPicture(*anna, *boris);
    EXPECT_EQ(Captions(*anna), all);

    // A like: the server has it, Anna reads it as a notice, Boris as Anna's chat line.
    Press(*anna, texts.index76());
    EXPECT_EQ(Notice(*anna), texts.index76());
    ASSERT_TRUE(test::Run({anna.get(), boris.get(), clara.get()},
                          [&] { return Bubble(*boris) == texts.index76(); }));
    EXPECT_EQ(Rows("likes", *anna, *boris), 1);
    // One like per game: offered for nobody now.
    for (OnlineScreenWorld* other : {boris.get(), clara.get()}) {
        TouchPicture(*anna, *other);
        EXPECT_EQ(Captions(*anna), (std::vector<std::string>{texts.index57(), texts.index54(),
                                                             texts.index56(), texts.index55()}))
            << other->core().localplayer.dataplayer.playername;
        Close(*anna);
    }

    // A friend request, then a complaint confirmed: both reach the server, once.
    TouchPicture(*anna, *boris);
    Press(*anna, texts.index56());
    EXPECT_EQ(Notice(*anna), texts.index58());
    TouchPicture(*anna, *boris);
    Press(*anna, texts.index55());
    AskPanel& ask = anna->world().askPanel();
    EXPECT_EQ(ask.title().text, texts.index68());
    EXPECT_EQ(Captions(*anna), (std::vector<std::string>{texts.index2(), texts.index1()}));
    Press(*anna, texts.index1());  // cancelled: nothing is sent
    TouchPicture(*anna, *boris);
    Press(*anna, texts.index55());
    Press(*anna, texts.index2());
    EXPECT_EQ(Notice(*anna), texts.index55());
    ASSERT_TRUE(test::Run({anna.get(), boris.get(), clara.get()}, [&] {
        return Rows("complaints", *anna, *boris) == 1 &&
               Rows("friend_requests", *anna, *boris) == 1;
    }));
    TouchPicture(*anna, *clara);
    EXPECT_EQ(Captions(*anna), (std::vector<std::string>{texts.index57(), texts.index54()}));
    Close(*anna);

    // The next game sets the table up afresh: Clara, not yet liked, can be liked again.
    LeaveAll({anna.get(), boris.get(), clara.get()});
    ASSERT_TRUE(PlayTogether({anna.get(), clara.get()}));
    TouchPicture(*anna, *clara);
    EXPECT_EQ(Captions(*anna), all);
    Press(*anna, texts.index76());
    ASSERT_TRUE(
        test::Run({anna.get(), clara.get()}, [&] { return Rows("likes", *anna, *clara) == 1; }));
    EXPECT_EQ(Rows("complaints", *anna, *boris), 1);
}

// Drags the list up by `distance` canvas units in strokes a finger makes.
void Scroll(OnlineScreenWorld& world, ScrollList& list, float distance) {
    const Rect view = list.WorldBounds();
    const Vec2 from{view.x + view.w / 2, view.y + view.h / 4};
    for (float left = distance; left > 0; left -= view.h / 2) {
        const float stroke = std::min(left, view.h / 2);
        world.driver().Press(from);
        for (int step = 1; step <= 4; ++step)
            world.driver().Drag({from.x, from.y + stroke * static_cast<float>(step) / 4});
        world.driver().Release({from.x, from.y + stroke});
        world.Step();
    }
}

bool InView(const Node& node, const ScrollList& list) {
    const Rect item = node.WorldBounds();
    const Rect view = list.WorldBounds();
    return item.y >= view.y - 0.5f && item.y + item.h <= view.y + view.h + 0.5f;
}

TEST_F(PlayerMenuTest, APhraseChosenByTouchIsABubbleAtTheSendersPlaceOnTheOtherTable) {
    auto anna = SignedIn("Anna");
    auto boris = SignedIn("Boris");
    ASSERT_TRUE(PlayTogether({anna.get(), boris.get()}));
    LocalizationText& texts = anna->world().texts();
    TouchPicture(*anna, *boris);
    Press(*anna, texts.index54());
    AskPanel& ask = anna->world().askPanel();
    EXPECT_EQ(ask.title().text, texts.index54());
    ASSERT_EQ(Captions(*anna), texts.index100());
    ASSERT_EQ(ask.buttons().size(), 20u);

    // Four show at a time; the 14th is reached by dragging the phrases up, then tapped.
    auto* list = dynamic_cast<ScrollList*>(ask.content().parent());
    ASSERT_NE(list, nullptr);
    const Button& wanted = *ask.buttons()[13];
    EXPECT_FALSE(InView(wanted, *list));
    Scroll(*anna, *list, 11 * ask.butobj().Size().y);
    ASSERT_TRUE(InView(wanted, *list));
    EXPECT_TRUE(ask.shown());  // the drags chose nothing
    anna->Click(wanted);
    EXPECT_FALSE(ask.shown());

    const std::string phrase = texts.index100()[13];
    ASSERT_TRUE(test::Run({anna.get(), boris.get()}, [&] { return Bubble(*boris) == phrase; }));
    const auto place = boris->world().table().PlaceOnCanvas(SeatOf(*boris, *anna));
    ASSERT_TRUE(place.has_value());
    const Vec3 at = boris->world().popup().OnceMessage()->WorldPosition();
    EXPECT_NEAR(at.x, place->x, 0.5f);
    EXPECT_NEAR(at.y, place->y, 0.5f);
}

TEST_F(PlayerMenuTest, HostileNamesAndChatLinesAreShownClean) {
    auto anna = SignedIn("Anna", "anna@example.org");
    auto boris = SignedIn("Boris", "boris@example.org");
    // A server of other hands may hold any name: newlines, escapes, an override, a book.
    const std::string hostile = "Bo\u202Eris\n\x1b[1m" + std::string(10000, 'x');
    server().app().db().Exec("UPDATE players SET name = $1 WHERE netindex = $2",
                             {hostile, std::stoll(NetIndex(*boris))});
    ASSERT_TRUE(PlayTogether({anna.get(), boris.get()}));

    const std::string shown = "Boris [1m" + std::string(30, 'x') + "\u2026";
    EXPECT_EQ(RecordOf(*anna, *boris).dataplayer.playername, shown);
    PlayerGUI* place = anna->world().table().places().GetPlayerGui(SeatOf(*anna, *boris));
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(place->longName.name(), shown);
    TouchPicture(*anna, *boris);
    EXPECT_EQ(anna->world().askPanel().title().text, shown);

    // The server takes no control characters in a chat line, but the overrides pass it.
    boris->net().ActionSendChat("ok\u202Eko\u2066!", NetIndex(*anna));
    ASSERT_TRUE(test::Run({anna.get(), boris.get()}, [&] { return !Bubble(*anna).empty(); }));
    EXPECT_EQ(Bubble(*anna), "okko!");
}

// --- pictures
// -------------------------------------------------------------------------------------

class PlayerMenuPictureTest : public PlayerMenuTest {
protected:
    void SetUp() override {
        PlayerMenuTest::SetUp();
        painter = MakePainter(720, 1280);
        ASSERT_TRUE(painter);
        ASSERT_TRUE(CardArt::DrawAll(*painter) && ThemeArt::DrawAll(*painter));
    }
    void TearDown() override {
        anna.reset();
        painter.reset();
    }
    void Shoot(const Node& root, const std::string& file) {
        for (int frame = 0; frame < 30; ++frame) anna->Step();
        anna->world().scene().Draw(*painter, Color{0.10f, 0.36f, 0.22f, 1});
        EXPECT_TRUE(painter->SavePng((ArtefactFolder() / file).string()));
        ExpectTextsFit(*painter, root, file);
    }
    void Resize(int width, int height) {
        painter->Resize(width, height);
        anna->world().scene().SetScreenSize(
            {static_cast<float>(width), static_cast<float>(height)});
    }

    std::unique_ptr<SdlPainter> painter;
    std::unique_ptr<OnlineScreenWorld> anna;
};

TEST_F(PlayerMenuPictureTest, TheMenuAndTheQuickMessagesInBothLanguages) {
    anna = SignedIn("Anna", "anna@example.org", [this](GameWorldOptions& options) {
        options.textMeasure = painter.get();
        options.screenPixels = {720, 1280};
    });
    auto boris = SignedIn("Boris", "boris@example.org");
    ASSERT_TRUE(PlayTogether({anna.get(), boris.get()}));
    AskPanel& ask = anna->world().askPanel();
    for (const auto& [language, tag] :
         {std::pair{Language::kRussian, "ru"}, std::pair{Language::kEnglish, "en"}}) {
        anna->world().config().AskSelectLang(language);
        Resize(720, 1280);
        Close(*anna);
        TouchPicture(*anna, *boris);
        ASSERT_EQ(ask.buttons().size(), 5u) << tag;
        // Four show: the bar tells there is a fifth.
        auto* column = dynamic_cast<ScrollList*>(ask.content().parent());
        ASSERT_TRUE(column != nullptr && column->bar() != nullptr);
        EXPECT_TRUE(column->bar()->activeInHierarchy()) << tag;
        Shoot(ask.root(), std::string("player-menu-") + tag + ".png");
        Press(*anna, anna->world().texts().index54());
        ASSERT_EQ(ask.buttons().size(), 20u) << tag;
        Shoot(ask.root(), std::string("quick-messages-") + tag + ".png");
        // A narrow window, scrolled to the last phrase: it shows whole.
        Resize(420, 1000);
        auto* list = dynamic_cast<ScrollList*>(ask.content().parent());
        ASSERT_NE(list, nullptr);
        Scroll(*anna, *list, list->MaxOffset() + 100);
        EXPECT_TRUE(InView(*ask.buttons().back(), *list)) << tag;
        Shoot(ask.root(), std::string("quick-messages-narrow-") + tag + ".png");
    }
}

}  // namespace
}  // namespace torva::test
