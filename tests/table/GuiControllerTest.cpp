// The head-up display on the whole headless application: the game information, the last event's
// sound and notice, the mascot's one line, the timer field and the board colour's fade.
#include <algorithm>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/GameScreen.h"
#include "app/GameWorld.h"
#include "core/CoreController.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/TempFolder.h"
#include "engine/audio/RecordingSoundDevice.h"
#include "menus/MenuController.h"
#include "menus/MenuGameSettings.h"
#include "table/GuiController.h"
#include "tests/e2e/TableDriver.h"
#include "ui/Language.h"
#include "ui/PopupMessage.h"

namespace torva::test {
namespace {

// The folder is declared before the world and so is removed after it, when the application no
// longer uses it. The sound pointer does not own the device and is valid only while the world
// lives.
class GuiControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameWorldOptions options = HeadlessGame(folder, 3);
        // The hook has to be set before the options are moved into the world, which opens its
        // sound device through it. The raw pointer is taken before the device is handed over, as
        // later there is nothing here to take it from.
        options.openSound = [this](Log&, std::function<double()> now) {
            auto device = std::make_unique<RecordingSoundDevice>(std::move(now));
            sound = device.get();
            return device;
        };
        world = std::make_unique<GameWorld>(std::move(options));
        // The tests compare whole texts such as "Rubber" and "No score, redeal", so the language
        // has to be fixed.
        world->language().SetLanguage(Language::kEnglish);
    }

    // Starts a game through the menu's own actions, in the order a player would use them.
    // playersIndex is the entry in the drop-down list and not the number of players: entry 1 gives
    // a table that has a playerslist[2].
    void Start(GameName variant, int playersIndex) {
        MenuController& menu = world->menu();
        menu.menuGameSettings().ActionToggleGame(ToInt(variant));
        menu.ActionPreparePanelStartSetting(GameType::Single);
        menu.menuGameSettings().ActionDropPlayersCount(playersIndex);
        menu.ActionStartSettingGame();
        world->Frame(0.1f);
    }

    // Counts since the last ClearRecords, so a test clears the records before the step it wants to
    // measure.
    int Plays(const std::string& clip) const {
        const auto plays = sound->Plays();
        return static_cast<int>(std::count_if(
            plays.begin(), plays.end(), [&](const SoundRecord& r) { return r.clip == clip; }));
    }
    bool NoticeShows(const std::string& text) const {
        for (Node* notice : world->popup().messagelist()) {
            if (auto* plate = notice->GetComponent<PopupNotice>();
                plate && plate->text.text == text) {
                return true;
            }
        }
        return false;
    }
    GuiController& gui() { return world->table().gui(); }
    GameState& state() { return world->core().gameState; }
    // Looked up by path on each call and not kept. The cast is unchecked, so the path has to exist
    // and lead to a Label.
    Label& Info() { return *static_cast<Label*>(world->table().root().Find("topbar/countrobber")); }
    Label& Title() { return *static_cast<Label*>(world->table().root().Find("topbar/countcards")); }

    TempFolder folder{"torva-hud"};
    RecordingSoundDevice* sound = nullptr;
    std::unique_ptr<GameWorld> world;
};

TEST_F(GuiControllerTest, TheGameInformationShowsTheRubberOrThePenaltiesAgainstTheirLimit) {
    Start(GameName::Torva, 1);
    EXPECT_EQ(Info().text, "Rubber\n1/11");
    state().gameTurn.rubber = 4;
    gui().UpdateGameInfo();
    EXPECT_EQ(Info().text, "Rubber\n4/11");

    Start(GameName::Krevel, 1);
    // The points go to a player other than the first, so the text cannot come from seat 0 alone.
    state().players.playerslist[2].datagamescore.score = 5;
    gui().UpdateGameInfo();
    EXPECT_EQ(Info().text, "Penalties\n5/12");

    // Choosing the variant of the next game changes nothing of the running one.
    world->menu().menuGameSettings().ActionToggleGame(ToInt(GameName::Torva));
    gui().UpdateGameInfo();
    world->table().RefreshTexts();
    EXPECT_EQ(Info().text, "Penalties\n5/12");
    EXPECT_EQ(Title().text, "Krevel");
}

TEST_F(GuiControllerTest, TheLastEventSoundsOnceAndANoScoreDealIsAnnounced) {
    Start(GameName::Torva, 1);
    struct Case {
        GameHistoryEnyEvent event;
        int combo;
        int nextturn;
        bool notice;
    };
    for (const Case& c : {Case{GameHistoryEnyEvent::noscore, 1, 0, true},
                          Case{GameHistoryEnyEvent::point31, 0, 1, false},
                          Case{GameHistoryEnyEvent::smallmoskva, 1, 0, false},
                          Case{GameHistoryEnyEvent::none, 0, 0, false}}) {
        // Sounds and notices of the previous row, or of the game's start, would be counted again;
        // the frame lets the table settle before the next event is set.
        sound->ClearRecords();
        world->popup().DestroyAllPop();
        world->Frame(0.1f);
        state().gameTurn.gameHistory.anyevent = c.event;
        gui().UpdateGameGUI();
        EXPECT_EQ(Plays("cardcombo"), c.combo) << ToInt(c.event);
        EXPECT_EQ(Plays("nextturn"), c.nextturn) << ToInt(c.event);
        EXPECT_EQ(NoticeShows("No score, redeal"), c.notice) << ToInt(c.event);
        EXPECT_EQ(state().gameTurn.gameHistory.anyevent, GameHistoryEnyEvent::none)
            << "the event is announced once";
    }
}

TEST_F(GuiControllerTest, TheMascotSpeaksAtMostOnceAndNeverWhenSilenced) {
    Start(GameName::Torva, 1);
    auto bubbles = [&] { return world->popup().OnceMessage() != nullptr; };
    // With the flag at 0 even thirty calls must stay silent, which a chance of one in three would
    // hardly ever allow.
    gui().ActivePimmoVoice = 0;
    for (int i = 0; i < 30; ++i) gui().PimmoSay();
    EXPECT_FALSE(bubbles());
    bool spoke = false;
    for (int tries = 0; tries < 60 && !spoke; ++tries) {
        // Every call uses the flag up, whether or not the mascot speaks, so it is set again for
        // each try. Sixty misses in a row have a chance of (2/3)^60, less than one in ten billion.
        gui().ActivePimmoVoice = 1;
        gui().PimmoSay();
        EXPECT_EQ(gui().ActivePimmoVoice, 0);
        spoke = bubbles();
    }
    EXPECT_TRUE(spoke) << "one chance in three, sixty times";
}

TEST_F(GuiControllerTest, TheTimerFieldShowsZeroAsNoLimit) {
    Start(GameName::Torva, 1);
    Label& timer = world->table().timerLabel();
    gui().SetTimerText("0", {1, 0, 0, 1});
    EXPECT_EQ(timer.text, "--:--");
    gui().SetTimerText("00:15", {1, 0, 0, 1});
    EXPECT_EQ(timer.text, "00:15");
    // The form without a text changes only the colour and leaves the time as it stands.
    gui().SetTimerText({0, 1, 0, 1});
    EXPECT_EQ(timer.text, "00:15");
    EXPECT_FLOAT_EQ(timer.color.g, 1);
}

TEST_F(GuiControllerTest, ABoardColourIsStoredAndFadedToAndABadStoredOneFallsBackToTheFirst) {
    Image& board = *static_cast<Image*>(world->table().root().Find("board"));
    // A copy, because the board's own colour changes during the fade.
    const Color from = board.color;
    gui().SetBoardBGColor(2);
    EXPECT_EQ(world->core().configSystem.boardbgcolor, 2);
    auto wait = [&](double seconds) {
        // The small margin absorbs the rounding of the repeated 0.05, so that 0.3 s gives six
        // frames and never a seventh.
        for (double t = 0; t < seconds - 1e-6; t += 0.05) world->Frame(0.05f);
    };
    wait(0.3);  // the fade starts with the next frame
    const Color to = gui().colorBG[2];
    EXPECT_NE(board.color.r, from.r);
    EXPECT_NE(board.color.r, to.r) << "half way, not there yet";
    wait(0.3);
    EXPECT_FLOAT_EQ(board.color.r, to.r);
    EXPECT_FLOAT_EQ(board.color.b, to.b);

    world->core().configSystem.boardbgcolor = 99;
    // Without an argument the stored index is used and the colour is set at once, so no frame has
    // to run before the check. Index 99 has no colour, and the first one takes its place.
    gui().SetBoardBGColor();
    EXPECT_FLOAT_EQ(board.color.r, gui().colorBG[0].r);
}

}  // namespace
}  // namespace torva::test
