// The radio group on a headless scene: taps, marks, the flash and indexes that name no button.
#include <vector>

#include <gtest/gtest.h>

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "ui/ToggleSingle.h"
#include "ui/TogglesController.h"

namespace torva::test {
namespace {

// Drives a group of three radio buttons on a headless scene and checks which index it reports and
// which button it marks. The fixture builds the buttons and hands their toggles to the controller.
// Its listener logs each reported index beside the controller's value at that moment, so a test
// can tell whether the report came before the mark. The tests tap a button or set a value, then
// compare these logs with the marks.
class TogglesTest : public ::testing::Test {
protected:
    TogglesTest() {
        scene.SetScreenSize({720, 1280});
        std::vector<ToggleSingle*> toggles;
        for (int i = 0; i < 3; ++i) {
            Button& button = group.Add<Button>("b" + std::to_string(i));
            button.sizeDelta = {200, 90};
            // The buttons step by 220, which is 20 more than their width of 200, so a tap at one
            // centre cannot land on a neighbour.
            button.anchoredPosition = {-220.0f + 220.0f * static_cast<float>(i), 0};
            toggles.push_back(&button.AddComponent<ToggleSingle>());
        }
        radio = &group.AddComponent<TogglesController>(toggles);
        radio->onValueChanged.Add([this](int i) {
            reported.push_back(i);
            markedWhenReported.push_back(radio->value());
        });
    }
    void Tap(int i) {
        const Vec2 at = scene.CanvasToScreen(radio->toggles()[i]->button->WorldBounds().Center());
        scene.Pointer({PointerPhase::Press, at});
        scene.Pointer({PointerPhase::Release, at});
    }
    std::vector<bool> Marks() const {
        std::vector<bool> marks;
        for (const ToggleSingle* t : radio->toggles()) {
            // Each reading of the marks also checks that the flag and the visible checkmark agree.
            EXPECT_EQ(t->IsOn, t->checkmark->activeSelf());
            marks.push_back(t->IsOn);
        }
        return marks;
    }

    // The order of these members matters: the scene is built from the scheduler, and the group
    // from the scene.
    Scheduler sched;
    Scene scene{sched};
    Node& group = scene.Root().Add<Node>("group");
    TogglesController* radio = nullptr;
    std::vector<int> reported;
    std::vector<int> markedWhenReported;
};

TEST_F(TogglesTest, ATapReportsItsIndexThenMarksItAlone) {
    radio->SetValueWithoutNotify(0);
    Tap(2);
    EXPECT_EQ(reported, std::vector<int>{2});
    EXPECT_EQ(markedWhenReported, std::vector<int>{0}) << "reported before it is marked";
    EXPECT_EQ(Marks(), (std::vector<bool>{false, false, true}));
    Tap(1);
    EXPECT_EQ(reported, (std::vector<int>{2, 1}));
    EXPECT_EQ(Marks(), (std::vector<bool>{false, true, false}));
}

TEST_F(TogglesTest, ATapFlashesItsButtonOnce) {
    ToggleSingle& toggle = *radio->toggles()[1];
    EXPECT_FALSE(toggle.LayerAffect->activeSelf());
    Tap(1);
    EXPECT_TRUE(toggle.LayerAffect->activeSelf());
    sched.Advance(ToggleSingle::kFlashSeconds + 0.1);
    EXPECT_FALSE(toggle.LayerAffect->activeSelf()) << "the flash has faded out";
    EXPECT_FALSE(radio->toggles()[0]->LayerAffect->activeSelf());
}

TEST_F(TogglesTest, MarkingWithoutNotifyTellsNoOneAndUnknownIndexesMarkNothing) {
    radio->SetValueWithoutNotify(1);
    EXPECT_EQ(Marks(), (std::vector<bool>{false, true, false}));
    // The valid indexes are 0 to 2, so these lie just below the range, just past it and far beyond
    // it.
    for (int index : {-1, 3, 1000}) {
        radio->SetValueWithoutNotify(index);
        EXPECT_EQ(radio->value(), -1);
        radio->ChangeValue(index);
    }
    EXPECT_TRUE(reported.empty());
}

}  // namespace
}  // namespace torva::test
