// The question panel: answers, cancel, the backdrop, replacing questions; headless.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/ScrollList.h"
#include "ui/AskPanel.h"

namespace torva::test {
namespace {

// Drives an AskPanel on a headless scene through pointer events and checks what is shown and which
// callbacks run. Ask opens a question whose callbacks append to responses and count cancels; Tap
// and TapBackdrop then send a press and a release, and the test reads what was recorded. The
// records belong to the fixture, so they add up over several questions in one test and start empty
// in the next. Buttons of a replaced question stay in the tree until a frame has run.
class AskPanelTest : public ::testing::Test {
protected:
    AskPanelTest() { scene.SetScreenSize({720, 1280}); }

    // The point is worked out once, before the press, so the release lands on the same spot even
    // if the press moves or hides the node.
    void Tap(const Node& node) {
        const Vec2 at = scene.CanvasToScreen(node.WorldBounds().Center());
        scene.Pointer({PointerPhase::Press, at});
        scene.Pointer({PointerPhase::Release, at});
    }
    // Relies on the panel's background and buttons staying clear of canvas point (10, 10); if the
    // layout ever reached it, the tap would hit them instead of the backdrop.
    void TapBackdrop() {
        const Vec2 corner = scene.CanvasToScreen(Vec2{10, 10});
        scene.Pointer({PointerPhase::Press, corner});
        scene.Pointer({PointerPhase::Release, corner});
    }
    // Asks with recording callbacks.
    void Ask(const std::vector<std::string>& answers, const std::string& cancelText,
             AskPanel::BackdropTap backdrop) {
        // An empty cancelText asks the question without a cancel button.
        panel.SetAskPanel([this](int i) { responses.push_back(i); }, [this] { ++cancels; }, "Title",
                          cancelText, answers, backdrop);
    }
    // Height of one button, read from the inactive butobj, so that the expected sizes follow the
    // layout instead of a fixed number.
    float B() const { return panel.butobj().Size().y; }

    // The order of these members matters: the scene is built on the scheduler and the panel on the
    // scene's root, and they are torn down in reverse.
    Scheduler sched;
    Scene scene{sched};
    int sounds = 0;
    AskPanel panel{scene.Root(), [this] { ++sounds; }};
    std::vector<int> responses;
    int cancels = 0;
};

TEST_F(AskPanelTest, StartsHidden) {
    EXPECT_FALSE(panel.shown());
}

TEST_F(AskPanelTest, AnswersAreNumberedFromZeroInOrder) {
    const std::vector<std::string> answers = {"Pass", "Take", "Double"};
    // Asked afresh for each answer, because answering hides the panel. With i = 1 the tap falls on
    // "Take" and must record exactly {1}.
    for (int i = 0; i < 3; ++i) {
        responses.clear();
        Ask(answers, "Cancel", AskPanel::BackdropTap::Ignored);
        ASSERT_TRUE(panel.shown());
        Button& button = *panel.buttons()[static_cast<size_t>(i)];
        EXPECT_EQ(button.label().text, answers[static_cast<size_t>(i)]);
        Tap(button);
        EXPECT_EQ(responses, std::vector<int>{i});
        EXPECT_FALSE(panel.shown());
    }
    EXPECT_EQ(cancels, 0);
}

TEST_F(AskPanelTest, ButtonsFormAColumnWithTheCancelButtonBoldBelow) {
    Ask({"a", "b"}, "Cancel", AskPanel::BackdropTap::Ignored);
    ASSERT_EQ(panel.buttons().size(), 3u);
    EXPECT_EQ(panel.title().text, "Title");
    for (size_t k = 0; k < 3; ++k) {
        // Lower buttons have smaller y: the three stand at 0, -B and -2B, and the last of them, k
        // == 2, is the cancel button.
        EXPECT_EQ(panel.buttons()[k]->anchoredPosition, (Vec2{0, -B() * static_cast<float>(k)}));
        EXPECT_EQ(panel.buttons()[k]->label().bold, k == 2);
    }
    EXPECT_FLOAT_EQ(panel.content().Size().y, 3 * B());
    EXPECT_FALSE(panel.butobj().activeSelf());
}

TEST_F(AskPanelTest, CancelButtonNeverCallsResponse) {
    Ask({"a", "b"}, "Cancel", AskPanel::BackdropTap::Cancels);
    Tap(*panel.buttons().back());
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(responses.empty());
    EXPECT_FALSE(panel.shown());
}

TEST_F(AskPanelTest, BackgroundGrowsUpToFourButtons) {
    // Taken before the first question, so the loop can show that the background changes in height
    // only.
    const float width = panel.imageBG().Size().x;
    struct Case {
        int answers;
        bool cancel;
        int shown;
    };
    // Two answers and a cancel make three buttons and a background of 3B + 112.5. Six answers and
    // a cancel make seven: the background stops at 4B + 112.5 while the content grows to 7B.
    const Case cases[] = {{0, false, 0}, {1, false, 1}, {2, true, 3}, {3, true, 4},
                          {4, true, 4},  {6, false, 4}, {6, true, 4}};
    for (const Case& c : cases) {
        Ask(std::vector<std::string>(static_cast<size_t>(c.answers), "x"), c.cancel ? "No" : "",
            AskPanel::BackdropTap::Ignored);
        const int made = c.answers + (c.cancel ? 1 : 0);
        ASSERT_EQ(panel.buttons().size(), static_cast<size_t>(made));
        EXPECT_FLOAT_EQ(panel.imageBG().Size().y, B() * static_cast<float>(c.shown) + 112.5f)
            << c.answers << " " << c.cancel;
        EXPECT_FLOAT_EQ(panel.imageBG().Size().x, width);
        EXPECT_FLOAT_EQ(panel.content().Size().y, B() * static_cast<float>(made));
    }
}

TEST_F(AskPanelTest, AQuestionWithoutButtonsIsDismissedByTheBackdropOnlyWhenAllowed) {
    Ask({}, "", AskPanel::BackdropTap::Ignored);
    EXPECT_TRUE(panel.buttons().empty());
    // An ignored tap leaves no trace at all: the panel stays, nothing is cancelled and no sound is
    // made.
    TapBackdrop();
    EXPECT_TRUE(panel.shown());
    EXPECT_EQ(cancels, 0);
    EXPECT_EQ(sounds, 0);

    Ask({}, "", AskPanel::BackdropTap::Cancels);
    TapBackdrop();
    EXPECT_FALSE(panel.shown());
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(sounds, 1);
    EXPECT_TRUE(responses.empty());
}

TEST_F(AskPanelTest, TheBackdropDoesNotReachWhatLiesBelow) {
    Button& below = scene.Root().Add<Button>("below");
    below.Stretch();
    // Index 0 puts the full-size button behind its siblings, so the panel's backdrop gets the tap
    // first.
    below.SetSiblingIndex(0);
    int belowClicks = 0;
    below.onClick.Add([&belowClicks] { ++belowClicks; });
    Ask({"a"}, "", AskPanel::BackdropTap::Ignored);
    TapBackdrop();
    EXPECT_EQ(belowClicks, 0);
    // The same tap must get through once the panel is hidden; this shows that the panel stopped
    // the first one, not a badly chosen point.
    panel.Hide();
    TapBackdrop();
    EXPECT_EQ(belowClicks, 1);
}

TEST_F(AskPanelTest, ANewQuestionReplacesButtonsAndCallbacks) {
    Ask({"a", "b"}, "Cancel", AskPanel::BackdropTap::Cancels);
    // Keeps the old pointers for the destroyed() check, which has to come before the frame: until
    // then the nodes are only marked and can still be read.
    const std::vector<Button*> old = panel.buttons();
    std::vector<int> second;
    int secondCancels = 0;
    panel.SetAskPanel([&second](int i) { second.push_back(i); },
                      [&secondCancels] { ++secondCancels; }, "Other", "", {"c"},
                      AskPanel::BackdropTap::Ignored);
    for (Button* button : old) EXPECT_TRUE(button->destroyed());
    scene.Frame(0.02f);
    ASSERT_EQ(panel.buttons().size(), 1u);
    EXPECT_EQ(panel.content().children().size(), 1u);
    TapBackdrop();  // the old question's backdrop cancel is gone with it
    EXPECT_EQ(cancels, 0);
    EXPECT_EQ(secondCancels, 0);
    Tap(*panel.buttons()[0]);
    EXPECT_EQ(second, std::vector<int>{0});
    EXPECT_TRUE(responses.empty());
}

TEST_F(AskPanelTest, AnsweringHidesThePanelBeforeCallingBack) {
    // Starts as true, so the test also fails if the callback never runs.
    bool shownDuringCallback = true;
    panel.SetAskPanel([&](int) { shownDuringCallback = panel.shown(); }, {}, "T", "", {"a"},
                      AskPanel::BackdropTap::Ignored);
    Tap(*panel.buttons()[0]);
    EXPECT_FALSE(shownDuringCallback);
}

// The callback runs on the button it is about to destroy; removal waits for the frame's end.
TEST_F(AskPanelTest, AnAnswerMayAskTheNextQuestion) {
    int step = 0;
    // The lambda passes itself on by name, so it captures by reference, and next has to outlive
    // the questions asked here. The first two answers ask again; the third brings step to 3 and
    // leaves the panel hidden.
    std::function<void(int)> next = [&](int i) {
        responses.push_back(i);
        if (++step < 3)
            panel.SetAskPanel(next, {}, "again", "No", {"x", "y"}, AskPanel::BackdropTap::Cancels);
    };
    panel.SetAskPanel(next, {}, "first", "No", {"x", "y"}, AskPanel::BackdropTap::Cancels);
    for (int round = 0; round < 3; ++round) {
        // The buttons are fetched anew each round, since every question makes its own. Index 1 is
        // "y", hence three ones in responses.
        Tap(*panel.buttons()[1]);
        scene.Frame(0.02f);
    }
    EXPECT_EQ(responses, (std::vector<int>{1, 1, 1}));
    EXPECT_FALSE(panel.shown());
    EXPECT_EQ(panel.content().children().size(), 3u);  // the last question's buttons
}

TEST_F(AskPanelTest, PlayersTableIsShownOnlyWithPlayers) {
    panel.ShowWithPlayers();  // no table yet: just the panel
    EXPECT_TRUE(panel.shown());
    Node& table = scene.Root().Add<Node>("players");
    panel.SetPlayersTable(&table);
    panel.ShowWithPlayers();
    EXPECT_TRUE(table.activeSelf());
    // Show turns the table off again, so a plain question after one with players does not keep it
    // on screen.
    panel.Show();
    EXPECT_FALSE(table.activeSelf());
    panel.ShowWithPlayers();
    panel.Hide();
    EXPECT_FALSE(table.activeSelf());
    EXPECT_FALSE(panel.shown());
}

}  // namespace
}  // namespace torva::test
