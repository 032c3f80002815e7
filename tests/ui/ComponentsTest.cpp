// The small screen components shared by several screens, on a headless scene and virtual clock.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "ui/AutoResizeContentForText.h"
#include "ui/Awaiting.h"
#include "ui/BlockBG.h"
#include "ui/ContentStartPosition.h"
#include "ui/LongName.h"
#include "ui/ShadowBG.h"
#include "ui/UIOnClick.h"

namespace torva::test {
namespace {

// Tests small components by attaching them to nodes of a headless scene. Time passes only through
// Frames, at 0.02 s a frame unless told otherwise, so a duration is a number of frames: 50 make
// one second. Touches are given in canvas units and converted before they reach the scene. The
// derived fixtures build the nodes for one component each. A destroyed node stays among its
// parent's children until a frame has run, so tests that count children run one first.
class ComponentsTest : public ::testing::Test {
protected:
    ComponentsTest() { scene.SetScreenSize({720, 1280}); }

    void Frames(int count, float dt = 0.02f) {
        for (int i = 0; i < count; ++i) scene.Frame(dt);
    }
    void Press(Vec2 canvas) { scene.Pointer({PointerPhase::Press, scene.CanvasToScreen(canvas)}); }
    void Release(Vec2 canvas) {
        scene.Pointer({PointerPhase::Release, scene.CanvasToScreen(canvas)});
    }
    // Press and release come in that order with no frame between them.
    void Tap(Vec2 canvas) { Press(canvas), Release(canvas); }
    static Vec2 Centre(const Node& node) { return node.WorldBounds().Center(); }

    Scheduler sched;
    Scene scene{sched};
};

// --- LongName ---------------------------------------------------------------------------------

// Without a painter a character is estimated at half the font size: 10 units at size 20.
class LongNameTest : public ComponentsTest {
protected:
    // Three labels 60 wide stand 120 apart in one row, so each has neighbours that a widened name
    // has to be drawn over or made to shorten.
    LongNameTest() {
        row.sizeDelta = {400, 60};
        const std::vector<std::string> names = {"Alexander", "Bob", "Maximilian"};
        for (size_t i = 0; i < names.size(); ++i) {
            Label& label = row.Add<Label>("name" + std::to_string(i), names[i], 20.0f);
            label.sizeDelta = {60, 40};
            label.anchoredPosition = {-120.0f + 120.0f * static_cast<float>(i), 0};
            labels.push_back(&label);
            names_.push_back(&label.AddComponent<LongName>());
        }
    }

    Node& row = scene.Root().Add<Panel>("row");
    // Both lists only point at things the scene's nodes own; index i is the same name in each.
    std::vector<Label*> labels;
    std::vector<LongName*> names_;
};

TEST_F(LongNameTest, ShowsTheNameCutToItsFrame) {
    // Six characters of 10 units fit the 60, so five letters and the ellipsis remain. "Bob" needs
    // 30 and stays whole, and name() still gives the uncut name.
    EXPECT_EQ(labels[0]->text, "Alexa\xE2\x80\xA6");
    EXPECT_EQ(labels[1]->text, "Bob");
    EXPECT_EQ(names_[0]->name(), "Alexander");
}

TEST_F(LongNameTest, CutsWholeCharactersOfCyrillicNames) {
    // Nine letters are cut by characters and not by bytes: five letters and the ellipsis again,
    // with no letter split in half.
    names_[1]->SetName("Александр");  // two bytes a letter
    EXPECT_EQ(labels[1]->text, "Алекс\xE2\x80\xA6");
}

TEST_F(LongNameTest, TheSameNameAgainIsCutAfreshWhenTheTypeOrTheTextChanged) {
    // The places give every name again at every step; what shows must follow the label anyway.
    labels[0]->fontSize = 10;  // 5 units a character: the whole name fits the 60 units
    names_[0]->SetName("Alexander");
    EXPECT_EQ(labels[0]->text, "Alexander");
    labels[0]->fontSize = 30;  // 15 units: three letters and the ellipsis
    names_[0]->SetName("Alexander");
    EXPECT_EQ(labels[0]->text, "Ale\xE2\x80\xA6");
    // The name given next is the same as before, so a component that skipped repeated names would
    // leave this text standing.
    labels[0]->text = "changed elsewhere";
    names_[0]->SetName("Alexander");
    EXPECT_EQ(labels[0]->text, "Ale\xE2\x80\xA6");
    names_[0]->SetName("Bo");
    EXPECT_EQ(labels[0]->text, "Bo");
}

TEST_F(LongNameTest, TapWidensToTheWholeNameAboveItsNeighbours) {
    Tap(Centre(*labels[0]));
    EXPECT_TRUE(names_[0]->widened());
    EXPECT_EQ(labels[0]->text, "Alexander");
    // Nine characters of 10 units make 90, and the spare width is added to that.
    EXPECT_FLOAT_EQ(labels[0]->Size().x, 90 + LongName::kSpare);
    EXPECT_EQ(labels[0]->SiblingIndex(), 2);  // drawn last
}

TEST_F(LongNameTest, WideningOneShortensTheOthersOfTheRow) {
    Tap(Centre(*labels[2]));
    ASSERT_TRUE(names_[2]->widened());
    // One name in a row is wide at a time: tapping the first shortens the third, which gets back
    // both its cut text and its width of 60.
    Tap(Centre(*labels[0]));
    EXPECT_TRUE(names_[0]->widened());
    EXPECT_FALSE(names_[2]->widened());
    EXPECT_EQ(labels[2]->text, "Maxim\xE2\x80\xA6");
    EXPECT_FLOAT_EQ(labels[2]->Size().x, 60);
}

TEST_F(LongNameTest, SecondTapShortensAgain) {
    Tap(Centre(*labels[0]));
    // The centre is measured again here, because widening has changed the label's frame.
    Tap(Centre(*labels[0]));
    EXPECT_FALSE(names_[0]->widened());
    EXPECT_EQ(labels[0]->text, "Alexa\xE2\x80\xA6");
    EXPECT_FLOAT_EQ(labels[0]->Size().x, 60);
}

TEST_F(LongNameTest, LeavingTheParentsFrameShortens) {
    Tap(Centre(*labels[0]));
    // Frames pass with the label in place first, so the shortening below can be put down to the
    // move and not merely to time.
    Frames(2);
    ASSERT_TRUE(names_[0]->widened());
    labels[0]->anchoredPosition = {0, 500};  // scrolled out of the row
    Frames(1);
    EXPECT_FALSE(names_[0]->widened());
    EXPECT_EQ(labels[0]->text, "Alexa\xE2\x80\xA6");
}

// --- ShadowBG -------------------------------------------------------------------------------

class ShadowTest : public ComponentsTest {
protected:
    // The card gets a sibling on each side, so a shadow inserted at the wrong place shows up in
    // the indexes.
    Node& parent = scene.Root().Add<Node>("screen");
    Node& before = parent.Add<Image>("before");
    Image& card = parent.Add<Image>("card");
    Node& after = parent.Add<Image>("after");
};

TEST_F(ShadowTest, LiesDirectlyBehindWithTheSameFrame) {
    // Anchors and pivot are set to a corner, so a shadow matching only the size and position would
    // lie elsewhere.
    card.SetAnchors({0, 1}, {0, 1});
    card.pivot = {0, 1};
    card.sizeDelta = {200, 80};
    card.anchoredPosition = {30, -40};
    auto& shadow = card.AddComponent<ShadowBG>();
    Node* made = shadow.shadow();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->parent(), &parent);
    // The order becomes before 0, shadow 1, card 2, after 3.
    EXPECT_EQ(made->SiblingIndex() + 1, card.SiblingIndex());
    EXPECT_EQ(before.SiblingIndex(), 0);
    EXPECT_EQ(after.SiblingIndex(), 3);
    EXPECT_EQ(made->WorldBounds(), card.WorldBounds());
}

TEST_F(ShadowTest, FollowsSizeAndPosition) {
    auto& shadow = card.AddComponent<ShadowBG>();
    card.sizeDelta = {150, 50};
    card.anchoredPosition = {-70, 12};
    Frames(1);
    EXPECT_EQ(shadow.shadow()->WorldBounds(), card.WorldBounds());
}

TEST_F(ShadowTest, RemovedWhenHiddenAndMadeAgainWhenShown) {
    auto& shadow = card.AddComponent<ShadowBG>();
    card.SetActive(false);
    // The pointer is cleared at once, but the node itself leaves the tree with the frame; only
    // then are there three children again.
    EXPECT_EQ(shadow.shadow(), nullptr);
    Frames(1);
    EXPECT_EQ(parent.children().size(), 3u);
    card.SetActive(true);
    ASSERT_NE(shadow.shadow(), nullptr);
    EXPECT_EQ(parent.children().size(), 4u);
}

TEST_F(ShadowTest, KeptWhenMarkedToStay) {
    // The argument keeps the shadow in the tree and active while the card is hidden.
    auto& shadow = card.AddComponent<ShadowBG>(true);
    Node* made = shadow.shadow();
    card.SetActive(false);
    Frames(1);
    EXPECT_EQ(shadow.shadow(), made);
    EXPECT_TRUE(made->activeInHierarchy());
    card.SetActive(true);
    EXPECT_EQ(shadow.shadow(), made);  // the same one, not a second
    EXPECT_EQ(parent.children().size(), 4u);
}

TEST_F(ShadowTest, GoesWithItsObject) {
    // Even a shadow marked to stay must go with a destroyed card, which leaves the two neighbours.
    card.AddComponent<ShadowBG>(true);
    card.Destroy();
    Frames(1);
    EXPECT_EQ(parent.children().size(), 2u);
}

// --- BlockBG --------------------------------------------------------------------------------

class BlockTest : public ComponentsTest {
protected:
    // The button below fills the screen to catch any tap that gets through. The dialog starts
    // hidden, so a backdrop appears only when a test shows it.
    BlockTest() {
        below.sizeDelta = {720, 1280};
        below.onClick.Add([this] { ++belowClicks; });
        dialog.sizeDelta = {400, 300};
        dialog.SetActive(false);
    }

    BlockBG& Attach(bool hideOnTap) {
        return dialog.AddComponent<BlockBG>(Color{0.1f, 0.2f, 0.3f, 0.7f}, hideOnTap,
                                            [this] { ++sounds; });
    }

    Node& screen = scene.Root().Add<Node>("screen");
    Button& below = screen.Add<Button>("below");
    Panel& dialog = screen.Add<Panel>("dialog", Color{1, 1, 1, 1});
    int belowClicks = 0;
    int sounds = 0;
    Vec2 corner{20, 20};  // outside the dialog, on the backdrop
};

TEST_F(BlockTest, CoversTheScreenBehindItsObjectInItsColour) {
    // The parent is shrunk and shifted, so the backdrop has to undo that to cover the canvas: at
    // half scale, 720 by 1280 on the canvas takes 1440 by 2560 of the parent's units.
    screen.scale = {0.5f, 0.5f, 1};
    screen.anchoredPosition = {100, -200};
    BlockBG& block = Attach(false);
    dialog.SetActive(true);
    Node* backdrop = block.backdrop();
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(backdrop->SiblingIndex() + 1, dialog.SiblingIndex());
    EXPECT_EQ(backdrop->color, (Color{0.1f, 0.2f, 0.3f, 0.7f}));
    const Rect bounds = backdrop->WorldBounds();
    EXPECT_NEAR(bounds.x, 0, 1e-3);
    EXPECT_NEAR(bounds.y, 0, 1e-3);
    EXPECT_NEAR(bounds.w, 720, 1e-3);
    EXPECT_NEAR(bounds.h, 1280, 1e-3);
}

TEST_F(BlockTest, FadesInOverAFifthOfASecond) {
    BlockBG& block = Attach(false);
    dialog.SetActive(true);
    Node* backdrop = block.backdrop();
    // The fade is linear over 0.2 s: 0 before any frame, 0.5 after five frames (0.1 s) and 1 after
    // ten.
    EXPECT_FLOAT_EQ(backdrop->alpha, 0);
    Frames(5);
    EXPECT_NEAR(backdrop->alpha, 0.5f, 1e-4);
    Frames(5);
    EXPECT_FLOAT_EQ(backdrop->alpha, 1);
}

TEST_F(BlockTest, TapHidesWithTheButtonSoundWhenAsked) {
    BlockBG& block = Attach(true);
    dialog.SetActive(true);
    Frames(10);
    Tap(corner);
    EXPECT_EQ(sounds, 1);
    EXPECT_FALSE(dialog.activeSelf());
    // The tap hides the dialog and clears the backdrop at once, yet does not also reach the button
    // below. After the frame only that button and the dialog are left.
    EXPECT_EQ(block.backdrop(), nullptr);
    EXPECT_EQ(belowClicks, 0);
    Frames(1);
    EXPECT_EQ(screen.children().size(), 2u);
}

TEST_F(BlockTest, WithoutTapToHideOnlyBlocks) {
    Attach(false);
    dialog.SetActive(true);
    Frames(10);
    Tap(corner);
    EXPECT_EQ(sounds, 0);
    EXPECT_TRUE(dialog.activeSelf());
    EXPECT_EQ(belowClicks, 0);
}

TEST_F(BlockTest, RemovedWhenTheObjectIsHidden) {
    BlockBG& block = Attach(false);
    dialog.SetActive(true);
    dialog.SetActive(false);
    EXPECT_EQ(block.backdrop(), nullptr);
    Frames(1);
    // The same tap that the backdrop would have held back now counts on the button below.
    Tap(corner);
    EXPECT_EQ(belowClicks, 1);
}

// --- content and spinner --------------------------------------------------------------------

TEST_F(ComponentsTest, AutoResizeMovesContentAtOnceAndSizesItASecondLater) {
    Node& view = scene.Root().Add<Node>("view");
    Node& content = view.Add<Node>("content");
    content.sizeDelta = {500, 100};
    Label& text = content.Add<Label>("text", std::string(400, 'x'), 20.0f);
    text.sizeDelta = {500, 100};
    // Hidden before the component is added, so that showing it below is what moves the content and
    // starts the wait.
    view.SetActive(false);
    view.AddComponent<AutoResizeContentForText>(content, text);
    content.anchoredPosition = {0, 340};

    view.SetActive(true);
    EXPECT_EQ(content.anchoredPosition, (Vec2{0, 0}));
    // 49 frames are 0.98 s, still short of the second; the fiftieth completes it and sets the
    // height, leaving the width alone.
    Frames(49);
    EXPECT_FLOAT_EQ(content.Size().y, 100);
    Frames(1);
    EXPECT_FLOAT_EQ(content.Size().y, text.PreferredHeight());
    EXPECT_FLOAT_EQ(content.Size().x, 500);
}

TEST_F(ComponentsTest, AutoResizeForgetsAWaitCutShortByHiding) {
    Node& view = scene.Root().Add<Node>("view");
    Node& content = view.Add<Node>("content");
    content.sizeDelta = {500, 100};
    Label& text = content.Add<Label>("text", std::string(400, 'x'), 20.0f);
    text.sizeDelta = {500, 100};
    view.AddComponent<AutoResizeContentForText>(content, text);
    Frames(10);
    // The wait is 0.2 s old when it is cut short. The 60 frames after it add 1.2 s, enough for a
    // surviving wait to run out and change the height.
    view.SetActive(false);
    Frames(60);
    EXPECT_FLOAT_EQ(content.Size().y, 100);
}

TEST_F(ComponentsTest, ContentStartPositionResetsWhenShown) {
    Node& view = scene.Root().Add<Node>("view");
    Node& content = view.Add<Node>("content");
    view.AddComponent<ContentStartPosition>(content);
    content.anchoredPosition = {15, 900};
    // Hiding must leave the scroll position as it is; the reset belongs to showing.
    view.SetActive(false);
    EXPECT_EQ(content.anchoredPosition, (Vec2{15, 900}));
    view.SetActive(true);
    EXPECT_EQ(content.anchoredPosition, (Vec2{0, 0}));
}

TEST_F(ComponentsTest, AwaitingTurnsMinus360DegreesASecond) {
    Node& spinner = scene.Root().Add<Image>("spinner");
    spinner.AddComponent<Awaiting>();
    // 0.2 s at -360 degrees a second is -72. Hidden, the spinner keeps that angle through another
    // ten frames.
    Frames(10);  // 0.2 s
    EXPECT_NEAR(spinner.rotation.z, -72, 1e-3);
    spinner.SetActive(false);
    Frames(10);
    EXPECT_NEAR(spinner.rotation.z, -72, 1e-3);
}

TEST_F(ComponentsTest, UIOnClickSoundsOnPointerDown) {
    Button& button = scene.Root().Add<Button>("ok");
    int sounds = 0;
    button.AddComponent<UIOnClick>([&sounds] { ++sounds; });
    // The sound comes with the press, and the release adds no second one.
    Press(Centre(button));
    EXPECT_EQ(sounds, 1);
    Release(Centre(button));
    EXPECT_EQ(sounds, 1);
}

}  // namespace
}  // namespace torva::test
