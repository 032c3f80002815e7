// The main menu and the setup of a game on a headless scene, with the real game flow on a real
// SQLite store: settings per mode and variant, starting, playing again and continuing a saved game.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/CoreController.h"
#include "engine/Json.h"
#include "engine/Label.h"
#include "tests/menus/MenuWorld.h"

namespace torva::test {
namespace {

// Drives the menus by taps and list choices, or by calling the menu's actions where no tap leads,
// and then reads back the settings in force, the records in the store and the state of the game
// flow. The fixture's helpers build on each other: OpenSetup reaches the setup panel,
// StartFromSetup starts a game from it, and LeaveSavedSingleGame plays that game to the person's
// turn and leaves it saved. The tests on continuing begin from such a save or put a damaged text
// in its place. ModeName only supplies readable names for the parameterised cases.
std::string ModeName(GameType type) {
    return type == GameType::Single ? "Single" : type == GameType::Friend ? "Friend" : "Net";
}

class MainMenuTest : public ::testing::Test {
protected:
    // The fixtures for variants, timers and damaged saves inherit this, so their cases too begin
    // with a started world on the main menu.
    MainMenuTest() { world.Start(); }

    // From the main menu through the setup panel into a new game.
    void StartFromSetup(GameType type) {
        OpenSetup(type);
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_TRUE(world.SetupShown());
        world.Tap(world.setup().ButStart());
    }
    // Any mode but Single taps the friends' button, so online play can't be reached this way. With
    // a usable save in the store, the Single button asks about continuing instead of opening the
    // panel.
    void OpenSetup(GameType type) {
        world.Tap(type == GameType::Single ? world.mainMenu().ButSingle()
                                           : world.mainMenu().ButFriend());
    }
    // Plays until the person at seat 0 is to move and nothing else is waiting.
    bool PlayUntilSeatZeroMoves() {
        FlowWorld& flow = world.flow;
        // The stage and the seat alone would not do: with a send or a robot's step still waiting,
        // the state could change after the helper returns. The result tells whether that moment
        // came within the limit of 120.
        return flow.AdvanceUntil(
            [&] {
                return !flow.game->SendPending() && !flow.game->RobotPending() &&
                       flow.Stage() == GameTurnEvent::turnplayers &&
                       flow.turn().playerturnindex == 0;
            },
            120);
    }
    // A game against robots left at the person's turn, its save in the store; back at the menu.
    SaveController::GameStateSaves LeaveSavedSingleGame() {
        // The game must be left before the menu is shown again. The checks here are EXPECT because
        // ASSERT can't be used in a function that returns a value; if nothing was stored, the
        // failure is noted and an empty record is returned.
        StartFromSetup(GameType::Single);
        EXPECT_TRUE(PlayUntilSeatZeroMoves());
        world.flow.game->LeaveGame();
        world.menu->SetActiveMainMenuPanel(true);
        auto saves = world.Stored<SaveController::GameStateSaves>("savestates_0_0");
        EXPECT_TRUE(saves && !saves->gameStatesSaveList.empty());
        return saves.value_or(SaveController::GameStateSaves{});
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const Player& p : world.flow.state().players.playerslist) {
            names.push_back(p.dataplayer.playername);
        }
        return names;
    }

    // The Russian texts that the tests expect rest on this locale.
    MenuWorld world{MenuWorld::RussianLocale};
};

TEST_F(MainMenuTest, StartsOnTheMainMenuAloneWithTheVersion) {
    EXPECT_TRUE(world.menu->PanelGUIMenu().activeInHierarchy());
    EXPECT_FALSE(world.SetupShown());
    EXPECT_FALSE(world.ask->shown());
    // The same version, test-1, stands in the hand-written saves further down, so those are not
    // refused for their version.
    EXPECT_EQ(world.menu->versionthis().text, "v.test-1");
    EXPECT_EQ(world.mainMenu().ToggleSelectGame().value(), ToInt(GameName::Torva));
}

// Walks through three pairs of mode and variant, giving each its own number of players (index 2, 0
// and 1), then returns to the first two to see that the later choices did not overwrite them.
TEST_F(MainMenuTest, EachModeAndVariantKeepsItsOwnSettingsStoredAtOnce) {
    OpenSetup(GameType::Friend);
    world.Choose(world.setup().DropSelectPlayers(), 2);  // four players
    // Read while the panel is still open: the choice itself must store the settings, without Back
    // or Start.
    const auto friendTorva = world.StoredSettings(GameType::Friend, GameName::Torva);
    ASSERT_TRUE(friendTorva);
    EXPECT_EQ(friendTorva->indexmaxplayers, 2);
    world.Tap(world.setup().ButBack());

    world.ChooseVariant(GameName::Krevel);
    // The chosen variant is kept in the general configuration record, apart from the settings of
    // each mode.
    const auto config = world.Stored<ConfigSystem>("configsystem");
    ASSERT_TRUE(config);
    EXPECT_EQ(config->indexgamename, GameName::Krevel);
    OpenSetup(GameType::Friend);
    world.Choose(world.setup().DropSelectPlayers(), 0);
    world.Choose(world.setup().DropSelectPenaltyScore(), 0);
    world.Tap(world.setup().ButBack());
    const auto friendKrevel = world.StoredSettings(GameType::Friend, GameName::Krevel);
    ASSERT_TRUE(friendKrevel);
    EXPECT_EQ(friendKrevel->indexmaxplayers, 0);
    EXPECT_EQ(friendKrevel->indexpenaltyscore, 0);
    // Index 0, just chosen for Krevel, must not reach the Torva record, which still holds 2.
    EXPECT_EQ(world.StoredSettings(GameType::Friend, GameName::Torva)->indexmaxplayers, 2);

    world.ChooseVariant(GameName::Torva);
    OpenSetup(GameType::Single);
    world.Choose(world.setup().DropSelectPlayers(), 1);
    world.Tap(world.setup().ButBack());
    EXPECT_EQ(world.StoredSettings(GameType::Single, GameName::Torva)->indexmaxplayers, 1);

    OpenSetup(GameType::Friend);
    // The control and the record hold an index, not a count. The list begins at two players, so
    // index 2 shows as 4 and MaxPlayers gives 4, while index 0 shows as 2.
    EXPECT_EQ(world.setup().DropSelectPlayers().value(), 2);
    EXPECT_EQ(world.setup().DropSelectPlayers().label().text, "4");
    EXPECT_EQ(world.settings().MaxPlayers(), 4);
    world.Tap(world.setup().ButBack());
    world.ChooseVariant(GameName::Krevel);
    OpenSetup(GameType::Friend);
    EXPECT_EQ(world.setup().DropSelectPlayers().label().text, "2");
    EXPECT_EQ(world.setup().DropSelectPenaltyScore().label().text, "6");
    EXPECT_EQ(world.settings().MaxPenalytScore(), 6);
}

struct VariantCase {
    GameName name;
    GameType type;
    int hand;
};

// MainMenuTest is already a test class, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class VariantTest : public MainMenuTest, public ::testing::WithParamInterface<VariantCase> {};

TEST_P(VariantTest, TheVariantSetsTheHandAndOnlyItsLengthControlIsShown) {
    const VariantCase c = GetParam();
    world.ChooseVariant(c.name);
    OpenSetup(c.type);
    // The controls are checked for being active in the hierarchy, which also depends on the panel
    // around them being shown.
    ASSERT_TRUE(world.SetupShown());
    const GameSettings& s = world.settings();
    EXPECT_EQ(s.indexgamename, c.name);
    EXPECT_EQ(s.indexgametype, c.type);
    EXPECT_EQ(s.maxcardsinhand, c.hand);
    EXPECT_EQ(s.maxcardsindeck, 36);
    EXPECT_EQ(s.trumpcount, 1);
    // The two length controls exclude each other: Krevel shows the penalty score and Torva the
    // rubber. The timer depends on the mode alone and is hidden against robots.
    const bool krevel = c.name == GameName::Krevel;
    EXPECT_EQ(world.setup().DropSelectRubber().activeInHierarchy(), !krevel);
    EXPECT_EQ(world.setup().DropSelectPenaltyScore().activeInHierarchy(), krevel);
    EXPECT_EQ(world.setup().DropSelectTimer().activeInHierarchy(), c.type != GameType::Single);
    EXPECT_EQ(world.setup().title().text, krevel ? "Кревель" : "Торва");
}

INSTANTIATE_TEST_SUITE_P(Variants, VariantTest,
                         ::testing::Values(VariantCase{GameName::Torva, GameType::Single, 3},
                                           VariantCase{GameName::Krevel, GameType::Single, 4},
                                           VariantCase{GameName::Torva, GameType::Friend, 3},
                                           VariantCase{GameName::Krevel, GameType::Friend, 4}),
                         [](const auto& tc) {
                             // Joins variant and mode, as in TorvaSingle or KrevelFriend, because
                             // a case name must be unique within its suite.
                             return std::string(tc.param.name == GameName::Torva ? "Torva"
                                                                                 : "Krevel") +
                                    ModeName(tc.param.type);
                         });

TEST_F(MainMenuTest, PlayersOfferedNeverOutnumberTheStoredNames) {
    world.core().configSystem.playernames = {"Аня", "Боря", "Вика"};
    OpenSetup(GameType::Friend);
    EXPECT_EQ(world.setup().DropSelectPlayers().options(), (std::vector<std::string>{"2", "3"}));
    // A record from the store that asks for more seats than names starts with what there is.
    world.settings().indexmaxplayers = 9;
    // Index 9 would mean eleven seats, counting from two, but only three names exist, so the game
    // starts with three.
    world.Tap(world.setup().ButStart());
    EXPECT_EQ(Names(), (std::vector<std::string>{"Аня", "Боря", "Вика"}));
}

TEST_F(MainMenuTest, OnlinePlayIsShownClosedAndNeverAsksToContinue) {
    LeaveSavedSingleGame();
    // A local save under the online key too: still no question.
    world.core().preferences().SetString("savestates_2_0",
                                         world.core().preferences().GetString("savestates_0_0"));
    // Counted just before the tap, since the game played for the save may have made button sounds
    // of its own.
    const int sounds = world.ButtonSounds();
    world.Tap(world.mainMenu().ButNet());
    EXPECT_FALSE(world.ask->shown());
    EXPECT_EQ(world.ButtonSounds(), sounds) << "a closed button is silent";
    // Without online settings the note says what to do.
    EXPECT_EQ(world.mainMenu().netNote().text, "Нет online.conf? torva --online ФАЙЛ");
    EXPECT_TRUE(world.mainMenu().netNote().activeInHierarchy());
    EXPECT_FALSE(world.mainMenu().ButNet().interactable);
    // With an online client the button opens and the note goes; without, closed again.
    world.mainMenu().SetOnlineConfigured(true);
    EXPECT_TRUE(world.mainMenu().ButNet().interactable);
    EXPECT_FALSE(world.mainMenu().netNote().activeInHierarchy());
    world.mainMenu().SetOnlineConfigured(false);
    EXPECT_FALSE(world.mainMenu().ButNet().interactable);
    EXPECT_TRUE(world.mainMenu().netNote().activeInHierarchy());

    // The closed button can't lead here, so the action is called directly. It sets the online mode
    // but opens neither the question nor the setup panel, even with a save under the online key.
    world.menu->ActionPreparePanelStartSetting(GameType::Net);
    EXPECT_FALSE(world.ask->shown());
    EXPECT_FALSE(world.SetupShown());
    EXPECT_EQ(world.settings().indexgametype, GameType::Net);
}

// Both numbers are indexes into the timer list: what the control was set to, and what the started
// game uses.
struct TimerCase {
    GameType type;
    int chosen;
    int inGame;
};

class TimerTest : public MainMenuTest, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(TimerTest, TheTurnTimerOfAGameDependsOnItsModeAndTheChoiceStaysStored) {
    const TimerCase c = GetParam();
    world.menu->ActionPreparePanelStartSetting(c.type);
    // Against robots the control is hidden; whatever it holds is not used.
    world.setup().DropSelectTimer().SetValue(c.chosen);
    world.menu->ActionStartSettingGame();
    // The settings in force and the stored ones part here. Online, choice 5 becomes 2 in the game
    // while the store keeps 5; against robots, 3 becomes 0; among friends, 3 stays 3.
    EXPECT_EQ(world.settings().indextimerstarted, c.inGame);
    EXPECT_EQ(world.StoredSettings(c.type, GameName::Torva)->indextimerstarted, c.chosen);
    // Online, the second seat is held by a placeholder named "..." with the net index "none", and
    // a waiting message with a single button is shown.
    if (c.type == GameType::Net) {
        const auto& players = world.flow.state().players.playerslist;
        ASSERT_EQ(players.size(), 2u);
        EXPECT_EQ(players[0].dataplayer.playerindex, 0) << "the local player takes seat 0";
        EXPECT_EQ(players[1].dataplayer.playertype, PlayerType::Online);
        EXPECT_EQ(players[1].dataplayer.playername, "...");
        EXPECT_EQ(players[1].netdatalogin.netindex, "none");
        EXPECT_TRUE(world.ask->shown());
        EXPECT_EQ(world.ask->title().text, "Ожидание игроков...");
        EXPECT_EQ(world.ask->buttons().size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, TimerTest,
                         ::testing::Values(TimerCase{GameType::Single, 3, 0},
                                           TimerCase{GameType::Friend, 3, 3},
                                           TimerCase{GameType::Net, 5, 2}),
                         [](const auto& tc) { return ModeName(tc.param.type); });

// The standing is matched by name and by kind of player. Both entries carry the name of a robot's
// seat, but the one for №3 belongs to a person, so only №2 receives its score.
TEST_F(MainMenuTest, ARobotNamedLikeABestPlayerCarriesThatStanding) {
    BestPlayers best;
    auto entry = [](const std::string& name, PlayerType type, int exp) {
        Player p;
        p.dataplayer.playername = name;
        p.dataplayer.playertype = type;
        Data data;
        data.exp = exp;
        data.win = 3;
        p.datatopscore.datalist.push_back(data);
        return p;
    };
    best.players = {entry("№2", PlayerType::CPU, 42), entry("№3", PlayerType::Human, 7)};
    // The table must be in the store before the game starts, as the seats get their standings at
    // the start.
    world.core().preferences().SetString(ScoreController::LocalScoreKey(0), json::Write(best));

    world.menu->ActionPreparePanelStartSetting(GameType::Single);
    // With three seats both №2 and №3 are in the game, so the refused match is tested beside the
    // accepted one.
    world.setup().DropSelectPlayers().SetValue(1);  // three seats
    world.menu->ActionStartSettingGame();
    const auto& players = world.flow.state().players.playerslist;
    ASSERT_EQ(players.size(), 3u);
    EXPECT_EQ(players[0].dataplayer.playertype, PlayerType::Human);
    EXPECT_EQ(players[1].dataplayer.playertype, PlayerType::CPU);
    ASSERT_EQ(players[1].datatopscore.datalist.size(), 1u);
    EXPECT_EQ(players[1].datatopscore.datalist[0].exp, 42);
    EXPECT_EQ(players[1].datatopscore.datalist[0].win, 3);
    EXPECT_TRUE(players[2].datatopscore.datalist.empty()) << "the entry is a person, not a robot";
    EXPECT_TRUE(players[0].datatopscore.datalist.empty());
}

TEST_F(MainMenuTest, PlayAgainStartsAFreshGameWithTheSameSeatsNamesAndSettings) {
    OpenSetup(GameType::Friend);
    world.Choose(world.setup().DropSelectPlayers(), 1);
    world.Choose(world.setup().DropSelectRubber(), 1);
    world.Choose(world.setup().DropSelectTimer(), 2);
    world.Tap(world.setup().ButStart());
    // All seats are people here and nobody moves for them, so the wait may run out while another
    // seat has the turn. Reaching the players' stage is then enough.
    ASSERT_TRUE(PlayUntilSeatZeroMoves() || world.flow.Stage() == GameTurnEvent::turnplayers);
    // A copy, not a reference, so that it can still be compared after the new game has started.
    const GameSettings before = world.settings();
    // The game ends: its results are counted and its save erased.
    for (Player& p : world.flow.state().players.playerslist) p.datagamescore.score = 5;
    // The end is forced by setting the flag and sending the turn. The scores of 5 make the later
    // reset to 0 visible.
    world.flow.turn().gameFinishStatus.finishgame = 1;
    world.flow.server.ServerSendTurn();
    ASSERT_EQ(world.flow.observer.Count("ShowResult"), 1);
    const int commits = world.flow.commits;

    world.menu->ActionPlayAgain();
    // Playing again commits once at first; the dealing and the first turn add more commits later,
    // which the last check counts.
    EXPECT_EQ(world.flow.commits, commits + 1);
    EXPECT_EQ(world.flow.turn().gameFinishStatus.finishgame, 0);
    EXPECT_EQ(world.flow.turn().gameturnindex, 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"№1", "№2", "№3"}));
    for (const Player& p : world.flow.state().players.playerslist) {
        EXPECT_EQ(p.datagamescore.score, 0);
        EXPECT_EQ(p.datagamescore.resultat, ScoreResultat::ingame);
        EXPECT_EQ(p.dataplayer.playertype, PlayerType::Human);
    }
    // Comparing the written JSON covers every field that is stored, without naming them one by
    // one.
    EXPECT_EQ(json::Write(world.settings()), json::Write(before));
    ASSERT_TRUE(PlayUntilSeatZeroMoves() || world.flow.Stage() == GameTurnEvent::turnplayers);
    EXPECT_GT(world.flow.commits, commits + 2) << "dealt and opened the first turn";
    EXPECT_TRUE(CardsConserved(world.flow.state().cardsonfield));
}

// --- continuing a saved game ------------------------------------------------------------------

TEST_F(MainMenuTest, ContinueResumesTheSavedGameAtItsStage) {
    // The last entry of the list is the state that continuing must bring back.
    const GameState saved = LeaveSavedSingleGame().gameStatesSaveList.back();
    std::vector<GameTurnEvent> stages;
    std::vector<std::string> fields;
    // Set only after the first game was left, so just the commits made by continuing are recorded.
    // The field is written out as text at each commit because the live state changes as the game
    // goes on.
    world.flow.onCommit = [&] {
        stages.push_back(world.flow.Stage());
        fields.push_back(json::Write(world.flow.state().cardsonfield));
    };
    world.Tap(world.mainMenu().ButSingle());
    ASSERT_TRUE(world.ask->shown());
    EXPECT_FALSE(world.SetupShown());
    EXPECT_EQ(world.ask->title().text, "Хотите продолжить игру?");
    const auto& buttons = world.ask->buttons();
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(buttons[0]->label().text, "Продолжить");
    EXPECT_EQ(buttons[1]->label().text, "Начать новую");
    EXPECT_EQ(buttons[2]->label().text, "Отмена");

    world.Tap(*buttons[0]);
    // A single commit with the saved stage and the saved cards shows that the game was resumed,
    // not dealt again.
    ASSERT_EQ(stages.size(), 1u);
    EXPECT_EQ(stages[0], saved.gameTurn.gameturnevent);
    EXPECT_EQ(fields[0], json::Write(saved.cardsonfield));
    EXPECT_EQ(world.flow.turn().playerturnindex, 0);
    EXPECT_FALSE(world.SetupShown());
    // The robots' seats are still robots and the game goes on from there.
    EXPECT_EQ(world.flow.state().players.playerslist[1].dataplayer.playertype, PlayerType::CPU);
    EXPECT_EQ(Names(), (std::vector<std::string>{"№1", "№2"}));
}

TEST_F(MainMenuTest, StartNewShowsTheSetupPanelAndCancelChangesNothing) {
    LeaveSavedSingleGame();
    const int commits = world.flow.commits;
    world.Tap(world.mainMenu().ButSingle());
    ASSERT_TRUE(world.ask->shown());
    // The order of the buttons is continue, start new, cancel, as the test above checks by their
    // texts.
    world.Tap(*world.ask->buttons()[2]);  // cancel
    EXPECT_FALSE(world.ask->shown());
    EXPECT_FALSE(world.SetupShown());
    EXPECT_TRUE(world.menu->PanelGUIMenu().activeInHierarchy());
    EXPECT_TRUE(world.core().saveController.GameStateCheck()) << "the save stays";
    EXPECT_EQ(world.flow.commits, commits);

    world.Tap(world.mainMenu().ButSingle());
    ASSERT_TRUE(world.ask->shown());
    world.Tap(*world.ask->buttons()[1]);  // start new
    EXPECT_TRUE(world.SetupShown());
    // Choosing a new game only opens the panel. Nothing is committed until Start is pressed, and
    // turn index 0 shows that no game is in force, whereas a freshly started one has 1.
    EXPECT_EQ(world.flow.commits, commits);
    EXPECT_EQ(world.flow.turn().gameturnindex, 0);
}

class DamagedSaveTest : public MainMenuTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DamagedSaveTest, IsNotOfferedAndTheSetupPanelShows) {
    const std::string kind = GetParam();
    // The text breaks off in the middle of the JSON. It is used as it stands for the unreadable
    // case and replaced in the other two.
    std::string text = "{\"ver\":\"test-1\",\"gameStatesSaveList\":[{\"players\":";
    if (kind == "other version") {
        // A real save with nothing but its version changed, so the version alone must cause the
        // refusal.
        SaveController::GameStateSaves saves = LeaveSavedSingleGame();
        saves.ver = "0.0.1";
        text = json::Write(saves);
    } else if (kind == "no state") {
        // The version fits and the JSON is complete, but there is no state to continue from.
        text = "{\"ver\":\"test-1\",\"gameStatesSaveList\":[]}";
    }
    // Written last, because LeaveSavedSingleGame stores a good save under the same key.
    world.core().preferences().SetString("savestates_0_0", text);
    world.Tap(world.mainMenu().ButSingle());
    EXPECT_FALSE(world.ask->shown());
    EXPECT_TRUE(world.SetupShown());
}

INSTANTIATE_TEST_SUITE_P(Saves, DamagedSaveTest,
                         ::testing::Values("unreadable", "other version", "no state"),
                         [](const auto& tc) {
                             std::string name = tc.param;
                             // Test names allow no spaces, so "other version" becomes
                             // "otherversion".
                             std::erase(name, ' ');
                             return name;
                         });

TEST_F(MainMenuTest, ASaveThatNoLongerLoadsShowsTheSetupPanelInstead) {
    LeaveSavedSingleGame();
    const int commits = world.flow.commits;
    world.Tap(world.mainMenu().ButSingle());
    ASSERT_TRUE(world.ask->shown());
    // The save is cut short between the question and the answer. Continuing must therefore read
    // the store again and cope with a failure, although the question was asked about a good save.
    world.core().preferences().SetString("savestates_0_0", "{\"ver\":\"test-1\",\"gameSta");
    world.Tap(*world.ask->buttons()[0]);  // continue
    EXPECT_TRUE(world.SetupShown());
    EXPECT_EQ(world.flow.commits, commits);
    EXPECT_EQ(world.flow.turn().gameturnindex, 0) << "nothing of the old game is in force";
}

// --- buttons and texts ------------------------------------------------------------------------

TEST_F(MainMenuTest, EveryButtonSoundsWhenPressed) {
    OpenSetup(GameType::Friend);
    std::vector<Node*> buttons = {&world.setup().ButStart(), &world.setup().DropSelectPlayers(),
                                  &world.setup().DropSelectTimer(), &world.setup().ButBack()};
    for (Node* button : buttons) {
        const int before = world.ButtonSounds();
        // Only the press is sent, so the sound must come when the finger goes down, not when the
        // tap is completed.
        world.Press(*button);
        EXPECT_EQ(world.ButtonSounds(), before + 1) << button->name();
        world.scene.Pointer({PointerPhase::Release, {1, 1}});  // let go elsewhere: no action
    }
    // The first group of buttons lies on the setup panel; the main menu has to be back before its
    // own buttons can be pressed.
    world.Tap(world.setup().ButBack());
    buttons = {&world.mainMenu().ButSingle(), &world.mainMenu().ButFriend(),
               world.mainMenu().ToggleSelectGame().toggles()[1]->button};
    for (Node* button : buttons) {
        const int before = world.ButtonSounds();
        world.Press(*button);
        EXPECT_EQ(world.ButtonSounds(), before + 1) << button->name();
        world.scene.Pointer({PointerPhase::Release, {1, 1}});
    }
    // The buttons for Single and Friend were pressed but released elsewhere, so neither may have
    // opened the panel.
    EXPECT_FALSE(world.SetupShown());
}

TEST_F(MainMenuTest, TextsFollowTheLanguage) {
    EXPECT_EQ(world.mainMenu().ButSingle().label().text, "Против роботов");
    // The labels are read straight after the switch, without reopening the menu, so the texts
    // already on screen must change too.
    world.config.AskSelectLang(Language::kEnglish);
    EXPECT_EQ(world.mainMenu().title().text, "Torva");
    EXPECT_EQ(world.mainMenu().ButSingle().label().text, "Against robots");
    EXPECT_EQ(world.mainMenu().netNote().text, "No online.conf? Run torva --online FILE");
    OpenSetup(GameType::Friend);
    // The entries of the list are translated as well, including the unit after the number.
    EXPECT_EQ(world.setup().DropSelectTimer().options().front(), "Off");
    EXPECT_EQ(world.setup().DropSelectTimer().options().back(), "300 s");
    EXPECT_EQ(world.setup().ButStart().label().text, "Play");
}

}  // namespace
}  // namespace torva::test
