// The configuration panels on the real store: switches stored at once and shown alike on every
// copy, stored values shown without being stored again, the game speed, the pickers, the language
// question, erasing the saved games, the players' names checks and the in-game and end panels.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/menus/ConfigWorld.h"
#include "ui/HScrollView.h"
#include "ui/TogglesController.h"

namespace torva::test {
namespace {

// Each test gets a world of its own. A test that needs a saved record calls StoreConfig before
// Open, because Open runs the start-up that reads the record. Taps then go through the scene by
// screen position, and the checks compare the widgets, the stored record and what the table was
// told.
class MenuConfigPanelsTest : public ::testing::Test {
protected:
    // The frame of zero length runs the scene once without moving its clock, so nothing timed has
    // progressed before the first tap.
    void Open() {
        world.Start();
        world.panels->ActionShowConfig();
        world.scene.Frame(0);
    }
    // Writes straight under the key the start-up reads, bypassing the panels. After Open it would
    // come too late to be picked up.
    void StoreConfig(const ConfigSystem& config) {
        world.core().preferences().SetString("configsystem", json::Write(config));
    }
    // The button-sound plays and the effects' volume each was played at.
    std::vector<float> ButtonVolumes() {
        std::vector<float> volumes;
        for (const SoundRecord& play : world.recorder->Plays()) {
            // Other clips are skipped, and one entry is kept for each play, so comparing with a
            // one-element vector checks the number of clicks as well as their volume.
            if (play.clip == world.audio->button.name) volumes.push_back(play.volume);
        }
        return volumes;
    }

    ConfigWorld world;
};

TEST_F(MenuConfigPanelsTest, SwitchingSoundsOnIsHeardAndToldSwitchingOffIsSilent) {
    Open();
    // Drops what the start-up and the opening recorded, so the next check sees this tap alone.
    world.recorder->ClearRecords();
    world.Tap(world.config().togglesfx());
    EXPECT_TRUE(world.stored().sfx);
    EXPECT_EQ(ButtonVolumes(), std::vector<float>{1.0f});
    EXPECT_EQ(world.OnceNotice(), "Есть звуки");

    world.recorder->ClearRecords();
    world.Tap(world.config().togglesfx());
    EXPECT_FALSE(world.stored().sfx);
    // Switching off still plays the click, but at volume 0, so the list has one entry instead of
    // none. The new state is therefore in force before the click sounds: 1 when switching on, 0
    // when switching off.
    EXPECT_EQ(ButtonVolumes(), std::vector<float>{0.0f});
}

TEST_F(MenuConfigPanelsTest, EveryCopyOfASwitchShowsTheSameState) {
    Open();
    world.panels->SetActiveSubmenu(true);
    world.scene.Frame(0);
    CheckBox& inGame = world.submenu().togglemusic();
    CheckBox& inConfig = world.config().togglemusic();
    world.Tap(inGame);  // the in-game menu lies over the configuration panel
    EXPECT_TRUE(inConfig.isOn());
    EXPECT_TRUE(inGame.isOn());
    EXPECT_TRUE(world.stored().music);
    EXPECT_EQ(world.OnceNotice(), "Есть музыка");

    // The in-game menu has to go first: Tap presses a point on the screen, and the menu on top
    // would take the press meant for the configuration panel.
    world.panels->SetActiveSubmenu(false);
    world.Tap(inConfig);
    EXPECT_FALSE(inGame.isOn());
    EXPECT_FALSE(world.stored().music);

    world.Tap(world.config().togglevibro());
    EXPECT_TRUE(world.submenu().togglevibro().isOn());
    EXPECT_TRUE(world.audio->vibro);
    // Switching vibration on vibrates once, as a sample of what was switched on.
    EXPECT_EQ(world.recorder->Vibrations(), 1);
    EXPECT_EQ(world.OnceNotice(), "Вибро (из настроек устройства)");
}

TEST_F(MenuConfigPanelsTest, StoredValuesAreShownWithoutActingOnThem) {
    ConfigSystem config;
    // With this flag off the start-up treats the record as one of a later start and keeps the
    // stored face, instead of picking the faces by language as a first start does.
    config.startselectlang = false;
    config.sfx = true;
    config.music = true;
    // This switch, myturnfx and hidehands are on in a fresh record, so storing false shows that
    // the panel reads the record and does not merely keep its defaults.
    config.robotistopscore = false;
    config.myturnfx = false;
    config.markcards = true;
    config.hidehands = false;
    config.selectshirt = 2;
    config.selectface = 1;
    StoreConfig(config);
    Open();
    for (const auto& boxes : {world.panels->togglesfx(), world.panels->togglemusic()}) {
        // Each switch has one copy on the configuration panel and one in the in-game menu.
        // Checking the count first keeps the loop from passing on an empty list.
        ASSERT_EQ(boxes.size(), 2u);
        for (const CheckBox* box : boxes) EXPECT_TRUE(box->isOn()) << box->name();
    }
    for (const CheckBox* box : world.panels->togglevibro()) EXPECT_FALSE(box->isOn());
    EXPECT_FALSE(world.config().ToggleRobotInTop().isOn());
    EXPECT_FALSE(world.config().ToggleMyTurnFX().isOn());
    EXPECT_TRUE(world.config().ToggleMarkCards().isOn());
    EXPECT_FALSE(world.config().ToggleHideHands().isOn());
    EXPECT_EQ(world.config().selectedScrollShirt().selected(), 2);
    EXPECT_EQ(world.config().selectedScrollFace().selected(), 1);
    // One entry means the stored choice reached the table exactly once: showing the panel did not
    // report it a second time.
    EXPECT_EQ(world.shirts, std::vector<int>{2});
    EXPECT_EQ(world.faces, std::vector<int>{1});
    // Showing them ran none of the switches: no notice, no button sound.
    EXPECT_EQ(world.popup->Once(), nullptr);
    EXPECT_EQ(world.ButtonSounds(), 0);
}

TEST_F(MenuConfigPanelsTest, TheOtherSwitchesAreStoredAtOnce) {
    Open();
    // One tap turns each of these off, so the checks below also depend on all of them starting
    // switched on.
    world.Tap(world.config().ToggleRobotInTop());
    world.Tap(world.config().ToggleMyTurnFX());
    world.Tap(world.config().ToggleMarkCards());
    ASSERT_TRUE(world.config().ToggleHideHands().isOn()) << "on by default";
    world.Tap(world.config().ToggleHideHands());
    const ConfigSystem& stored = world.stored();
    EXPECT_FALSE(stored.robotistopscore);
    EXPECT_FALSE(stored.myturnfx);
    EXPECT_FALSE(stored.markcards);
    EXPECT_FALSE(stored.hidehands);
    world.Tap(world.config().ToggleHideHands());
    EXPECT_TRUE(world.stored().hidehands);
}

TEST_F(MenuConfigPanelsTest, TheGameSpeedIsStoredAtOnceByItsButtons) {
    Open();
    TogglesController& speed = world.config().ToggleGameSpeed();
    struct Case {
        int button;
        GameSpeed speed;
    };
    // The last case returns to button 0, so the change is checked in both directions, 0 to 1 and 1
    // to 0.
    for (const Case c :
         {Case{0, GameSpeed::Relaxed}, Case{1, GameSpeed::Fast}, Case{0, GameSpeed::Relaxed}}) {
        SCOPED_TRACE(c.button);
        world.Tap(world.config().speedButton(c.button));
        // The stored record, the running configuration and the lit button have to agree after each
        // tap; a speed changed in only one of them would be lost at the next start or shown
        // wrongly.
        EXPECT_EQ(world.stored().gamespeed, c.speed);
        EXPECT_EQ(world.core().configSystem.gamespeed, c.speed);
        EXPECT_EQ(speed.value(), c.button);
    }
}

TEST(MenuConfigGameSpeed, AStoredSpeedIsShownAndANumberOfNoSpeedShowsRelaxed) {
    struct Case {
        int stored;
        int shown;
    };
    // 1 and 0 are shown as they are. 7 and -1 name no speed, so button 0, the relaxed speed, is
    // lit for them.
    for (const Case c : {Case{1, 1}, Case{0, 0}, Case{7, 0}, Case{-1, 0}}) {
        SCOPED_TRACE(c.stored);
        // A new world for each case, since the stored speed is taken up at the start and a shared
        // world would carry the previous case's record along.
        ConfigWorld world;
        ConfigSystem config;
        config.startselectlang = false;
        // The cast lets the record carry a number outside the named speeds, as a damaged one
        // might.
        config.gamespeed = static_cast<GameSpeed>(c.stored);
        world.core().preferences().SetString("configsystem", json::Write(config));
        world.Start();
        world.panels->ActionShowConfig();
        EXPECT_EQ(world.config().ToggleGameSpeed().value(), c.shown);
    }
}

TEST_F(MenuConfigPanelsTest, ATappedCardBackOrFaceReachesTheTableAndIsStored) {
    Open();
    // The start-up has already reported the stored back and face, so the lists are emptied to
    // leave only what the taps report.
    world.shirts.clear();
    world.faces.clear();
    // GetItem gives null past the last item, so this relies on each picker having at least two.
    world.Tap(*world.config().selectedScrollShirt().GetItem(1));
    world.Tap(*world.config().selectedScrollFace().GetItem(1));
    EXPECT_EQ(world.shirts, std::vector<int>{1});
    EXPECT_EQ(world.faces, std::vector<int>{1});
    EXPECT_EQ(world.stored().selectshirt, 1);
    EXPECT_EQ(world.stored().selectface, 1);
    EXPECT_EQ(world.config().selectedScrollShirt().selected(), 1);
}

TEST(MenuConfigFirstStart, InEnglishTheFacePickerMarksTheEnglishFacesTheTableGets) {
    ConfigWorld world(MenuWorld::NoLocale, MenuWorld::NoLocale);
    world.Start();
    // Calling back() on an empty vector is undefined, hence the fatal check. Only the last report
    // counts here, because the start-up may report a face before the language is settled.
    ASSERT_FALSE(world.faces.empty());
    EXPECT_EQ(world.faces.back(), 1);
    EXPECT_EQ(world.stored().selectface, 1);
    EXPECT_EQ(world.config().selectedScrollFace().selected(), 1);
}

TEST_F(MenuConfigPanelsTest, AStoredChoiceBeyondTheItemsGivesTheFirst) {
    ConfigSystem config;
    // 7 lies past the last item and -3 before the first. Both become 0 for the table and in the
    // stored record, so the bad number does not return at the next start.
    config.selectshirt = 7;
    config.selectface = -3;
    StoreConfig(config);
    Open();
    EXPECT_EQ(world.shirts, std::vector<int>{0});
    EXPECT_EQ(world.faces, std::vector<int>{0});
    EXPECT_EQ(world.stored().selectshirt, 0);
    EXPECT_EQ(world.stored().selectface, 0);
    EXPECT_EQ(world.config().selectedScrollShirt().selected(), 0);
}

TEST_F(MenuConfigPanelsTest, TheLanguageQuestionSwitchesEveryPanel) {
    Open();
    world.Tap(world.config().ButLanguage());
    ASSERT_TRUE(world.ask->shown());
    EXPECT_EQ(world.ask->title().text, "Выбор языка\nSelect language");
    const auto& buttons = world.ask->buttons();
    // The order is fixed: 0 is Russian, 1 is English and 2 is cancel. The taps below go by these
    // positions.
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(buttons[0]->label().text, "РУС");
    EXPECT_EQ(buttons[2]->label().text, "Отмена");
    world.Tap(*buttons[1]);
    EXPECT_EQ(world.language.selectlang(), Language::kEnglish);
    EXPECT_EQ(world.stored().systemlanguage, Language::kEnglish);
    EXPECT_EQ(world.config().title().text, "Settings");
    // The in-game menu has not been opened in this test, yet its text has changed: a change of
    // language reaches hidden panels too.
    EXPECT_EQ(world.submenu().ButLeave().label().text, "Leave the game");
    EXPECT_EQ(world.config().ButLanguage().label().text, "Language: English");
    // Cancelling changes nothing.
    world.Tap(world.config().ButLanguage());
    world.Tap(*world.ask->buttons()[2]);
    EXPECT_EQ(world.language.selectlang(), Language::kEnglish);
}

TEST_F(MenuConfigPanelsTest, ErasingTheSavedGamesAsksFirstAndKeepsOtherKeys) {
    Open();
    PreferenceStore& store = world.core().preferences();
    // The keys cover 0 and 1 in both positions. The key savestates_2_0 added below has the same
    // prefix but lies outside that range, and it must survive, so erasing by prefix alone would
    // fail here.
    const std::vector<std::string> erased = {"savestates_0_0", "savestates_0_1", "savestates_1_0",
                                             "savestates_1_1"};
    // The value only has to be non-empty, because the store gives an empty string for a key that
    // is gone.
    for (const std::string& key : erased) store.SetString(key, "{}");
    store.SetString("savestates_2_0", "{}");
    world.Tap(world.config().ButDropDict());
    ASSERT_TRUE(world.ask->shown());
    EXPECT_EQ(world.ask->title().text, world.texts.index69());
    world.Tap(*world.ask->buttons().back());  // cancel
    EXPECT_EQ(store.GetString("savestates_0_0"), "{}");

    world.Tap(world.config().ButDropDict());
    // The first button confirms and the last one cancels, so the same question is answered both
    // ways.
    world.Tap(*world.ask->buttons().front());
    for (const std::string& key : erased) EXPECT_EQ(store.GetString(key), "") << key;
    EXPECT_EQ(store.GetString("savestates_2_0"), "{}");
    EXPECT_EQ(world.LastNotice(), "Словарь сброшен до исходного");
}

TEST_F(MenuConfigPanelsTest, TheEndPanelPlaysAgainOrGoesBackToTheMenu) {
    Open();
    world.panels->HideConfig();
    // The main menu is hidden by hand, so that finding its button active further down proves the
    // exit brought it back.
    world.menu->SetActiveMainMenuPanel(false);
    // With false the panel comes up without the button for playing again and leaves only the way
    // back to the menu.
    world.panels->ShowEndMenu(false);
    EXPECT_TRUE(world.submenu().PanelEndMenu().activeInHierarchy());
    EXPECT_FALSE(world.submenu().ButPlayAgain().activeInHierarchy());
    world.Tap(world.submenu().ButExitToMenu());
    EXPECT_FALSE(world.submenu().PanelEndMenu().activeInHierarchy());
    EXPECT_TRUE(world.mainMenu().ButSingle().activeInHierarchy());

    world.panels->SetActiveSubmenu(true);
    world.Tap(world.submenu().ButLeave());
    // Leaving is reported once, and the in-game menu closes by itself without a call from the
    // test.
    EXPECT_EQ(world.leaves, 1);
    EXPECT_FALSE(world.submenu().PanelSubmenu().activeInHierarchy());
}

// --- names ---------------------------------------------------------------------------------------

struct NameCase {
    // Becomes the test's name suffix, so it must be unique and made of letters, digits or
    // underscores.
    const char* what;
    int row;
    std::string typed;
    std::vector<std::string> names;  // every row afterwards
    bool told;                       // the "name already taken" notice
};

class PlayerNamesTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(PlayerNamesTest, EndingAnEditChecksEveryRow) {
    ConfigWorld world;
    ConfigSystem config;
    // The list already holds a name together with its dotted form, so a clash can need more than
    // one dot, and its last entry is the default name of seat 4.
    config.playernames = {"Аня", ".Аня", "Боб", "№4"};
    world.core().preferences().SetString("configsystem", json::Write(config));
    world.Start();
    world.panels->ShowListPlayersName();
    const NameCase& c = GetParam();
    world.EditName(c.row, c.typed);
    EXPECT_EQ(world.RowTexts(), c.names);
    // The rows on screen and the stored record must match, since a corrected name shown but not
    // saved would be lost at the next start.
    EXPECT_EQ(world.stored().playernames, c.names);
    EXPECT_EQ(world.LastNotice(), c.told ? "Такое имя уже было" : "");
}

// The edited row gives way and the others keep their names. Typing "Аня" in row 3 meets "Аня" and
// then ".Аня", so it ends as "..Аня". Retyping a row's own name is no clash, letter case makes
// names different, and an empty row 2 becomes "№3", because seats count from 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerNamesTest,
    ::testing::Values(NameCase{"Renamed", 3, "Дима", {"Аня", ".Аня", "Боб", "Дима"}, false},
                      NameCase{"TakenOnce", 2, "Боб", {"Аня", ".Аня", "Боб", "№4"}, false},
                      NameCase{"TakenGetsADot", 3, "Боб", {"Аня", ".Аня", "Боб", ".Боб"}, true},
                      NameCase{"DottedTooGetsTwo", 3, "Аня", {"Аня", ".Аня", "Боб", "..Аня"}, true},
                      NameCase{"CaseCounts", 3, "боб", {"Аня", ".Аня", "Боб", "боб"}, false},
                      NameCase{"EmptyGetsTheSeat", 2, "", {"Аня", ".Аня", "№3", "№4"}, false},
                      NameCase{"EarlierRowEdited", 0, "Боб", {".Боб", ".Аня", "Боб", "№4"}, true}),
    [](const auto& tc) { return std::string(tc.param.what); });

TEST(PlayerNamesPanelTest, RowsFollowTheStoredCountAndTheirRoles) {
    ConfigWorld world;
    world.Start();
    world.panels->ShowListPlayersName();
    const auto& rows = world.names().prefPlayerNamescorelist();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].SubText->text, "Игрок");
    EXPECT_EQ(rows[1].SubText->text, "Робот");
    // The player's own row has an invisible button background, while a robot's row is tinted at
    // 0.4.
    EXPECT_EQ(rows[0].button->color.a, 0.0f);
    EXPECT_FLOAT_EQ(rows[1].button->color.a, 0.4f);
    // The content is as high as its four rows plus 100 units of spare room below, and the list
    // opens unscrolled.
    EXPECT_FLOAT_EQ(world.names().list().content().Size().y, 4 * PlayerNamePanel::kRowHeight + 100);
    EXPECT_EQ(world.names().list().Offset(), 0);
    // A second showing rebuilds the rows instead of adding to them.
    world.panels->ShowListPlayersName();
    EXPECT_EQ(world.names().prefPlayerNamescorelist().size(), 4u);
}

TEST(PlayerNamesPanelTest, TwinsInADamagedRecordAreSeparatedWithoutAnEditedRow) {
    ConfigWorld world;
    ConfigSystem config;
    // The rows are settled from the top, each against all the others. Row 0 finds twins below and
    // takes one dot, row 1 then needs two and row 2 three. By row 3 nobody else holds the plain
    // name, so it stays.
    config.playernames = {"Ли", "Ли", "Ли", "Ли"};
    world.core().preferences().SetString("configsystem", json::Write(config));
    world.Start();
    world.panels->ShowListPlayersName();
    world.names().ActionOnEndEditNames("");  // no row has been touched
    EXPECT_EQ(world.RowTexts(), (std::vector<std::string>{".Ли", "..Ли", "...Ли", "Ли"}));
}

TEST(PlayerNamesPanelTest, AVeryLongNameIsKeptAndDrawnInsideItsRow) {
    ConfigWorld world;
    world.Start();
    world.panels->ShowListPlayersName();
    // Parentheses matter: they ask for 200 copies of a wide letter, while braces would be read as
    // a list of characters.
    const std::string longName(200, 'W');
    world.EditName(1, longName);
    EXPECT_EQ(world.stored().playernames[1], longName);
    const TextInput& input = *world.names().prefPlayerNamescorelist()[1].InputField;
    // The stored name is not shortened. Clipping confines the drawing to the field, and the
    // field's right edge must not pass the row's.
    EXPECT_TRUE(input.clipChildren);
    const Rect row = world.names().prefPlayerNamescorelist()[1].button->WorldBounds();
    const Rect field = input.WorldBounds();
    EXPECT_LE(field.x + field.w, row.x + row.w);
}

// --- the picker alone ----------------------------------------------------------------------------

class SelectedScrollTest : public ::testing::Test {
protected:
    // The items go into the layer before Make, which lays out what it finds there. The frame is
    // 400 wide, and each item takes 80 plus a gap of 10, so the six do not fit and the content has
    // to scroll.
    SelectedScrollTest() {
        scene.SetScreenSize({720, 1280});
        frame.sizeDelta = {400, 150};
        picker = &frame.AddComponent<SelectedScroll>();
        for (int i = 0; i < 6; ++i) {
            Button& item = picker->Buttlayer->Add<Button>("item" + std::to_string(i));
            item.sizeDelta = {200, 300};
            item.scale = {0.4f, 0.4f, 1};  // 80 wide on screen
        }
        picker->Make();
        picker->onSelected.Add([this](int i) { reported.push_back(i); });
    }
    // Falls below 0 as the content moves left to bring later items into view.
    float ContentX() { return picker->Scroll->content().anchoredPosition.x; }

    // The order of these members matters: the scene needs the scheduler, and the frame is made
    // inside the scene.
    Scheduler scheduler;
    Scene scene{scheduler};
    Node& frame = scene.Root().Add<Node>("picker");
    SelectedScroll* picker = nullptr;
    std::vector<int> reported;
};

TEST_F(SelectedScrollTest, ItemsLieInARowAndTheContentCoversThem) {
    EXPECT_EQ(picker->Count(), 6);
    EXPECT_FLOAT_EQ(picker->GetItem(0)->anchoredPosition.x, 10);
    // Items start at 10 and follow every 90, so item 2 is at 10 + 2 * 90 = 190. The last one
    // starts at 460 and ends at 540, and a margin of 10 makes the content 550 wide.
    EXPECT_FLOAT_EQ(picker->GetItem(2)->anchoredPosition.x, 190);
    EXPECT_FLOAT_EQ(picker->Scroll->content().Size().x, 5 * 90 + 10 + 80 + 10);
    EXPECT_EQ(picker->GetItem(6), nullptr);
    // Made again, it neither doubles the items nor the taps' reports.
    picker->Make();
    EXPECT_EQ(picker->Count(), 6);
    // A second listener left by the repeated Make would report this click twice.
    picker->GetItem(1)->onClick.Invoke();
    EXPECT_EQ(reported, std::vector<int>{1});
}

TEST_F(SelectedScrollTest, MarkingCentresTheItemWithinTheContentsBounds) {
    picker->SelecterOnWithoutNotify(3);  // item 3 at 280, 80 wide: centred at x = 200 - 320
    EXPECT_FLOAT_EQ(picker->TargetX(), -120);
    EXPECT_FLOAT_EQ(ContentX(), 0);  // gliding, not jumping
    scene.Frame(0.1f);
    EXPECT_GT(ContentX(), -120);
    EXPECT_LT(ContentX(), 0);
    // Five frames of 0.05 s after the first 0.1 s make 0.35 s, by which time the glide has
    // arrived.
    for (int i = 0; i < 5; ++i) scene.Frame(0.05f);
    EXPECT_FLOAT_EQ(ContentX(), -120);
    picker->SelecterOnWithoutNotify(5);  // the last one stops at the right edge
    // Item 5 has its centre at 500, so centring it would need 200 - 500 = -300. The content ends
    // at 550, so the target stops at -150. For item 0 the sum gives 150, which is held at 0.
    EXPECT_FLOAT_EQ(picker->TargetX(), 400 - 550);
    picker->SelecterOnWithoutNotify(0);
    EXPECT_FLOAT_EQ(picker->TargetX(), 0);
    EXPECT_TRUE(reported.empty());
}

TEST_F(SelectedScrollTest, AnItemBeyondTheLastMarksTheFirst) {
    // Marking 4 first moves the mark away from the first item, so finding 0 afterwards is the
    // result of asking for 9.
    picker->Selecter(4);
    picker->Selecter(9);
    EXPECT_EQ(picker->selected(), 0);
    EXPECT_FLOAT_EQ(picker->Checker->anchoredPosition.x, 10 - 6);
    EXPECT_EQ(reported, (std::vector<int>{4, 9}));  // the listener gets what was asked for
}

TEST_F(SelectedScrollTest, HiddenItJumpsStraightToTheTarget) {
    picker->SelecterOnWithoutNotify(3);
    // One short frame leaves the glide unfinished, so hiding the frame has something to complete.
    scene.Frame(0.05f);
    frame.SetActive(false);
    EXPECT_FLOAT_EQ(ContentX(), -120);
    // While hidden there is no glide at all: the content is at its new place without a frame being
    // run.
    picker->SelecterOnWithoutNotify(5);
    EXPECT_FLOAT_EQ(ContentX(), -150);
}

}  // namespace
}  // namespace torva::test
