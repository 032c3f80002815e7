// The online panel and the login panel in whole headless worlds on the live server over TLS,
// driven by touches and typing: the guest sign-in from the main menu's online button, an account
// logging in and out, the login panel's checks and the server's answers, every code of the codes
// table with the panel shown and hidden, and the server going away while the panel waits.
#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/GameScreen.h"
#include "core/CoreController.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/PreferenceStore.h"
#include "engine/Scene.h"
#include "engine/TextInput.h"
#include "menus/MainMenuPanel.h"
#include "menus/MenuController.h"
#include "menus/MenuGameSettings.h"
#include "menus/MenuShop.h"
#include "menus/MenuStatistics.h"
#include "menus/PlayerGUITable.h"
#include "online/LoginPanel.h"
#include "online/MenuOnline.h"
#include "online/NetController.h"
#include "online/NetTransport.h"
#include "online/OnlinePanel.h"
#include "server/services/ServerConfig.h"
#include "table/GuiController.h"
#include "table/PlayerIconGUI.h"
#include "tests/online/support/OnlineScreenWorld.h"
#include "tests/support/LoopbackProxy.h"
#include "ui/AskPanel.h"
#include "ui/LocalizationText.h"
#include "ui/PopupMessage.h"
#include "ui/ScreenTexts.h"

namespace torva::test {
namespace {

// The address and name go to NewAccount and the password is typed into the login panel, so a login
// succeeds only while this password equals the one the live server's test accounts are created
// with.
constexpr const char* kAccount = "anna@example.com";
constexpr const char* kAccountName = "Anna";
constexpr const char* kPassword = "secret-password";  // the live server's accounts'

// The first text drawn under `node`.
std::string TextUnder(const Node* node) {
    // A null node gives an empty string, so callers can pass on whatever the popup returns without
    // checking it first.
    if (node == nullptr) return {};
    // A label with empty text does not end the search; its children are still looked at.
    if (const auto* label = dynamic_cast<const Label*>(node); label && !label->text.empty())
        return label->text;
    // The walk is depth first in child order: a node's own text wins over its descendants', and an
    // earlier child's whole subtree over a later child. For a panel whose first child holds only
    // an empty label and whose second holds "Wait", the result is "Wait".
    for (const auto& child : node->children()) {
        std::string text = TextUnder(child.get());
        if (!text.empty()) return text;
    }
    return {};
}

// The helpers take the world as an argument instead of keeping it, so a derived fixture can use
// them on a world connected to a server of its own.
class MenuOnlineTest : public LiveScreenTest {
protected:
    static MenuOnline& Online(OnlineScreenWorld& world) { return *world.world().menuOnline(); }
    static LoginPanel& Login(OnlineScreenWorld& world) { return Online(world).loginPanel(); }
    // Runs the world until the code has been heard and returns false if it does not come. Codes
    // heard earlier count too, so a test clears `messages` before an action whose answer may
    // already be in the list, such as a second "reg_0".
    static bool Await(OnlineScreenWorld& world, const std::string& code) {
        return test::Run({&world}, [&] { return world.Heard(code); });
    }
    // The world signed in as a guest from the main menu's online button.
    std::unique_ptr<OnlineScreenWorld> GuestAtPanel(
        const std::function<void(GameWorldOptions&)>& prepare = {}) {
        // `prepare` can change the world's options before the world exists, which is the moment to
        // point it at another host.
        auto world = NewScreenWorld("QA-phone 7", 1, prepare);
        world->Click(world->world().menu().mainMenu().ButNet());
        // This is an EXPECT because a fatal assertion cannot be used in a function that returns a
        // value. After a failed sign-in the caller still gets the world and goes on, unless it
        // checks for failures itself.
        EXPECT_TRUE(Await(*world, "reg_0")) << Joined(world->messages);
        return world;
    }
    // Types into a field as a person does: a touch on it, then the keys.
    static void TypeInto(OnlineScreenWorld& world, TextInput& field, const std::string& text) {
        world.Click(field);
        // The keys go to the scene, not to a given field, so without the focus the text would not
        // reach this one. A failed ASSERT leaves only this helper; the calling test continues.
        ASSERT_EQ(world.world().scene().Focused(), &field);
        world.world().scene().TypeText(text);
    }
    static std::string Once(OnlineScreenWorld& world) {
        return TextUnder(world.world().popup().Once());
    }
    // Reads the last notice in the queue, where Once() asks the popup for a single one. An empty
    // queue gives an empty string, which the codes table uses as "no notice".
    static std::string NewestNotice(OnlineScreenWorld& world) {
        const std::vector<Node*> queue = world.world().popup().messagelist();
        return queue.empty() ? std::string() : TextUnder(queue.back());
    }
};

TEST_F(MenuOnlineTest, TheOnlineButtonOpensThePanelAndSignsAGuestIn) {
    auto world = NewScreenWorld("QA-phone 7");
    MenuOnline& online = Online(*world);
    MainMenuPanel& main = world->world().menu().mainMenu();
    ASSERT_TRUE(main.ButNet().interactable);
    EXPECT_FALSE(main.netNote().activeInHierarchy());

    world->Click(main.ButNet());
    EXPECT_EQ(world->core().gameState.gameSettings.indexgametype, GameType::Net);
    EXPECT_TRUE(online.PanelOnline().activeInHierarchy());
    // Covered, with nothing of an account offered, until the sign-in answers.
    EXPECT_TRUE(online.blockcontent().activeInHierarchy());
    EXPECT_FALSE(online.ButMakeGame().activeInHierarchy());
    EXPECT_FALSE(online.panel().AccountPanel().activeInHierarchy());
    ASSERT_TRUE(Await(*world, "reg_0")) << Joined(world->messages);
    EXPECT_FALSE(online.blockcontent().activeInHierarchy());
    EXPECT_TRUE(online.ButMakeGame().activeInHierarchy());
    EXPECT_TRUE(online.panel().ButLogin().activeInHierarchy());
    EXPECT_FALSE(online.panel().PanelLogout().activeInHierarchy());
    // The guest's name comes from the device name with the hyphen and the space gone: "QA-phone 7"
    // becomes "QAphone7".
    EXPECT_EQ(online.localPlayerGUI().nameplayer.text, "QAphone7");
    EXPECT_EQ(online.GetLocalPlayerLogo(), PlayerIconGUI::kDefaultPicture);
    // The list polling need not be on at the moment "reg_0" is heard, so the world runs until the
    // flag turns true. The last line of the test checks that leaving the panel turns it off again.
    EXPECT_TRUE(test::Run({world.get()}, [&] { return world->net().repeatTikList(); }));

    // The row's picture opens the local player's statistics card over the panel.
    world->Click(online.localPlayerGUI().playerIconGUI.node());
    MenuStatistics& statistics = world->world().statistics();
    ASSERT_TRUE(statistics.PanelNetScore.activeInHierarchy());
    ASSERT_TRUE(statistics.player.has_value());
    EXPECT_EQ(statistics.player->netdatalogin.netindex,
              world->core().localplayer.netdatalogin.netindex);
    // The card lies over the panel and has to go before the next touch, which is meant for the
    // make button beneath it.
    world->Click(statistics.close);

    // Making a game opens the setup panel over the panel; its back button (where the panel's way
    // back lies) leads back to the panel.
    MenuGameSettings& setup = world->world().menu().menuGameSettings();
    world->Click(online.ButMakeGame());
    ASSERT_TRUE(setup.PanelStartSetting().activeInHierarchy());
    world->Click(setup.ButBack());
    EXPECT_FALSE(setup.PanelStartSetting().activeInHierarchy());
    EXPECT_TRUE(online.PanelOnline().activeInHierarchy());

    // The help topics of online play follow the open button.
    EXPECT_TRUE(world->world().shop().helpButtons()[0]->activeSelf());

    // The way back: the main menu, the polls stopped.
    world->Click(online.panel().ButExit());
    EXPECT_FALSE(online.PanelOnline().activeInHierarchy());
    EXPECT_TRUE(world->world().menu().PanelGUIMenu().activeInHierarchy());
    EXPECT_FALSE(world->net().repeatTikList());
}

TEST_F(MenuOnlineTest, MakingAGameEmptiesTheListHidesTheMakeButtonAndAsksToWait) {
    auto world = GuestAtPanel();
    MenuOnline& online = Online(*world);
    int cleared = 0;
    // The hook stands in for the game list and only counts how often it is told to empty itself.
    // The check below asks for at least one call, since the number of calls is not the point.
    online.SetListHooks([&cleared] { ++cleared; });
    world->Click(online.ButMakeGame());
    world->Click(world->world().menu().menuGameSettings().ButStart());
    // activeSelf reads the button's own switch, so this fails if the button merely vanished
    // because something above it was hidden.
    EXPECT_FALSE(online.ButMakeGame().activeSelf());
    EXPECT_GE(cleared, 1);
    AskPanel& ask = world->world().askPanel();
    ASSERT_TRUE(ask.shown());
    EXPECT_EQ(ask.title().text, world->world().texts().index21());
    // The game id stays "-1" until the server has answered the request, so the world has to run
    // before a game exists.
    EXPECT_TRUE(test::Run({world.get()}, [&] { return world->net().game_id() != "-1"; }))
        << Joined(world->messages);
    // The table's set-up hides the main menu, and the online panel with it; the game goes on.
    world->world().menu().SetActiveMainMenuPanel(false);
    EXPECT_FALSE(online.PanelOnline().activeSelf());
    // Hiding the panel must not end the network session: the polling for the table is still on
    // although the panel is not shown.
    EXPECT_TRUE(world->net().repeatTikOntable());
}

TEST_F(MenuOnlineTest, AnActivatedAccountLogsInByTouchesAndLogsOut) {
    ASSERT_NE(server().NewAccount(kAccount, kAccountName), nullptr);
    auto world = GuestAtPanel();
    MenuOnline& online = Online(*world);
    LoginPanel& login = Login(*world);
    world->Click(online.panel().ButLogin());
    ASSERT_TRUE(login.PanelLogin().activeInHierarchy());
    EXPECT_EQ(login.LoginInput().text(), "");
    EXPECT_EQ(login.Logininfo().text, "");

    TypeInto(*world, login.LoginInput(), kAccount);
    TypeInto(*world, login.PasswordInput(), kPassword);
    // A reference, not a copy: the same variable shows the typed values here and the emptied login
    // after the logout at the end.
    const ConfigSystem& config = world->core().configSystem;
    EXPECT_EQ(config.login, kAccount);
    EXPECT_EQ(config.password, kPassword);
    // Shown() is the text the field draws, so the typed password must not be readable in it, while
    // text() and the configuration hold the real one.
    EXPECT_EQ(login.PasswordInput().Shown().find(kPassword), std::string::npos);
    // Stored at once, the password never in the preference store.
    const std::string stored = world->core().preferences().GetString("configsystem");
    EXPECT_NE(stored.find(kAccount), std::string::npos);
    EXPECT_EQ(stored.find(kPassword), std::string::npos);

    world->messages.clear();
    world->Click(login.ButEnter());
    EXPECT_TRUE(online.blockcontent().activeInHierarchy());
    EXPECT_FALSE(login.ButEnter().GroupInteractable()) << "no second login while one is awaited";
    ASSERT_TRUE(Await(*world, "reg_2")) << Joined(world->messages);
    // There is no further wait here: "3", which closes the login panel, must have come by the time
    // "reg_2" reports the signed-in account.
    EXPECT_TRUE(world->Heard("3"));
    EXPECT_FALSE(login.PanelLogin().activeInHierarchy());
    EXPECT_FALSE(online.blockcontent().activeInHierarchy());
    EXPECT_TRUE(online.panel().PanelLogout().activeInHierarchy());
    EXPECT_FALSE(online.panel().ButLogin().activeInHierarchy());
    EXPECT_TRUE(online.ButMakeGame().activeInHierarchy());
    EXPECT_EQ(online.localPlayerGUI().nameplayer.text, kAccountName);

    // "reg_0" was already heard when the guest signed in. Without this clearing the wait below
    // would succeed at once and prove nothing about the logout.
    world->messages.clear();
    world->Click(online.panel().ButLogout());
    ASSERT_TRUE(Await(*world, "reg_0")) << Joined(world->messages);
    EXPECT_TRUE(online.panel().ButLogin().activeInHierarchy());
    EXPECT_FALSE(online.panel().PanelLogout().activeInHierarchy());
    EXPECT_EQ(config.login, "");
    EXPECT_EQ(online.localPlayerGUI().nameplayer.text, "QAphone7");
}

TEST_F(MenuOnlineTest, TheLoginButtonsCheckTheAddressAndPasswordFirst) {
    auto world = GuestAtPanel();
    LoginPanel& login = Login(*world);
    world->Click(Online(*world).panel().ButLogin());
    const std::string enterBoth = world->world().texts().index47();
    struct Case {
        const char* address;
        const char* password;
        Button& button;
    };
    // The five cases are an empty address, one without an at sign, one with a capital letter, and
    // an empty password with two different buttons. They are spread over the three buttons, and
    // each must give the same notice without a request to the server.
    const std::vector<Case> cases = {
        {"", "some-password", login.ButEnter()},
        {"anna", "some-password", login.ButRegistration()},
        {"anna@Example.com", "some-password", login.ButEnter()},
        {kAccount, "", login.ButDropPassword()},
        {kAccount, "", login.ButEnter()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.address) + " / " + c.password + " / " + c.button.name());
        // Emptying both entries through the panel's own input actions keeps the text of one case
        // from running into the next.
        login.ActionInputLogin("");
        login.ActionInputPassword("");
        // Empty entries are not typed at all; the field keeps the empty text set just above.
        if (*c.address != '\0') TypeInto(*world, login.LoginInput(), c.address);
        if (*c.password != '\0') TypeInto(*world, login.PasswordInput(), c.password);
        // The notice reads the same in every case, so its text alone could not tell a new one from
        // the one left by the case before. The node itself is compared instead.
        const Node* before = world->world().popup().Once();
        world->messages.clear();
        world->Click(c.button);
        EXPECT_NE(world->world().popup().Once(), before) << "a new notice";
        EXPECT_EQ(Once(*world), enterBoth);
        EXPECT_FALSE(Online(*world).blockcontent().activeInHierarchy());
        // Time for an answer to arrive if a request had been sent; without it the absence of the
        // codes below would mean little.
        RunFor({world.get()}, 1);
        for (const char* answer : {"1", "3", "103", "400", "401", "reg_NO"})
            EXPECT_FALSE(world->Heard(answer)) << "nothing was sent, yet " << answer << " came";
    }
}

TEST_F(MenuOnlineTest, TheServersAnswersToTheLoginPanelAreShown) {
    ASSERT_NE(server().NewAccount(kAccount, kAccountName), nullptr);
    auto world = GuestAtPanel();
    LoginPanel& login = Login(*world);
    const LocalizationText& texts = world->world().texts();
    world->Click(Online(*world).panel().ButLogin());
    struct Case {
        const char* address;
        const char* password;
        Button& button;
        const char* code;
        std::string info;
    };
    // The order matters: the wrong password comes last because its refusal clears the stored
    // account and starts a new guest sign-in, which the checks after the loop rely on.
    const std::vector<Case> cases = {
        {"new.player@example.com", "new-secret-1", login.ButRegistration(), "1", texts.index46()},
        {kAccount, "new-secret-2", login.ButDropPassword(), "400", texts.index48()},
        {kAccount, "wrong-password", login.ButEnter(), "103", texts.index45()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        login.ActionInputLogin("");
        login.ActionInputPassword("");
        TypeInto(*world, login.LoginInput(), c.address);
        TypeInto(*world, login.PasswordInput(), c.password);
        world->messages.clear();
        world->Click(c.button);
        ASSERT_TRUE(Await(*world, c.code)) << Joined(world->messages);
        EXPECT_EQ(login.Logininfo().text, c.info);
        EXPECT_TRUE(login.PanelLogin().activeInHierarchy());
    }
    // The refused login cleared what was stored, so the fields show that, and it signs in as a
    // guest: the panel is usable again.
    EXPECT_EQ(login.LoginInput().text(), "");
    EXPECT_EQ(login.PasswordInput().text(), "");
    // `messages` was cleared before the last button was touched, so this is the new guest sign-in
    // after the refusal and not the one from opening the panel.
    ASSERT_TRUE(Await(*world, "reg_0")) << Joined(world->messages);
    EXPECT_FALSE(Online(*world).blockcontent().activeInHierarchy());
    EXPECT_TRUE(login.ButEnter().GroupInteractable());
}

// A server that allows one attempt a minute per account, on a database of its own, with an
// activated account that has spent its login and registration.
class MenuOnlineLimitTest : public MenuOnlineTest {
protected:
    void SetUp() override {
        MenuOnlineTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here before more is built on top.
        if (HasFatalFailure()) return;
        database_ = std::make_unique<server::TestDatabase>(server::Backend::Sqlite);
        ASSERT_TRUE(database_->ok()) << database_->error();
        // The limit is set through the configuration callback. The account is then created on this
        // server, and that uses up the single login and registration the minute allows, so the
        // tests start with the limit already reached.
        limited_ = std::make_unique<LiveServer>(
            database_->Target(),
            [](server::ServerConfig& config) { config.rateLimitPerMinute = 1; });
        ASSERT_TRUE(limited_->ok()) << limited_->error();
        ASSERT_NE(limited_->NewAccount(kAccount, kAccountName), nullptr);
    }

    // Declared before the server because members are destroyed in reverse order: the server goes
    // first, while the database it works on still exists.
    std::unique_ptr<server::TestDatabase> database_;
    std::unique_ptr<LiveServer> limited_;
};

TEST_F(MenuOnlineLimitTest, ARateLimitedLoginOnOpeningThePanelIsShownAndAGuestSignsIn) {
    OnlineScreenWorld world(*limited_, "QA-phone 7");
    // The account is put straight into the configuration, as if stored by an earlier session.
    // Opening the panel then tries that login by itself, without a touch on the enter button.
    world.core().configSystem.login = kAccount;
    world.core().configSystem.password = kPassword;
    world.Click(world.world().menu().mainMenu().ButNet());
    ASSERT_TRUE(Await(world, NetTransport::kTooManyAttempts)) << Joined(world.messages);
    LoginPanel& login = Login(world);
    EXPECT_TRUE(login.PanelLogin().activeInHierarchy());
    EXPECT_EQ(login.Logininfo().text, world.world().labels().Get("login_too_many"));
    EXPECT_EQ(login.LoginInput().text(), kAccount) << "the account stays as entered";
    // The session goes on as a guest: the panel waits for nothing and can be used.
    ASSERT_TRUE(Await(world, "reg_0")) << Joined(world.messages);
    EXPECT_FALSE(Online(world).blockcontent().activeInHierarchy());
    EXPECT_TRUE(login.ButEnter().GroupInteractable());
    // The message is checked a second time because the guest sign-in has answered in between and
    // must not wipe it.
    EXPECT_EQ(login.Logininfo().text, world.world().labels().Get("login_too_many"));
    // Unlike a refused password, which empties the stored account, a rate limit says nothing about
    // whether the password is right, so it is kept.
    EXPECT_EQ(world.core().configSystem.password, kPassword);
}

TEST_F(MenuOnlineLimitTest, RateLimitedAnswersToTheLoginPanelsButtonsAreShown) {
    // Creating the account spent the login and the registration; this spends the password change
    // as well. Now each of the three buttons meets the limit on its first touch.
    ASSERT_TRUE(limited_->NewClient()->DropPassword("new-secret-1", kAccount).has_value());
    OnlineScreenWorld world(*limited_, "QA-phone 7");
    world.Click(world.world().menu().mainMenu().ButNet());
    ASSERT_TRUE(Await(world, "reg_0")) << Joined(world.messages);
    LoginPanel& login = Login(world);
    world.Click(Online(world).panel().ButLogin());
    const std::string tooMany = world.world().labels().Get("login_too_many");
    for (Button* button : {&login.ButEnter(), &login.ButRegistration(), &login.ButDropPassword()}) {
        SCOPED_TRACE(button->name());
        login.ActionInputLogin("");
        login.ActionInputPassword("");
        TypeInto(world, login.LoginInput(), kAccount);
        TypeInto(world, login.PasswordInput(), kPassword);
        // All three cases expect the same message, so one left over from the previous button would
        // let a case pass without any new answer being shown.
        login.SetInfoLogin("");
        world.messages.clear();
        world.Click(*button);
        ASSERT_TRUE(Await(world, NetTransport::kTooManyAttempts)) << Joined(world.messages);
        EXPECT_EQ(login.Logininfo().text, tooMany);
        EXPECT_TRUE(login.PanelLogin().activeInHierarchy());
        // "1003" would put the general refusal text in place of this message, so it must not come
        // along with the rate limit.
        EXPECT_FALSE(world.Heard("1003")) << Joined(world.messages);
        // Only a login is followed by a guest sign-in; for the other two buttons the case ends
        // here.
        if (button != &login.ButEnter()) continue;
        // After a login the session goes on, and the panel keeps its message.
        ASSERT_TRUE(Await(world, "reg_0")) << Joined(world.messages);
        EXPECT_FALSE(Online(world).blockcontent().activeInHierarchy());
        EXPECT_EQ(login.Logininfo().text, tooMany);
    }
}

// The avatar comes late: only the answer for the local player still shown reaches the row, and
// none after the panel is gone.
TEST_F(MenuOnlineTest, TheRowTakesOnlyTheAvatarOfThePlayerItStillShows) {
    auto world = NewScreenWorld("QA-phone 7");
    GameWorld& game = world->world();
    // One avatar request: whom it was for, and the callback that delivers the picture when the
    // test chooses to call it.
    struct Asked {
        std::string netindex;
        AvatarDone done;
    };
    std::vector<Asked> asked;
    // A second MenuOnline is built by hand on the world's own parts, with a fetch function that
    // only records its requests. That lets the test answer them late and out of order.
    auto online = std::make_unique<MenuOnline>(MenuOnline::Parts{
        game.core(), world->net(), game.menu(), game.table().gui(), game.statistics(),
        game.askPanel(), game.popup(), game.texts(), game.labels(), game.language(), [] {},
        [&asked](const std::string& netindex, AvatarDone done) {
            asked.push_back({netindex, std::move(done)});
        }});
    Player& local = game.core().localplayer;
    local.netdatalogin.netindex = "";
    online->UpdateLocalPlayer();
    EXPECT_TRUE(asked.empty()) << "no net index, nothing to fetch";
    local.netdatalogin.netindex = "5";
    online->UpdateLocalPlayer();
    local.netdatalogin.netindex = "6";
    online->UpdateLocalPlayer();
    local.netdatalogin.netindex = "7";
    online->UpdateLocalPlayer();
    // One request per player, in order: index 0 is "5", 1 is "6" and 2 is "7". The ASSERT protects
    // the indexing below.
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].netindex, "5");

    asked[0].done("avatar-5");  // the row shows player 7 now
    EXPECT_EQ(online->GetLocalPlayerLogo(), PlayerIconGUI::kDefaultPicture);
    asked[2].done("avatar-7");
    EXPECT_EQ(online->GetLocalPlayerLogo(), "avatar-7");
    // A guest's standing puts the default picture back.
    online->DropConfigUnActivatePlayer();
    EXPECT_EQ(online->GetLocalPlayerLogo(), PlayerIconGUI::kDefaultPicture);

    // Another fetch is started so that one is still unanswered when the panel is destroyed.
    // `asked` outlives the panel, and so does the callback it holds.
    local.netdatalogin.netindex = "6";
    online->UpdateLocalPlayer();
    online.reset();
    asked.back().done("avatar-6");  // for a row that is gone: nothing happens
    world->Step();
}

// --- the codes table ----------------------------------------------------------------------------

// What the codes change, read off the screens (shown or not).
struct Screens {
    // The defaults describe the shown starting state of the codes test, but Observed() assigns
    // every field, so the comparison does not depend on them.
    bool panel = true;
    bool mainMenu = false;
    bool block = true;
    bool makeGame = true;
    bool loginPanel = true;
    bool accountArea = false;
    bool loginButton = false;
    bool logoutArea = false;
    bool question = true;
    bool disconnect = false;
    bool connectionNote = false;
    // True when both login fields show exactly what the configuration stores, empty or not.
    bool fieldsStored = false;
    bool onlyFriends = true;
    int listCleared = 0;
    std::string info;
    std::string notice;

    // Puts the whole state in one line, so a single comparison covers every field and a failure
    // names what differs. Flags print as 0 or 1. A new field must be added here as well as in
    // Observed(), or its changes go unnoticed.
    std::string Describe() const {
        std::ostringstream out;
        out << "panel " << panel << ", main menu " << mainMenu << ", block " << block
            << ", make game " << makeGame << ", login panel " << loginPanel << ", account area "
            << accountArea << ", login button " << loginButton << ", logout area " << logoutArea
            << ", question " << question << ", disconnect " << disconnect << ", connection note "
            << connectionNote << ", fields stored " << fieldsStored << ", only friends "
            << onlyFriends << ", list cleared " << listCleared << ", info \"" << info
            << "\", notice \"" << notice << "\"";
        return out.str();
    }
};

// `changes` edits a copy of the state observed before the code is fed and names only what the code
// should alter. An empty function therefore claims that the code changes nothing.
struct CodeCase {
    const char* code;
    std::function<void(Screens&, const LocalizationText&, const ScreenTexts&)> changes;
};

const std::vector<CodeCase>& CodeCases() {
    using T = const LocalizationText&;
    using L = const ScreenTexts&;
    // Builds the change shared by the codes that lead back to the main menu. The notice is
    // captured by value because the inner function outlives the argument.
    auto leaves = [](std::string notice) {
        return [notice](Screens& s) {
            s.panel = false;
            s.loginPanel = false;
            s.mainMenu = true;
            s.notice = notice;
        };
    };
    // The change shared by "reg_0" and "reg_1", which both leave the panel usable for a guest with
    // the login button offered.
    auto guest = [](Screens& s) {
        s.block = false;
        s.accountArea = true;
        s.loginButton = true;
        // Switching friends-only off empties the list, as the check box does.
        s.onlyFriends = false;
        s.listCleared = 1;
    };
    // The table is built once and outlives this call, so its entries capture `leaves` and `guest`
    // by value; references to these locals would dangle on the second use.
    static const std::vector<CodeCase> cases = {
        {"1", [](Screens& s, T t, L) { s.info = t.index46(); }},
        {"2", [](Screens& s, T, L) { s.listCleared = 1; }},
        {"3", [](Screens& s, T, L) { s.loginPanel = false; }},
        {"5",
         [](Screens& s, T, L) {
             // "5" closes both panels but does not bring up the main menu, unlike the codes that
             // use `leaves`; "3" closes only the login panel.
             s.panel = false;
             s.loginPanel = false;
         }},
        {"103",
         [](Screens& s, T t, L) {
             s.info = t.index45();
             // The starting state has an address in the field that differs from the stored one.
             // This turns true only if the code makes the fields show the configuration again.
             s.fieldsStored = true;
         }},
        {"104",
         [](Screens& s, T t, L) {
             s.info = t.index41();
             s.notice = t.index41();
             s.fieldsStored = true;
         }},
        {"201", [](Screens&, T, L) {}},
        {"400", [](Screens& s, T t, L) { s.info = t.index48(); }},
        {"401", [](Screens& s, T t, L) { s.info = t.index47(); }},
        {"700", [](Screens&, T, L) {}},
        {"701",
         [](Screens& s, T t, L) {
             s.block = false;
             s.notice = t.index86();
             s.question = false;
         }},
        {"1000", [leaves](Screens& s, T t, L) { leaves(t.index42())(s); }},
        {"1001", [leaves](Screens& s, T t, L) { leaves(t.index43())(s); }},
        {"1002", [leaves](Screens& s, T t, L) { leaves(t.index43())(s); }},
        {"1003",
         [](Screens& s, T, L l) {
             // "1003" is told twice, in the login panel and as a notice, while "1102" below writes
             // only in the login panel. Both uncover the panel.
             s.block = false;
             s.info = l.Get("online_refused");
             s.notice = l.Get("online_refused");
         }},
        {"1100",
         [](Screens& s, T, L) {
             s.disconnect = true;
             s.connectionNote = true;
         }},
        {"1101", [](Screens&, T, L) {}},
        {"1102",
         [](Screens& s, T, L l) {
             s.block = false;
             s.info = l.Get("login_too_many");
         }},
        {"reg_0", [guest](Screens& s, T, L) { guest(s); }},
        {"reg_1", [guest](Screens& s, T, L) { guest(s); }},
        {"reg_2",
         [](Screens& s, T, L) {
             // An account keeps its friends-only choice and its list, which a guest's sign-in
             // resets.
             s.block = false;
             s.accountArea = true;
             s.logoutArea = true;
         }},
        {"reg_NO",
         [](Screens& s, T, L) {
             s.block = false;
             s.makeGame = false;
             s.listCleared = 1;
         }},
        {"999", [](Screens&, T, L) {}},
        {"", [](Screens&, T, L) {}},
    };
    return cases;
}

class MenuOnlineCodesTest : public MenuOnlineTest {
protected:
    // The screens as the table's cases start from: the panel (shown or not) waiting for an
    // answer with the login panel open over it, a question open, the main menu hidden.
    void Baseline(bool panelShown) {
        MenuOnline& online = Online(*world);
        GameWorld& game = world->world();
        // Removes notices left by the previous case; otherwise the newest one could be mistaken
        // for this code's.
        game.popup().DestroyAllPop();
        game.table().gui().SetPrepareBegin();
        game.menu().PanelGUIMenu().SetActive(false);
        online.PanelOnline().SetActive(true);
        game.core().configSystem.login = kAccount;
        game.core().configSystem.password = kPassword;
        online.ActionShowPanelLogin();
        // Set without notifying, so the configuration keeps the stored address and the field
        // differs from it. This must follow the opening of the login panel, so that the typed
        // address is what remains.
        Login(*world).LoginInput().SetTextWithoutNotify("typed@example.com");
        online.blockcontent().SetActive(true);
        online.ButMakeGame().SetActive(true);
        online.panel().AccountPanel().SetActive(false);
        online.panel().ButLogin().SetActive(false);
        online.panel().PanelLogout().SetActive(false);
        online.panel().connectionNote().SetActive(false);
        game.core().gameState.gameSettings.onlyfriends = true;
        // A question is left open so that a code that closes it, as "701" does, can be seen. Taps
        // beside it are ignored.
        game.askPanel().SetAskPanel(
            nullptr, [] {}, "?", game.texts().index1(), {}, AskPanel::BackdropTap::Ignored);
        // Reset after the steps above, so that clearings caused by the set-up itself do not count
        // for the case.
        listCleared = 0;
        if (!panelShown) online.HidePanelOnline();
    }
    Screens Observed() {
        MenuOnline& online = Online(*world);
        GameWorld& game = world->world();
        const LoginPanel& login = Login(*world);
        const ConfigSystem& config = game.core().configSystem;
        Screens s;
        // The nodes' own switches are read throughout. With the panel hidden, activeInHierarchy
        // would be false for everything inside it, and changes made there could not be seen.
        s.panel = online.PanelOnline().activeSelf();
        s.mainMenu = game.menu().PanelGUIMenu().activeSelf();
        s.block = online.blockcontent().activeSelf();
        s.makeGame = online.ButMakeGame().activeSelf();
        s.loginPanel = login.PanelLogin().activeSelf();
        s.accountArea = online.panel().AccountPanel().activeSelf();
        s.loginButton = online.panel().ButLogin().activeSelf();
        s.logoutArea = online.panel().PanelLogout().activeSelf();
        s.question = game.askPanel().shown();
        const Node* sign = game.table().root().Find("topbar/Disconnectimage");
        // A sign that cannot be found reads as not shown, so the "1100" case would then fail
        // rather than crash.
        s.disconnect = sign != nullptr && sign->activeSelf();
        s.connectionNote = online.panel().connectionNote().activeSelf();
        s.fieldsStored = login.LoginInput().text() == config.login &&
                         login.PasswordInput().text() == config.password;
        s.onlyFriends = game.core().gameState.gameSettings.onlyfriends;
        s.listCleared = listCleared;
        s.info = login.Logininfo().text;
        s.notice = NewestNotice(*world);
        return s;
    }

    std::unique_ptr<OnlineScreenWorld> world;
    int listCleared = 0;
};

TEST_F(MenuOnlineCodesTest, EveryCodeChangesTheScreensAsTheTableSaysShownOrNot) {
    world = GuestAtPanel();
    // GuestAtPanel only records a failed sign-in, so the test stops here before running the whole
    // table on a world that is not ready.
    ASSERT_FALSE(HasFailure());
    // Only the fed codes from here on.
    world->net().StopTiks();
    // The hook writes to the fixture's counter, which Baseline() resets and Observed() reads.
    Online(*world).SetListHooks([this] { ++listCleared; });
    const LocalizationText& texts = world->world().texts();
    const ScreenTexts& labels = world->world().labels();
    for (const bool shown : {true, false}) {
        for (const CodeCase& c : CodeCases()) {
            SCOPED_TRACE(std::string("code \"") + c.code + "\", panel " +
                         (shown ? "shown" : "hidden"));
            Baseline(shown);
            // The expectation is the observed state plus the listed changes. For code "3" only the
            // login panel goes from 1 to 0 and all else must stay as it was, so an unlisted side
            // effect fails the case too.
            Screens expected = Observed();
            c.changes(expected, texts, labels);
            Online(*world).NetActionMessage(c.code);
            EXPECT_EQ(Observed().Describe(), expected.Describe());
        }
    }
}

// --- the server going away ----------------------------------------------------------------------

TEST_F(MenuOnlineTest, AServerThatGoesAwayLeavesThePanelUsableThenReturnsToTheMenu) {
    // The world reaches the server through this relay, so the connection can be broken without
    // stopping the server that the fixture owns.
    auto relay = std::make_unique<LoopbackProxy>(server().app().Port());
    ASSERT_TRUE(relay->ok());
    const std::string host = "https://127.0.0.1:" + std::to_string(relay->port());
    auto world = NewScreenWorld("QA-phone 7", 1, [&](GameWorldOptions& options) {
        std::ifstream in(options.onlineSettings);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Only the first line of the settings is replaced. The rest is kept from its line break
        // on, so the file needs at least one; with none, substr would throw. The text is read
        // completely before the output stream empties the file.
        const size_t end = text.find('\n');
        std::ofstream(options.onlineSettings) << "host = " << host << text.substr(end);
    });
    MenuOnline& online = Online(*world);
    GameWorld& game = world->world();
    relay->Cut();

    // Nothing answers: the panel stays covered and the spinner turns; the way back still works.
    world->Click(game.menu().mainMenu().ButNet());
    const Node* spinner = online.blockcontent().Find("column/spinner");
    ASSERT_NE(spinner, nullptr);
    // The angle is taken before the wait; a different one afterwards shows that frames kept
    // running while no answer came.
    const float turnedBefore = spinner->rotation.z;
    RunFor({world.get()}, 2);
    EXPECT_TRUE(online.blockcontent().activeInHierarchy());
    EXPECT_NE(spinner->rotation.z, turnedBefore) << "the screen goes on while it waits";
    EXPECT_FALSE(world->Heard("reg_0"));
    world->Click(online.panel().ButExit());
    EXPECT_TRUE(game.menu().PanelGUIMenu().activeInHierarchy());
    EXPECT_FALSE(online.PanelOnline().activeInHierarchy());

    // Open again and let the server vanish: every attempt fails, the disconnect sign and the
    // panel's note show, and the eleventh failure leads back to the main menu.
    world->Click(game.menu().mainMenu().ButNet());
    ASSERT_TRUE(online.blockcontent().activeInHierarchy());
    // Destroying the relay takes its port away, so attempts now fail and are reported as "1100",
    // where the cut relay left them waiting without any answer.
    relay.reset();
    ASSERT_TRUE(Await(*world, "1100")) << Joined(world->messages);
    const Node* sign = game.table().root().Find("topbar/Disconnectimage");
    ASSERT_NE(sign, nullptr);
    EXPECT_TRUE(sign->activeSelf());
    ASSERT_TRUE(Await(*world, "1001")) << Joined(world->messages);
    // `messages` has not been cleared since the world began, so this counts all failures; at least
    // eleven must have come by the time "1001" gives up.
    EXPECT_GE(std::count(world->messages.begin(), world->messages.end(), "1100"), 11);
    EXPECT_FALSE(online.PanelOnline().activeInHierarchy());
    EXPECT_TRUE(game.menu().PanelGUIMenu().activeInHierarchy());
    EXPECT_EQ(NewestNotice(*world), game.texts().index43());
    EXPECT_TRUE(sign->activeSelf()) << "the sign stays until the next table";

    // The menu is usable: a game against robots begins, and its table drops the sign.
    game.menu().ActionPreparePanelStartSetting(GameType::Single);
    game.menu().ActionStartSettingGame();
    // The sign goes only when the new table is set up, which takes some running of the world, so
    // the check waits with a limit of its own.
    EXPECT_TRUE(test::Run(
        {world.get()}, [&] { return !sign->activeSelf(); }, 30));
}

}  // namespace
}  // namespace torva::test
