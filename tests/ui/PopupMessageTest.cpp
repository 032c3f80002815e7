// The notice queue, the separate notice and the speech bubble, headless on a 50 Hz virtual clock.
// The notice template fades in over 0.3 s, holds 2 s and fades out over 0.5 s.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Enums.h"
#include "engine/Event.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "tests/support/TestWorld.h"
#include "ui/PopupMessage.h"

namespace torva::test {
namespace {

// Steps a popup service frame by frame and compares positions, opacity and destroy events at
// chosen moments. SetTextFast puts notices in messagelist, oldest first; when the front one goes,
// the rest move up and the next gets its turn. The separate notice and the bubble have slots of
// their own, Once and OnceMessage, outside that list. Time passes only through Seconds, so the
// moment of a check is the sum of the calls before it. Removed views are recorded in the order of
// their events.
constexpr float kFrame = 0.02f;

class PopupTest : public ::testing::Test {
protected:
    // The body runs after all members are built, popup included, so the layout must be in place
    // before a test sends its first notice and not before popup exists.
    PopupTest() {
        scene.SetScreenSize({720, 1280});
        content.SetAnchors({0, 1}, {1, 1});
        content.pivot = {0.5f, 1};
        content.sizeDelta = {0, 400};
        playersArea.Stretch();
        popupDestroy.Add([this](Node* view) { destroyed.push_back(view); });
    }

    // Adding 0.5 rounds to the nearest frame count, as the plain cast would drop a frame when the
    // quotient falls just short of a whole number. 0.3 s gives 15 frames.
    void Seconds(double seconds) {
        const int frames = static_cast<int>(seconds / kFrame + 0.5);
        for (int i = 0; i < frames; ++i) scene.Frame(kFrame);
    }
    // True once the removal of a notice is under way, which includes its full reading time at the
    // front. It can be true while the notice is still fully opaque.
    static bool Fading(Node* view) { return view->GetComponent<PopupNotice>()->isdestroy; }
    // Rows are a notice height plus 5 apart, starting 10 below the top. For a height h, row 0 is
    // at -10, row 1 at -h - 15 and row 2 at -2h - 20.
    float QueueY(size_t i) const { return -(kPopupSize.y + 5) * static_cast<float>(i) - 10; }

    TestWorld world;
    Scheduler sched;
    Scene scene{sched};
    Node& content = scene.Root().Add<Node>("content");
    Node& playersArea = scene.Root().Add<Node>("players");
    std::vector<Vec2> places{{100, 300}, {360, 900}, {700, 600}};
    Event<Node*> popupDestroy;
    std::vector<Node*> destroyed;  // compared only, never followed
    int sounds = 0;
    // Declared last, so everything handed to it already exists, and it is destroyed before the
    // things it uses.
    PopupMessage popup{world.core(),
                       content,
                       playersArea,
                       [this](int seat) -> std::optional<Vec2> {
                           // An empty optional means the seat has no place. The negative test
                           // comes first, as the cast to size_t would turn -1 into a huge index.
                           if (seat < 0 || seat >= static_cast<int>(places.size())) return {};
                           return places[static_cast<size_t>(seat)];
                       },
                       popupDestroy,
                       [this] { ++sounds; }};
};

TEST_F(PopupTest, ColourCodes) {
    struct Case {
        int code;
        Color colour;
    };
    // Codes 0 and 1 are both white, and so are the unknown codes 5 and -1.
    const Case cases[] = {{0, Color::White()},
                          {1, Color::White()},
                          {2, {0.851f, 0.9976535f, 1.0f, 1}},
                          {3, {1.0f, 0.9215686f, 0.01568628f, 1}},
                          {4, {1, 0, 0, 1}},
                          {5, Color::White()},
                          {-1, Color::White()}};
    for (const Case& c : cases)
        EXPECT_EQ(PopupMessage::TransColor(NoticeColour{c.code}), c.colour) << c.code;
}

TEST_F(PopupTest, ASingleNoticeFadesInHoldsAndFadesOutByItself) {
    popup.SetTextFast("hello", NoticeColour::Yellow);
    ASSERT_EQ(popup.messagelist().size(), 1u);
    Node* view = popup.messagelist()[0];
    auto* notice = view->GetComponent<PopupNotice>();
    EXPECT_EQ(notice->text.text, "hello");
    EXPECT_EQ(notice->bgimage.color, PopupMessage::TransColor(NoticeColour::Yellow));
    EXPECT_EQ(view->anchoredPosition, (Vec2{0, QueueY(0)}));
    EXPECT_FLOAT_EQ(view->alpha, 0);

    // About halfway through the 0.3 s fade-in. The wide limits leave room for the easing curve and
    // for a frame of difference.
    Seconds(0.16);
    EXPECT_GT(view->alpha, 0.3f);
    EXPECT_LT(view->alpha, 0.7f);
    Seconds(2.0);  // 2.16 s: holding
    EXPECT_FLOAT_EQ(view->alpha, 1);
    // The fade-out starts at 0.3 + 2 = 2.3 s, so this moment is 0.26 s into its 0.5 s. The whole
    // life ends at 2.8 s, just before the last check.
    Seconds(0.4);  // 2.56 s: fading out
    EXPECT_GT(view->alpha, 0.0f);
    EXPECT_LT(view->alpha, 1.0f);
    EXPECT_TRUE(destroyed.empty());
    Seconds(0.3);  // 2.86 s
    EXPECT_TRUE(popup.messagelist().empty());
    // Leaving the list is not enough: the node must also be gone from its parent.
    EXPECT_TRUE(content.children().empty());
    EXPECT_EQ(destroyed, std::vector<Node*>{view});
}

TEST_F(PopupTest, ThreeNoticesAreReadOneAfterAnother) {
    popup.SetTextFast("one", NoticeColour::White);
    popup.SetTextFast("two", NoticeColour::White);
    popup.SetTextFast("three", NoticeColour::White);
    // A copy, because the list shrinks as notices go and the tests still need the old pointers for
    // comparison.
    const std::vector<Node*> views = popup.messagelist();
    ASSERT_EQ(views.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(views[i]->anchoredPosition, (Vec2{0, QueueY(i)}));
    EXPECT_TRUE(Fading(views[0]));  // hurried when the third came
    EXPECT_FALSE(Fading(views[1]));
    EXPECT_FALSE(Fading(views[2]));

    Seconds(0.1);
    EXPECT_LT(views[0]->alpha, 0.7f);  // its quick fade is 0.2 s
    Seconds(0.14);                     // 0.24 s: the first is gone
    EXPECT_EQ(destroyed, std::vector<Node*>{views[0]});
    EXPECT_EQ(popup.messagelist(), (std::vector<Node*>{views[1], views[2]}));
    EXPECT_TRUE(Fading(views[1]));  // its turn
    EXPECT_FALSE(Fading(views[2]));

    // Long enough for the two remaining notices to slide up one row each. The third takes row 1,
    // not row 0, as the second is still being read.
    Seconds(0.4);  // 0.64 s: the queue has closed up
    EXPECT_EQ(views[1]->anchoredPosition, (Vec2{0, QueueY(0)}));
    EXPECT_EQ(views[2]->anchoredPosition, (Vec2{0, QueueY(1)}));
    EXPECT_FLOAT_EQ(views[1]->alpha, 1);  // read for its full time

    Seconds(1.9);  // 2.54 s: the second's fade-out has begun, the third still waits
    EXPECT_LT(views[1]->alpha, 1.0f);
    EXPECT_FALSE(Fading(views[2]));
    Seconds(0.3);  // 2.84 s
    EXPECT_EQ(destroyed, (std::vector<Node*>{views[0], views[1]}));
    EXPECT_TRUE(Fading(views[2]));
    Seconds(0.4);
    EXPECT_EQ(views[2]->anchoredPosition, (Vec2{0, QueueY(0)}));

    Seconds(2.4);
    EXPECT_EQ(destroyed, (std::vector<Node*>{views[0], views[1], views[2]}));
    EXPECT_TRUE(popup.messagelist().empty());
}

TEST_F(PopupTest, ANoticeAlreadyFadingIsNotRestarted) {
    popup.SetTextFast("one", NoticeColour::White);
    popup.SetTextFast("two", NoticeColour::White);
    popup.SetTextFast("three", NoticeColour::White);
    Seconds(0.1);
    const std::vector<Node*> views = popup.messagelist();
    // The second is hurried (0.3 s); the first keeps its fade.
    popup.SetTextFast("four", NoticeColour::White);
    EXPECT_TRUE(Fading(views[1]));
    // A restart at 0.1 s with the new 0.3 s fade would keep the first notice until 0.4 s, so its
    // absence at 0.22 s shows that its old fade went on.
    Seconds(0.12);  // 0.22 s
    EXPECT_EQ(destroyed, std::vector<Node*>{views[0]});
    EXPECT_LT(views[1]->alpha, 1.0f);  // still on its quick fade, not held at full
    // The second was hurried at 0.1 s for 0.3 s and ends at 0.4 s. Becoming the front notice in
    // between must not give it a full reading time.
    Seconds(0.2);                      // 0.42 s
    EXPECT_EQ(destroyed, (std::vector<Node*>{views[0], views[1]}));
    const std::vector<Node*> left = popup.messagelist();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0], views[2]);
    EXPECT_TRUE(Fading(left[0]));
    EXPECT_FALSE(Fading(left[1]));
}

TEST_F(PopupTest, SeparateNoticeLiesBelowTheQueueAndReplacesItsPredecessor) {
    popup.SetTextFast("one", NoticeColour::White);
    popup.SetTextFast("two", NoticeColour::White);
    popup.SetOnceFastText("first", NoticeColour::Cyan);
    Node* first = popup.Once();
    ASSERT_NE(first, nullptr);
    // The row index equals the queue length: rows 0 and 1 are taken, so it lies in row 2.
    EXPECT_EQ(first->anchoredPosition, (Vec2{0, QueueY(2)}));
    EXPECT_EQ(first->GetComponent<PopupNotice>()->bgimage.color,
              PopupMessage::TransColor(NoticeColour::Cyan));
    EXPECT_EQ(popup.messagelist().size(), 2u);

    popup.SetOnceFastText("second", NoticeColour::White);
    EXPECT_NE(popup.Once(), first);
    // Raised within the call that replaces it, before any frame has run.
    EXPECT_EQ(destroyed, std::vector<Node*>{first});
    // The separate notice is no part of the queue: nothing closed up or hurried.
    const std::vector<Node*> views = popup.messagelist();
    ASSERT_EQ(views.size(), 2u);
    EXPECT_FALSE(Fading(views[0]));
    EXPECT_FALSE(Fading(views[1]));
    // Time for a slide, had the replacement wrongly counted as a departure from the queue.
    Seconds(0.5);
    EXPECT_EQ(views[1]->anchoredPosition, (Vec2{0, QueueY(1)}));

    Node* second = popup.Once();
    Seconds(2.5);  // 3 s: its own fade in, hold and out are over
    EXPECT_EQ(popup.Once(), nullptr);
    // The list already holds the replaced notice, so only the last entry is compared.
    EXPECT_EQ(destroyed.back(), second);
}

TEST_F(PopupTest, FastClearHurriesAllButTheNewest) {
    popup.SetTextFast("one", NoticeColour::White);
    popup.SetTextFast("two", NoticeColour::White);
    const std::vector<Node*> views = popup.messagelist();
    // The fade length grows with the row, and row 0 gets none. The newest notice is spared so that
    // the latest news can still be read.
    popup.FastClear();
    EXPECT_TRUE(Fading(views[0]));
    EXPECT_FALSE(Fading(views[1]));
    Seconds(0.04);  // a fade of 0.1 × 0 ends at the next frame
    EXPECT_EQ(destroyed, std::vector<Node*>{views[0]});
    EXPECT_EQ(popup.messagelist(), std::vector<Node*>{views[1]});
    EXPECT_TRUE(Fading(views[1]));  // now first: read for its full time
    Seconds(1.0);
    EXPECT_FLOAT_EQ(views[1]->alpha, 1);
}

TEST_F(PopupTest, DestroyAllPopEmptiesTheQueueAtOnceOnly) {
    popup.SetTextFast("one", NoticeColour::White);
    popup.SetTextFast("two", NoticeColour::White);
    popup.SetOnceFastText("once", NoticeColour::White);
    popup.SetNetMessage("hi", 1, NoticeColour::White);
    const std::vector<Node*> views = popup.messagelist();
    popup.DestroyAllPop();
    EXPECT_TRUE(popup.messagelist().empty());
    // Read before any frame runs: the nodes are marked at once but can still be asked. After the
    // next frames the old pointers are no longer followed.
    EXPECT_TRUE(views[0]->destroyed());
    EXPECT_TRUE(views[1]->destroyed());
    EXPECT_EQ(destroyed, views);  // raised once per notice
    // The frames let the removals finish, which shows that the separate notice and the bubble are
    // not swept away with the queue.
    Seconds(0.1);
    EXPECT_NE(popup.Once(), nullptr);
    EXPECT_NE(popup.OnceMessage(), nullptr);
    popup.SetTextFast("again", NoticeColour::White);
    // The rows start again from the top after a clear.
    EXPECT_EQ(popup.messagelist()[0]->anchoredPosition, (Vec2{0, QueueY(0)}));
}

TEST_F(PopupTest, AListenerThatClearsTheQueueFromTheDestroyEventIsSafe) {
    // The first removal raises the event, this listener clears the other two from inside it, and
    // their events call it again. Three entries in destroyed prove that the nested calls report
    // each notice once.
    popupDestroy.Add([this](Node*) { popup.DestroyAllPop(); });
    popup.SetTextFast("one", NoticeColour::White);
    popup.SetTextFast("two", NoticeColour::White);
    popup.SetTextFast("three", NoticeColour::White);
    Seconds(0.3);
    EXPECT_TRUE(popup.messagelist().empty());
    EXPECT_EQ(destroyed.size(), 3u);
    Seconds(0.1);
    EXPECT_TRUE(content.children().empty());
}

// --- the bubble
// -------------------------------------------------------------------------------------

TEST_F(PopupTest, BubbleIsKeptInsideTheSafeArea) {
    struct Case {
        int seat;
        Vec2 screen;      // pixels
        float safeWidth;  // pixels
        float plateX;     // canvas units
    };
    // The plate is placed by its centre, so that centre must stay at least this far from both
    // edges of the safe area.
    const float half = kBubbleSize.x / 2;
    // Seat 2 stands at x = 700. With a safe width of 600 the centre stops at 600 - half. On a
    // screen 360 pixels wide, each pixel is two canvas units, so the limit is 720 - half again.
    const Case cases[] = {
        {0, {720, 1280}, 720, half},        // too far left: pulled in to its half width
        {1, {720, 1280}, 720, 360},         // room enough: at the place
        {2, {720, 1280}, 720, 720 - half},  // the rightmost place: ends at the edge
        {2, {720, 1280}, 600, 600 - half},  // a narrower safe area
        {2, {360, 640}, 360, 720 - half},   // half-size screen: the same in canvas units
    };
    for (const Case& c : cases) {
        scene.SetScreenSize(c.screen);
        scene.SetSafeAreaPixels({0, 0, c.safeWidth, c.screen.y});
        // Replaces the bubble of the case before, so OnceMessage returns the one placed under the
        // current screen settings.
        popup.SetNetMessage("text", c.seat, NoticeColour::White);
        Seconds(0.5);  // the pulse has brought it to full size
        auto* bubble = popup.OnceMessage()->GetComponent<PopupBubble>();
        const float placeX = places[static_cast<size_t>(c.seat)].x;
        EXPECT_NEAR(bubble->bgimage.WorldPosition().x, c.plateX, 1e-3)
            << c.seat << " " << c.safeWidth;
        // Only the plate is shifted. The pointer keeps the x of the place, so the speaker stays
        // recognisable when the plate is pulled in.
        EXPECT_NEAR(bubble->point.WorldPosition().x, placeX, 1e-3);  // still points at the place
        EXPECT_NEAR(bubble->bgimage.WorldPosition().y, places[static_cast<size_t>(c.seat)].y + 30,
                    1e-3);
    }
}

TEST_F(PopupTest, BubbleShowsTextColourSoundPulseAndFade) {
    popup.SetNetMessage("good game", 1, NoticeColour::Red);
    Node* view = popup.OnceMessage();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->parent(), &playersArea);
    auto* bubble = view->GetComponent<PopupBubble>();
    EXPECT_EQ(bubble->text.text, "good game");
    EXPECT_EQ(bubble->bgimage.color, PopupMessage::TransColor(NoticeColour::Red));
    EXPECT_EQ(bubble->point.color, PopupMessage::TransColor(NoticeColour::Red));
    // The sound comes with the call itself, before the first frame.
    EXPECT_EQ(sounds, 1);
    Seconds(0.1);
    EXPECT_LT(view->scale.x, 1.0f);  // the pulse grows it to full size
    Seconds(0.4);
    EXPECT_FLOAT_EQ(view->scale.x, 1);
    EXPECT_FLOAT_EQ(view->alpha, 1);
    // 4.5 s in all, by which time an ordinary bubble has closed itself.
    Seconds(4);
    EXPECT_EQ(popup.OnceMessage(), nullptr);
    EXPECT_EQ(destroyed, std::vector<Node*>{view});
}

TEST_F(PopupTest, BubbleStaysInTheTutorialUntilReplaced) {
    // Set before the message. The 10 s wait below is more than twice the time in which an ordinary
    // bubble is gone.
    world.state().gameSettings.indexgametype = GameType::Tutorial;
    popup.SetNetMessage("first", 0, NoticeColour::White);
    Node* first = popup.OnceMessage();
    Seconds(10);
    ASSERT_EQ(popup.OnceMessage(), first);
    EXPECT_FLOAT_EQ(first->alpha, 1);
    popup.SetNetMessage("second", 0, NoticeColour::White);
    EXPECT_NE(popup.OnceMessage(), first);
    EXPECT_EQ(destroyed, std::vector<Node*>{first});
    popup.CloseOnceMessage();
    EXPECT_EQ(popup.OnceMessage(), nullptr);
    // The slot is empty at once, while the nodes leave the parent during the following frames.
    Seconds(0.1);
    EXPECT_TRUE(playersArea.children().empty());
}

TEST_F(PopupTest, BubbleDoesNotDisturbTheQueue) {
    popup.SetTextFast("one", NoticeColour::White);
    popup.SetTextFast("two", NoticeColour::White);
    popup.SetNetMessage("hi", 1, NoticeColour::White);
    popup.CloseOnceMessage();
    const std::vector<Node*> views = popup.messagelist();
    ASSERT_EQ(views.size(), 2u);
    // Closing the bubble must not count as a queue removal, which would start the turn of the next
    // notice.
    EXPECT_FALSE(Fading(views[1]));
}

TEST_F(PopupTest, BubbleForASeatWithoutAPlaceShowsNothing) {
    popup.SetNetMessage("hi", 1, NoticeColour::White);
    // Seat 7 is beyond the three places, so the lookup gives nothing. The sound count stays at 1,
    // from the first bubble.
    popup.SetNetMessage("lost", 7, NoticeColour::White);
    EXPECT_EQ(popup.OnceMessage(), nullptr);  // the old one is closed all the same
    EXPECT_EQ(sounds, 1);
}

}  // namespace
}  // namespace torva::test
