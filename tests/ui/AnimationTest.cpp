// Tests of the table's animation components on a virtual clock of fixed 50 Hz frames.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "ui/AnimateIcon.h"
#include "ui/AnimeFadeGroup.h"
#include "ui/AnimeFaderGUI.h"
#include "ui/AnimeFillGUI.h"
#include "ui/AnimeMoveGUI.h"
#include "ui/AnimeRotateGUI.h"
#include "ui/AnimeScaleGUI.h"
#include "ui/ChainText.h"
#include "ui/SmoothDigit.h"
#include "ui/ratingstarcontroller.h"

namespace torva::test {
namespace {

// Waits and durations below turn into frame counts by dividing by this: 0.1 s is 5 frames, 0.5 s
// is 25 and 1 s is 50.
constexpr float kFrame = 0.02f;  // 50 frames a second

class AnimTest : public ::testing::Test {
protected:
    AnimTest() { scene.SetScreenSize({720, 1280}); }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) scene.Frame(kFrame);
    }
    Node& Element(const std::string& name = "element") { return scene.Root().Add<Node>(name); }

    Scheduler sched;
    // Must stay declared after sched: members are built in order and destroyed in reverse, so the
    // scheduler exists before the scene takes it and outlives the scene's nodes.
    Scene scene{sched};
};

// --- fades --------------------------------------------------------------------------------------

TEST_F(AnimTest, FadeInOfTwoSecondsIsFullOnTheHundredthFrame) {
    Node& node = Element();
    auto& fader = node.AddComponent<AnimeFaderGUI>();
    // Keeps the node from being interactable until the fade is complete. The fade's length is left
    // at its default, which the frame counts below pin to 2 s.
    fader.withinteractiblebefor = true;
    fader.FadeIn();
    EXPECT_EQ(node.alpha, 0.0f);
    EXPECT_FALSE(node.interactable);
    Frames(99);
    EXPECT_LT(node.alpha, 1.0f);
    // 99 of 100 equal steps give about 0.99, so the bounds allow for rounding but not for a fade
    // that is a whole frame off.
    EXPECT_GT(node.alpha, 0.98f);
    EXPECT_FALSE(node.interactable);
    Frames(1);
    EXPECT_EQ(node.alpha, 1.0f);
    EXPECT_TRUE(node.interactable);
    // The task ends in the same frame that reaches full alpha, with no idle frame after it.
    EXPECT_EQ(sched.PendingTasks(), 0u);
}

TEST_F(AnimTest, FadeInOutHoldsForBothWaitsThenHides) {
    Node& node = Element();
    auto& fader = node.AddComponent<AnimeFaderGUI>();
    fader.waitdelayfadein = 0.5f;
    fader.waitdelayfadeout = 1;
    fader.durationFadeIn = 0.2f;
    fader.durationFadeOut = 0.2f;
    fader.FadeInOut();
    int firstFull = -1, lastFull = -1, frame = 0;
    // The frame limit keeps a fader that never hides its node from hanging the test.
    while (node.activeSelf() && frame < 1000) {
        scene.Frame(kFrame);
        ++frame;
        if (node.alpha == 1.0f) {
            if (firstFull < 0) firstFull = frame;
            lastFull = frame;
        }
    }
    EXPECT_EQ(firstFull, 35);             // 0.5 s wait + 0.2 s fade
    // The fade-in wait counts a second time before the fade-out: 0.5 s + 1 s = 1.5 s, or 75
    // frames. Full alpha therefore lasts from frame 35 to 110 and the node hides on frame 120.
    EXPECT_EQ(lastFull - firstFull, 75);  // held 1.5 s
    EXPECT_EQ(frame, lastFull + 10);      // faded out over 0.2 s, then hidden
    EXPECT_EQ(node.alpha, 0.0f);
    EXPECT_FALSE(node.destroyed());
}

TEST_F(AnimTest, FadeOutHidesAndDestroysOnlyWhenAsked) {
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy);
        Node& node = Element();
        // Once the node is destroyed the plain reference dangles, so its existence is only asked
        // through this handle, which then tests false.
        const NodeRef ref = node.Ref();
        auto& fader = node.AddComponent<AnimeFaderGUI>();
        fader.DestroyAfterOut = destroy;
        fader.durationFadeOut = 0.1f;
        fader.FadeOut();
        EXPECT_EQ(node.alpha, 1.0f);
        Frames(4);
        EXPECT_TRUE(node.activeSelf());
        Frames(1);
        // ASSERT, since the lines after it read the node and may only do so if it still exists.
        ASSERT_EQ(static_cast<bool>(ref), !destroy);  // removed at the end of that frame
        if (!destroy) {
            EXPECT_FALSE(node.activeSelf());
            EXPECT_EQ(node.alpha, 0.0f);
        }
    }
}

TEST_F(AnimTest, FaderStartsByItselfOnEnableAndNotWhileInactive) {
    Node& node = Element();
    node.SetActive(false);
    auto& fader = node.AddComponent<AnimeFaderGUI>();
    fader.durationFadeIn = 0.1f;
    // A fade that had started would have set alpha to 0 at once, so the unchanged 1 below shows
    // that the call did nothing.
    fader.FadeIn();  // inactive: ignored
    EXPECT_EQ(node.alpha, 1.0f);
    EXPECT_EQ(sched.PendingTasks(), 0u);

    // Has to be set before SetActive(true), because the fade starts inside that call: alpha drops
    // from 0.3 to 0 before any frame has run.
    fader.autofadein = true;
    node.alpha = 0.3f;
    node.SetActive(true);
    EXPECT_EQ(node.alpha, 0.0f);
    Frames(5);
    EXPECT_EQ(node.alpha, 1.0f);
}

TEST_F(AnimTest, RestartingAFadeCancelsTheRunningOne) {
    Node& node = Element();
    auto& fader = node.AddComponent<AnimeFaderGUI>();
    fader.durationFadeIn = 1;
    fader.durationFadeOut = 1;
    fader.FadeIn();
    Frames(25);
    // The fade-in is about half way here. The fade-out does not continue from that value but
    // starts again at full alpha, and its task replaces the running one.
    fader.FadeOut();
    EXPECT_EQ(node.alpha, 1.0f);
    EXPECT_EQ(sched.PendingTasks(), 1u);
    float before = node.alpha;
    // 49 of the fade's 50 frames. If the old fade-in were still running, alpha would rise in some
    // of them.
    for (int i = 0; i < 49; ++i) {
        scene.Frame(kFrame);
        EXPECT_LT(node.alpha, before) << "frame " << i;  // no fade-in left pulling it up
        before = node.alpha;
    }
    EXPECT_TRUE(node.activeSelf());
    Frames(1);
    EXPECT_FALSE(node.activeSelf());
}

TEST_F(AnimTest, DeactivatingEndsAnimationsWithoutTheirEndValues) {
    Node& node = Element();
    auto& fader = node.AddComponent<AnimeFaderGUI>();
    fader.durationFadeIn = 1;
    auto& move = node.AddComponent<AnimeMoveGUI>();
    move.Timer = 1;
    move.To = {100, 0, 0};
    auto& scale = node.AddComponent<AnimeScaleGUI>();
    scale.ScaleTimer = 1;
    scale.From = {1, 1, 1};
    scale.To = {3, 3, 3};
    fader.FadeIn();
    move.RunAnime();
    scale.RunAnime();
    // Half of each one-second animation: alpha 0.5, x 50 of 100, and scale 2 on the way from 1 to
    // 3.
    Frames(25);
    // Ends the three tasks where they stand. Activating the node again does not resume them, so
    // after another full second the half-way values are still there.
    node.SetActive(false);
    EXPECT_EQ(sched.PendingTasks(), 0u);
    node.SetActive(true);
    Frames(50);
    EXPECT_NEAR(node.alpha, 0.5f, 1e-4);
    EXPECT_NEAR(node.anchoredPosition.x, 50, 1e-3);
    EXPECT_NEAR(node.scale.x, 2, 1e-4);
}

TEST_F(AnimTest, FadeGroupStartsActiveChildrenATenthOfASecondApart) {
    Node& card = Element("card");
    auto& fades = card.AddComponent<AnimeFadeGroup>();
    fades.duration = 0.5f;
    std::vector<Node*> lines;
    for (int i = 0; i < 4; ++i) lines.push_back(&card.Add<Node>("line" + std::to_string(i)));
    Node& hidden = card.Add<Node>("hidden");
    // An inactive child is left out of the group: it takes no place in the order, and its alpha of
    // 0.7 is never touched.
    hidden.SetActive(false);
    hidden.alpha = 0.7f;
    fades.StartFade();
    EXPECT_EQ(lines[0]->alpha, 1.0f);  // nothing happens before the frame ends
    std::vector<int> started(4, -1);
    for (int frame = 1; frame <= 60; ++frame) {
        scene.Frame(kFrame);
        for (size_t i = 0; i < lines.size(); ++i) {
            // Records the first frame in which the line is visible at all. Only differences
            // between lines are compared later, so it does not matter in which frame the group
            // itself begins.
            if (started[i] < 0 && lines[i]->alpha > 0) started[i] = frame;
        }
    }
    ASSERT_EQ(fades.group.size(), 4u);
    EXPECT_EQ(fades.group[3].get(), lines[3]);
    for (size_t i = 1; i < lines.size(); ++i) {
        EXPECT_EQ(started[i] - started[0], 5 * static_cast<int>(i)) << "line " << i;
    }
    Frames(40);
    for (Node* line : lines) EXPECT_EQ(line->alpha, 1.0f);
    EXPECT_EQ(hidden.alpha, 0.7f);
}

TEST_F(AnimTest, FadeGroupRestartBeginsAgainFromZero) {
    Node& card = Element("card");
    auto& fades = card.AddComponent<AnimeFadeGroup>();
    fades.duration = 1;
    Node& line = card.Add<Node>("line");
    fades.StartFade();
    Frames(30);
    // The line is partly faded in by now. The restart puts it back to 0 within one frame, and the
    // full second then runs from there.
    fades.StartFade();
    Frames(1);
    EXPECT_EQ(line.alpha, 0.0f);
    Frames(51);
    EXPECT_EQ(line.alpha, 1.0f);
    // Nothing is left of the first run either: its tasks were cancelled, not just overtaken.
    EXPECT_EQ(sched.PendingTasks(), 0u);
}

// --- fill
// -----------------------------------------------------------------------------------------

TEST_F(AnimTest, FillMovesAtAConstantRateAndStaysWithinBounds) {
    struct Case {
        float start, target;
        // Selects FillIn when true and FillOut when false.
        bool raise;
        float end;
    };
    const Case cases[] = {
        {0, 1, true, 1},       // full after the duration
        {0, 1.5f, true, 1},    // a target above 1 stops at 1
        {1, -0.5f, false, 0},  // and below 0 at 0
        {1, 0.25f, false, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        auto& image = scene.Root().Add<Image>("ring");
        image.fillAmount = c.start;
        auto& fill = image.AddComponent<AnimeFillGUI>();
        fill.durationFillIn = 1;
        // Five frames, during which the image has to keep its starting fill.
        fill.waitdelay = 0.1f;
        fill.ToFill = c.target;
        c.raise ? fill.FillIn() : fill.FillOut();
        Frames(5);
        EXPECT_EQ(image.fillAmount, c.start);  // still waiting
        for (int i = 0; i < 80; ++i) {
            scene.Frame(kFrame);
            EXPECT_GE(image.fillAmount, 0.0f);
            EXPECT_LE(image.fillAmount, 1.0f);
        }
        // At a rate of 1 per second one frame moves the fill by 0.02, so a last step may overshoot
        // by that much. The extra 0.001 is for rounding.
        EXPECT_NEAR(image.fillAmount, c.end, 0.021f);  // the last step may pass the target
        EXPECT_EQ(sched.PendingTasks(), 0u);
        image.Destroy();
    }
}

TEST_F(AnimTest, AutofillStartsOnEnable) {
    auto& image = scene.Root().Add<Image>("ring");
    image.SetActive(false);
    image.fillAmount = 0;
    auto& fill = image.AddComponent<AnimeFillGUI>();
    // ToFill is not set, so the expected end of 1 also fixes its default.
    fill.autofill = true;
    fill.durationFillIn = 0.2f;
    image.SetActive(true);
    Frames(10);
    EXPECT_NEAR(image.fillAmount, 1.0f, 1e-5);
}

// --- move
// ------------------------------------------------------------------------------------------

TEST_F(AnimTest, MoveWithZeroTimerJumpsToTargetAfterTheWait) {
    Node& node = Element();
    auto& move = node.AddComponent<AnimeMoveGUI>();
    // RunAnime puts the node on From at once, and it stays there for the 25 frames of this wait.
    // The jump comes in frame 26, not in the last waiting frame.
    move.WaitBefore = 0.5f;
    move.From = {10, 10, 0};
    move.To = {200, -40, 0};
    move.RunAnime();
    EXPECT_EQ(node.anchoredPosition, (Vec2{10, 10}));
    Frames(25);
    EXPECT_EQ(node.anchoredPosition, (Vec2{10, 10}));
    Frames(1);
    EXPECT_EQ(node.anchoredPosition, (Vec2{200, -40}));
}

TEST_F(AnimTest, MoveFollowsItsCurve) {
    Node& node = Element();
    auto& move = node.AddComponent<AnimeMoveGUI>();
    move.Timer = 1;
    move.To = {100, 0, 0};
    move.RunAnime();
    Frames(25);
    EXPECT_NEAR(node.anchoredPosition.x, 50, 1e-3);
    // At half time t * t is 0.25, so x is 25 where the default curve gave 50. Both curves end at
    // 1, so the move still finishes on To.
    move.animationCurve = AnimationCurve([](float t) { return t * t; });
    move.RunAnime();  // restarts from From
    Frames(25);
    EXPECT_NEAR(node.anchoredPosition.x, 25, 1e-3);
    Frames(25);
    EXPECT_EQ(node.anchoredPosition.x, 100);
}

TEST_F(AnimTest, MoveStartOptions) {
    struct Case {
        const char* name;
        bool continuemove, fromCurrent, toCurrent;
        // storedTo is what the To field holds after the run. Two of the options overwrite it with
        // the end point they worked out, so it does not always keep the value the caller set.
        Vec2 endAt, storedTo;
    };
    // The node stands at (10, 20); From is (0, 0), To is (5, 5).
    const Case cases[] = {
        {"from fixed start", false, false, false, {5, 5}, {5, 5}},
        {"to is an offset from the current position", false, true, false, {15, 25}, {15, 25}},
        {"to the current position", false, false, true, {10, 20}, {10, 20}},
        {"continue from where it is", true, false, false, {5, 5}, {5, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node& node = Element();
        node.anchoredPosition = {10, 20};
        auto& move = node.AddComponent<AnimeMoveGUI>();
        move.continuemove = c.continuemove;
        move.FromCurentPosition = c.fromCurrent;
        move.ToCurentPosition = c.toCurrent;
        move.Timer = 0.2f;
        move.To = {5, 5, 0};
        move.RunAnime();
        Frames(5);
        // Half way: shows where it started.
        const Vec2 start = c.continuemove || c.fromCurrent ? Vec2{10, 20} : Vec2{0, 0};
        // For the offset case the run goes from x 10 to 15, so half way is 12.5; for the move to
        // the current position it goes from 0 to 10, so half way is 5.
        EXPECT_NEAR(node.anchoredPosition.x, (start.x + c.endAt.x) / 2, 1e-3);
        Frames(5);
        EXPECT_EQ(node.anchoredPosition, c.endAt);
        EXPECT_EQ((Vec2{move.To.x, move.To.y}), c.storedTo);
        node.Destroy();
    }
}

TEST_F(AnimTest, MoveAutoStartsOnEnableAndPrefersFromCurrent) {
    Node& node = Element();
    node.SetActive(false);
    node.anchoredPosition = {1, 2};
    auto& move = node.AddComponent<AnimeMoveGUI>();
    move.AutoAnime = true;
    move.FromCurentPosition = true;
    // Both options are on. FromCurentPosition wins and this one is cleared, so To is an offset:
    // (1, 2) + (10, 10) = (11, 12).
    move.ToCurentPosition = true;
    move.To = {10, 10, 0};
    node.SetActive(true);
    EXPECT_FALSE(move.ToCurentPosition);
    Frames(1);
    EXPECT_EQ(node.anchoredPosition, (Vec2{11, 12}));
}

TEST_F(AnimTest, MoveInWorldUnitsThenHidesAndGoesBackToAnchored) {
    Node& parent = Element("parent");
    parent.anchoredPosition = {100, 0};
    Node& node = parent.Add<Node>("node");
    auto& move = node.AddComponent<AnimeMoveGUI>();
    move.anchored = false;
    move.HideAfter = true;
    // From and To are world positions here, so they include the parent's offset of 100. The
    // anchored result is still (0, 50), which shows that the offset is taken out again, and the z
    // part ends up in depth.
    move.From = node.WorldPosition();
    move.To = move.From + Vec3{0, 50, 7};
    move.Timer = 0.1f;
    move.RunAnime();
    Frames(5);
    EXPECT_FALSE(node.activeSelf());
    EXPECT_EQ(node.anchoredPosition, (Vec2{0, 50}));
    EXPECT_EQ(node.depth, 7);
    // The flag does not survive the run: another move in world units has to set it to false again.
    EXPECT_TRUE(move.anchored);
}

TEST_F(AnimTest, MoveDestroyAfterRemovesTheNodeAtTheEndOfTheFrame) {
    Node& node = Element();
    const NodeRef ref = node.Ref();
    auto& move = node.AddComponent<AnimeMoveGUI>();
    move.DestroyAfter = true;
    move.Timer = 0.1f;
    move.RunAnimeTo({30, 0, 0});
    Frames(4);
    EXPECT_TRUE(ref);
    Frames(1);
    EXPECT_FALSE(ref);
    // Further frames after the removal, so that a task still holding the node would get the chance
    // to run.
    Frames(3);
}

// --- rotate and scale
// ---------------------------------------------------------------------------------

TEST_F(AnimTest, RotationBlendTakesTheShortWayRound) {
    // The plain difference of -340 degrees becomes +20, and half of that is added to 350. The
    // result is left at 360 and not wrapped to 0.
    EXPECT_NEAR(AnimeRotateGUI::Blend({0, 0, 350}, {0, 0, 10}, 0.5f).z, 360, 1e-3);
    EXPECT_NEAR(AnimeRotateGUI::Blend({0, 0, 10}, {0, 0, 350}, 0.5f).z, 0, 1e-3);
    // Going from 90 to 0 with factor 1.5 gives 90 - 135 = -45, past the target.
    EXPECT_NEAR(AnimeRotateGUI::Blend({90, 0, 0}, {0, 0, 0}, 1.5f).x, -45, 1e-3);  // unclamped
}

TEST_F(AnimTest, RotationClosesInFromWhereItIsAndEndsOnTarget) {
    Node& node = Element();
    auto& rotate = node.AddComponent<AnimeRotateGUI>();
    rotate.Timer = 1;
    rotate.RunAnimeTo({0, 0, 90});
    Frames(25);
    // A blend from a fixed start would be at 45 after half the time. Blending from the current
    // rotation in each frame covers more of the way early on.
    EXPECT_GT(node.rotation.z, 45);  // faster than a blend from a fixed start
    EXPECT_LT(node.rotation.z, 90);
    Frames(25);
    EXPECT_EQ(node.rotation, (Vec3{0, 0, 90}));
}

TEST_F(AnimTest, RotationAutoStartBeginsAtFrom) {
    Node& node = Element();
    node.SetActive(false);
    node.rotation = {0, 0, 45};
    auto& rotate = node.AddComponent<AnimeRotateGUI>();
    rotate.AutoAnime = true;
    // Replaces the node's rotation of 45 as soon as the node is enabled, before the wait begins.
    rotate.From = {0, 0, -30};
    rotate.To = {0, 0, 30};
    rotate.WaitBefore = 0.1f;
    node.SetActive(true);
    EXPECT_EQ(node.rotation.z, -30);
    // Five frames of waiting and one more that goes straight to To, as Timer is left at its
    // default.
    Frames(6);
    EXPECT_EQ(node.rotation.z, 30);
}

TEST_F(AnimTest, ScaleStartOptions) {
    Node& node = Element();
    node.scale = {2, 2, 1};
    auto& scale = node.AddComponent<AnimeScaleGUI>();
    scale.ScaleTimer = 0.2f;
    scale.RunAnimeTo({4, 4, 1});  // from the current scale
    Frames(5);
    EXPECT_NEAR(node.scale.x, 3, 1e-4);
    Frames(5);
    EXPECT_EQ(node.scale, (Vec3{4, 4, 1}));

    scale.FromCurentScale = true;
    // Added to the current (4, 4, 1), which gives (5, 4, 1). To is overwritten with that sum, so
    // afterwards it no longer holds the offset.
    scale.To = {1, 0, 0};  // an offset
    scale.RunAnime();
    Frames(10);
    EXPECT_EQ(node.scale, (Vec3{5, 4, 1}));
    EXPECT_EQ(scale.To, (Vec3{5, 4, 1}));

    // The options stay set between runs, so this has to be cleared for To to count as an absolute
    // scale again.
    scale.FromCurentScale = false;
    scale.HideAfterAnime = true;
    scale.From = {0, 0, 0};
    scale.To = {1, 1, 1};
    scale.RunAnime();
    EXPECT_EQ(node.scale, (Vec3{0, 0, 0}));
    Frames(10);
    EXPECT_EQ(node.scale, (Vec3{1, 1, 1}));
    EXPECT_FALSE(node.activeSelf());
    // A run that started would set the scale to From, which is zero, at once. The unchanged (1, 1,
    // 1) shows that it did not.
    scale.RunAnime();  // inactive: nothing
    EXPECT_EQ(node.scale, (Vec3{1, 1, 1}));
}

// --- text and numbers
// ---------------------------------------------------------------------------------

TEST_F(AnimTest, ChainTextRevealsOneLetterPerStepWithTheRestTransparent) {
    auto& label = scene.Root().Add<Label>("text", "old");
    auto& chain = label.AddComponent<ChainText>();
    chain.waitseconds = 0.2f;
    chain.SetTextChain("Hello");
    std::vector<std::string> shown;
    for (int frame = 0; frame < 40; ++frame) {
        scene.Frame(kFrame);
        // shown[i] is the text after frame i + 1. The 0.2 s wait ends in frame 10, at index 9, and
        // each letter then takes 5 frames: indexes 14, 19, 24, 29 and 34.
        shown.push_back(label.text);
    }
    EXPECT_EQ(shown[8], "old");  // frame 9: still waiting
    EXPECT_EQ(shown[9], "<color=#77777700>Hello</color>");
    EXPECT_EQ(shown[14], "H<color=#77777700>ello</color>");
    EXPECT_EQ(shown[33], "Hell<color=#77777700>o</color>");
    EXPECT_EQ(shown[34], "Hello");  // frame 35: 0.5 s after the 0.2 s wait
}

TEST_F(AnimTest, ChainTextKeepsMultibyteLettersWhole) {
    // Each of these letters takes two bytes in UTF-8, so the count is in letters: cutting after
    // one byte would split the first letter. With all 6 shown, the colour tag is dropped
    // altogether.
    EXPECT_EQ(ChainText::Stage("Привет", 1), "П<color=#77777700>ривет</color>");
    EXPECT_EQ(ChainText::Stage("Привет", 6), "Привет");
}

TEST_F(AnimTest, ChainTextShowsTheWholeTextWhenDeactivated) {
    auto& label = scene.Root().Add<Label>("text", "Start text");
    label.SetActive(false);
    auto& chain = label.AddComponent<ChainText>();
    chain.SetTextChain("ignored");  // inactive: nothing
    EXPECT_EQ(chain.nowtext, "");
    // On enable the component takes the label's own text as the text to reveal, with no call to
    // SetTextChain.
    chain.AutoAnime = true;
    label.SetActive(true);
    EXPECT_EQ(chain.nowtext, "Start text");
    Frames(10);
    EXPECT_EQ(label.text, "St<color=#77777700>art text</color>");
    // Ending the reveal early must not leave the label with half its letters transparent, so the
    // complete text is written without the tag.
    label.SetActive(false);
    EXPECT_EQ(label.text, "Start text");
    EXPECT_EQ(sched.PendingTasks(), 0u);
}

TEST_F(AnimTest, SmoothDigitCountsFromThePreviousTarget) {
    auto& label = scene.Root().Add<Label>("coins");
    auto& digit = label.AddComponent<SmoothDigit>();
    // With true the number is shown without counting up, while false counts from the previous
    // target over 2 s, or 100 frames.
    digit.SetSmooth(10, true);
    Frames(1);
    EXPECT_EQ(label.text, "10");
    digit.SetSmooth(20, false);
    Frames(50);
    EXPECT_EQ(label.text, "15");
    Frames(50);
    EXPECT_EQ(label.text, "20");
    EXPECT_EQ(digit.wasmoney, 20);

    digit.SetSmooth(30, false);
    Frames(50);
    // The label is at about 25 here, but counting restarts from the old target of 30: 50 frames
    // later it is half way from 30 to 50, at 40. Starting from 25 would give about 37.
    digit.SetSmooth(50, false);  // restart: from 30, the previous target
    Frames(1);
    EXPECT_EQ(label.text, "30");
    Frames(49);
    EXPECT_EQ(label.text, "40");
}

TEST_F(AnimTest, SmoothDigitShowsTheTargetWhenInactiveOrDeactivated) {
    auto& label = scene.Root().Add<Label>("coins");
    auto& digit = label.AddComponent<SmoothDigit>();
    digit.SetSmooth(100, false);
    Frames(10);
    label.SetActive(false);
    EXPECT_EQ(label.text, "100");
    // While the label is inactive no task can count, so the value is written at once and also
    // stored as the next starting point.
    digit.SetSmooth(7, false);
    EXPECT_EQ(label.text, "7");
    EXPECT_EQ(digit.wasmoney, 7);
    EXPECT_EQ(sched.PendingTasks(), 0u);
}

// --- rating and mascot
// ---------------------------------------------------------------------------------

TEST_F(AnimTest, RatingClampsAndFillsSmoothly) {
    Node& bar = Element("rating");
    bar.sizeDelta = {200, 40};
    Node& stars = bar.Add<Node>("stars");
    stars.sizeDelta = {0, 10};
    auto& rating = bar.AddComponent<ratingstarcontroller>();
    rating.starsline = &stars;
    // Clamped to 1, so the line grows to the full 200 of the bar and not to 300. Its own height of
    // 10 is overwritten with 0.
    rating.FillRating(1.5f);
    Frames(8);
    EXPECT_GT(stars.sizeDelta.x, 0);
    EXPECT_LT(stars.sizeDelta.x, 200);
    Frames(7);
    EXPECT_EQ(stars.sizeDelta, (Vec2{200, 0}));
    EXPECT_EQ(rating.widthparent, 200);
    // Clamped to 0 and applied in the call itself, without a frame in between.
    rating.FillRatingFast(-2);
    EXPECT_EQ(stars.sizeDelta, (Vec2{0, 0}));
    rating.smoothfill = false;
    rating.FillRating(0.25f);
    EXPECT_EQ(stars.sizeDelta, (Vec2{50, 0}));
}

class IconTest : public AnimTest {
protected:
    IconTest() {
        auto& image = scene.Root().Add<Image>("icon");
        icon = &image.AddComponent<AnimateIcon>(random);
        icon->spriteIcon = &image;
        for (int i = 0; i < 6; ++i) icon->animpimmo.push_back("pimmo/" + std::to_string(i));
    }
    const std::string& Sprite() const { return icon->spriteIcon->sprite; }

    // Fixed so that a second Random with the same seed can repeat the icon's draws.
    static constexpr std::uint64_t kSeed = 42;
    Random random{kSeed};
    AnimateIcon* icon = nullptr;
};

TEST_F(IconTest, PlaysEveryFrameThenWaitsForOneChanceInRandom) {
    icon->StartBlinking();
    EXPECT_EQ(Sprite(), "pimmo/0");  // the first tick is at once
    // A tick comes every 5 frames, and each one shows the next of the six sprites.
    for (int i = 1; i < 6; ++i) {
        Frames(5);
        EXPECT_EQ(Sprite(), "pimmo/" + std::to_string(i));
    }
    Frames(5);
    EXPECT_EQ(Sprite(), "pimmo/0");
    // False means that the cycle is over and each tick now draws a number until a 0 comes up.
    EXPECT_FALSE(icon->awaiting);

    // The same seed predicts how many waiting ticks pass before the cycle starts again.
    Random reference(kSeed);
    // Starts at 1 because the tick that draws the 0 counts too. If the draws were 3, 7, 0, waits
    // would be 3: two ticks pass without effect and the third sets awaiting. This only works while
    // the icon has drawn nothing from its generator before.
    int waits = 1;
    while (reference.Range(0, icon->random) != 0) ++waits;
    // Keeps the number of frames run below small, and fails clearly if the generator yields no
    // early 0 for this seed.
    ASSERT_LT(waits, 60);
    Frames(5 * (waits - 1));
    EXPECT_FALSE(icon->awaiting);
    Frames(5);
    EXPECT_TRUE(icon->awaiting);
    Frames(5);
    EXPECT_EQ(Sprite(), "pimmo/0");
    Frames(5);
    EXPECT_EQ(Sprite(), "pimmo/1");
}

TEST_F(IconTest, StopShowsTheCurrentFrameAndEndsTheTicks) {
    icon->StartBlinking();
    // Ticks at frames 0, 5 and 10 have shown sprites 0, 1 and 2, so 3 is the next in line.
    Frames(10);
    EXPECT_EQ(Sprite(), "pimmo/2");
    // A foreign value, so the check below can only pass if StopBlinking writes the sprite itself.
    icon->spriteIcon->sprite = "other";
    icon->StopBlinking();
    EXPECT_EQ(Sprite(), "pimmo/3");
    EXPECT_TRUE(icon->awaiting);
    Frames(20);
    EXPECT_EQ(Sprite(), "pimmo/3");
    EXPECT_EQ(sched.PendingTasks(), 0u);

    icon->StartBlinking();  // restarting keeps one task
    icon->StartBlinking();
    EXPECT_EQ(sched.PendingTasks(), 1u);
    icon->node().SetActive(false);
    EXPECT_EQ(sched.PendingTasks(), 0u);
}

// --- lifetime
// ---------------------------------------------------------------------------------------------

TEST_F(AnimTest, NodesDestroyedByTheirOwnAnimationsLeaveNothingBehind) {
    // Run under the sanitizer build: every component here dies while one of its tasks is running.
    Node& parent = Element("parent");
    // The fade-out and the move both last 0.1 s and both destroy the parent, so two requests for
    // the same node fall in the fifth frame, while the tasks on its child label are still counting
    // and revealing.
    auto& fader = parent.AddComponent<AnimeFaderGUI>();
    fader.DestroyAfterOut = true;
    fader.durationFadeOut = 0.1f;
    auto& move = parent.AddComponent<AnimeMoveGUI>();
    move.DestroyAfter = true;
    move.Timer = 0.1f;
    auto& label = parent.Add<Label>("count");
    auto& digit = label.AddComponent<SmoothDigit>();
    auto& chain = label.AddComponent<ChainText>();
    auto& group = parent.AddComponent<AnimeFadeGroup>();
    fader.FadeOut();
    move.RunAnimeTo({10, 10, 0});
    digit.SetSmooth(99, false);
    chain.SetTextChain("abc");
    group.StartFade();
    const NodeRef ref = parent.Ref();
    Frames(5);
    EXPECT_FALSE(ref);
    // Runs the scheduler past the removal, so a task left by any of the five components would show
    // up in the count or touch freed memory.
    Frames(5);
    EXPECT_EQ(sched.PendingTasks(), 0u);
}

}  // namespace
}  // namespace torva::test
