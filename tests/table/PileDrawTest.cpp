// Card views drawn through the real painter with the game's pictures: a pile at rest leaves its
// buried cards out, a card travelling off the pile (turning as it goes) is drawn wherever it is,
// and every frame is the same as drawing each node in order without leaving anything out.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Image.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "table/GuiCard.h"
#include "table/art/CardArt.h"
#include "tests/support/DrawSupport.h"

namespace torva::test {
namespace {

constexpr Color kBoard{0.10f, 0.36f, 0.22f, 1};
constexpr float kFrame = 1.0f / 60;

class PileDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(painter);
        ASSERT_TRUE(CardArt::DrawAll(*painter));
        scene.SetScreenSize({720, 1280});
    }

    // A pile as the deck lies: each card half a unit further up and left, the last on top.
    std::vector<GuiCard*> MakePile(int count) {
        std::vector<GuiCard*> pile;
        for (int k = 0; k < count; ++k) {
            GuiCard& card = scene.Root().Add<GuiCard>("card" + std::to_string(k));
            card.SetGuiCell();
            card.SetProportionsScaleX(110);
            card.face.sprite =
                CardArt::FaceName(CardSet::English, CardArt::CardIndex(k % 4, 6 + k % 9));
            card.shirt.sprite = CardArt::BackName(0);
            card.FaceUp(k == count - 1);
            const float step = static_cast<float>(k) * 0.5f;
            card.TravelTo({-step, step}, {0, 0, 0}, card.startScale);
            card.FinishAnimations();
            pile.push_back(&card);
        }
        return pile;
    }

    void DrawByHand(Node& node) {
        if (!node.activeSelf() || node.destroyed() || node.alpha <= 0) return;
        node.Draw(*painter);
        for (const auto& child : node.children()) DrawByHand(*child);
    }

    // The frame through the scene, which may leave hidden parts out, and the same frame drawn
    // node by node with nothing left out, must not differ in a pixel.
    SurfacePtr DrawAndCompare(const std::string& what) {
        scene.Draw(*painter, kBoard);
        SurfacePtr planned = painter->Capture();
        painter->Present();
        painter->Clear(kBoard);
        DrawByHand(scene.Root());
        const SurfacePtr plain = painter->Capture();
        int differing = 0;
        for (int y = 0; y < planned->h; ++y) {
            for (int x = 0; x < planned->w; ++x) {
                if (!(PixelOf(*planned, x, y) == PixelOf(*plain, x, y))) ++differing;
            }
        }
        EXPECT_EQ(differing, 0) << what;
        return planned;
    }

    static SDL_Rect PixelsOf(const Node& node) {
        const Rect r = QuadOf(node).rect;
        return {static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.w),
                static_cast<int>(r.h)};
    }
    static int NotBoard(const SDL_Surface& shot, const SDL_Rect& area) {
        return CountPixels(shot, area, [](Color c) { return !Near(c, kBoard, 0.02f); });
    }

    std::unique_ptr<SdlPainter> painter = MakePainter(720, 1280);
    Scheduler sched;
    Scene scene{sched};
};

TEST_F(PileDrawTest, TheBuriedCardsOfAPileAtRestAreLeftOut) {
    const std::vector<GuiCard*> pile = MakePile(20);
    for (int warm = 0; warm < 3; ++warm) scene.Draw(*painter, kBoard);
    const long long before = painter->LeftOutPixels();
    DrawAndCompare("a pile at rest");
    const SDL_Rect card = PixelsOf(*pile.back());
    // Nineteen buried cards and their shadows: most of each is left out.
    EXPECT_GT(painter->LeftOutPixels() - before, 19LL * card.w * card.h);
}

TEST_F(PileDrawTest, ACardTravellingOffThePileIsDrawnWhereverItIs) {
    const std::vector<GuiCard*> pile = MakePile(10);
    for (int warm = 0; warm < 3; ++warm) scene.Draw(*painter, kBoard);
    // The bottom card, drawn first and so under every other one, leaves to the right, turning.
    GuiCard& leaving = *pile.front();
    const SDL_Rect atRest = PixelsOf(*pile.back());
    leaving.TravelTo({300, 0}, {0, 0, 30}, leaving.startScale);
    for (int frame = 1; frame <= 18; ++frame) {
        sched.Tick(kFrame);
        const SurfacePtr shot = DrawAndCompare("frame " + std::to_string(frame));
        if (frame == 9) {
            // Halfway, for people to look at; the painter holds the frame drawn by hand.
            EXPECT_TRUE(painter->SavePng((ArtefactFolder() / "pile-travel.png").string()));
        }
        // Where it is now, clear of the pile, the card shows.
        SDL_Rect now = PixelsOf(leaving.shirt);
        const int pileRight = atRest.x + atRest.w + 12;  // the shadows reach a little further
        const int clear = now.x + now.w - std::max(now.x, pileRight);
        if (clear < 30) continue;
        now.w = clear - 10;
        now.x = std::max(now.x, pileRight) + 5;
        now.y += now.h / 3;
        now.h /= 3;
        EXPECT_GT(NotBoard(*shot, now), now.w * now.h * 3 / 4) << "frame " << frame;
    }
    EXPECT_EQ(leaving.anchoredPosition, (Vec2{300, 0}));
}

}  // namespace
}  // namespace torva::test
