// The players' places and the results panel drawn through the real painter with the game's
// pictures, saved for people to look at and checked where the turn ring, a name and the local
// player's place number must show.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "menus/MenuScore.h"
#include "menus/ResultGame.h"
#include "table/GUIPlacePlayers.h"
#include "table/PlayerGUI.h"
#include "table/PlayerIconGUI.h"
#include "table/art/CardArt.h"
#include "tests/support/DrawSupport.h"
#include "tests/support/TestWorld.h"
#include "ui/Language.h"
#include "ui/LocalizationText.h"
#include "ui/ScreenTexts.h"

namespace torva::test {
namespace {

// Its green of 0.35 is well under the 0.7 the ring test asks for, so bare board is never counted
// as ring.
constexpr Color kBoard{0.10f, 0.35f, 0.22f, 1};

class PlacesDrawTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests can use the painter
    // without checking it. Text is measured by the same painter that draws it, so the layout fits
    // the drawn letters.
    void SetUp() override {
        ASSERT_TRUE(painter);
        ASSERT_TRUE(CardArt::DrawAll(*painter));
        scene.SetScreenSize({720, 1280});
        scene.SetTextMeasure(painter.get());
        panel.Stretch();
        const std::vector<std::string> names = {"Александр", "Bob", "Maximilian Long", "Ира"};
        SetUpTable(world.state(), 4, MakeCard(3, 6));
        for (int seat = 0; seat < 4; ++seat) {
            Player& player = world.state().players.playerslist[static_cast<size_t>(seat)];
            player.dataplayer.playername = names[static_cast<size_t>(seat)];
            // Gives 0, 7, 14 and 21, so each seat shows a different score.
            player.datagamescore.score = seat * 7;
            player.datagamescore.subscore = seat;
        }
        places.MakePlayers();
        places.SetPlacePlayers();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) scene.Frame(1.0f / 60);
    }
    // The picture is captured after drawing and returned for the pixel checks. Saving uses EXPECT
    // because a fatal assertion cannot be used in a function that returns a value.
    SurfacePtr Shot(const std::string& file) {
        scene.Draw(*painter, kBoard);
        EXPECT_TRUE(painter->SavePng((ArtefactFolder() / file).string()));
        return painter->Capture();
    }
    // Fractions are cut off to whole pixels. The painter and the scene have the same size, 720 by
    // 1280, so a node's rectangle can be used on the picture directly.
    static SDL_Rect PixelsOf(const Node& node) {
        const Rect r = QuadOf(node).rect;
        return {static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.w),
                static_cast<int>(r.h)};
    }

    // Declared before the scene, which measures text through it, so it is destroyed after the
    // scene. The places come last because they refer to the world, the panel and the texts.
    std::unique_ptr<SdlPainter> painter = MakePainter(720, 1280);
    TestWorld world;
    Scheduler sched;
    Scene scene{sched};
    Node& panel = scene.Root().Add<Node>("PanelPlayersIcons");
    Language language;
    LocalizationText texts{language};
    ScreenTexts labels{language};
    GUIPlacePlayers places{world.core(), panel, texts, world.random()};
};

TEST_F(PlacesDrawTest, TheTurnRingAndTheNamesShow) {
    GameState& state = world.state();
    state.gameTurn.playerturnindex = 0;
    state.gameTurn.playertrickindex = 2;
    state.gameTurn.turnPlayers[1].turnevent = PlayerTurnEvent::Pass;
    state.players.playerslist[2].datagamescore.messageevent = GameHistoryEnyEvent::moskva;
    state.players.playerslist[3].netdatalogin.status = PlayerNetStatus::leftgame;
    for (int seat = 1; seat < 4; ++seat) places.SetLogoPimmo(state.players.playerslist[seat]);
    places.UpdatePlayers();
    places.ShowTurnPlayer();
    // 60 frames of 1/60 s let one second pass, so the picture is not taken at the very start of an
    // animation.
    Frames(60);
    SurfacePtr shot = Shot("places.png");
    ASSERT_TRUE(shot);

    const PlayerIconGUI& bottom = places.GetPlayerGui(0)->playerIconGUI;
    // Bright green with little red and limited blue.
    const auto ring = [](Color c) { return c.g > 0.7f && c.r < 0.5f && c.b < 0.6f; };
    EXPECT_GT(CountPixels(*shot, PixelsOf(bottom.turn), ring), 500);
    const PlayerIconGUI& top = places.GetPlayerGui(2)->playerIconGUI;
    EXPECT_EQ(CountPixels(*shot, PixelsOf(top.turn), ring), 0);
    // Seat 3, marked as having left the game, is not measured.
    for (int seat = 0; seat < 3; ++seat) {
        const Node& name = places.GetPlayerGui(seat)->name;
        EXPECT_GT(CountPixels(*shot, PixelsOf(name), IsDark), 60) << "name of seat " << seat;
    }
}

TEST_F(PlacesDrawTest, TheResultsPanelShowsEveryCard) {
    MenuScore score{world.core(), scene.Root(), places, texts, labels};
    std::vector<Player*> order;
    // Taken by reference, so the pointers lead to the players in the state; a copy would leave
    // them dangling after each turn of the loop.
    for (Player& player : world.state().players.playerslist) order.push_back(&player);
    score.ShowResult(order);
    Frames(90);
    SurfacePtr shot = Shot("results.png");
    ASSERT_TRUE(shot);
    const std::vector<PlayerGUI*> cards = score.resultGame.playersguilist();
    ASSERT_EQ(cards.size(), 4u);
    const auto yellow = [](Color c) { return Near(c, {1.0f, 0.92f, 0.016f, 1}, 0.08f); };
    // The first card belongs to seat 0, and only its place number may have the yellow ground. The
    // second card is the counter-check that the colour is not on every card.
    EXPECT_GT(CountPixels(*shot, PixelsOf(cards[0]->placebg), yellow), 300);
    EXPECT_EQ(CountPixels(*shot, PixelsOf(cards[1]->placebg), yellow), 0);
    for (const PlayerGUI* card : cards) {
        EXPECT_GT(CountPixels(*shot, PixelsOf(card->name), IsDark), 60);
    }
}

}  // namespace
}  // namespace torva::test
