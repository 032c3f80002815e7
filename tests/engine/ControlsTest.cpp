// The controls driven by pointer and keyboard input as a player would: buttons, check boxes,
// drop-downs with their floating list, text inputs with character limits and masks, scroll lists.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Button.h"
#include "engine/CheckBox.h"
#include "engine/DropDown.h"
#include "engine/Image.h"
#include "engine/Scene.h"
#include "engine/ScrollList.h"
#include "engine/Subscription.h"
#include "engine/TextInput.h"

namespace torva::test {
namespace {

class ControlsTest : public ::testing::Test {
protected:
    ControlsTest() : scene(sched) {
        scene.SetScreenSize({720, 1280});
        screen = &scene.Root().Add<Panel>("screen");
        screen->Stretch();
    }

    // Screen pixels of a canvas point (the scale is 1; y flips).
    static Vec2 Px(Vec2 canvas) { return {canvas.x, 1280 - canvas.y}; }
    static Vec2 CentreOf(const Node& node) { return node.WorldBounds().Center(); }
    void Tap(Vec2 canvas) {
        scene.Pointer({PointerPhase::Press, Px(canvas)});
        scene.Pointer({PointerPhase::Release, Px(canvas)});
    }
    void Tap(const Node& node) { Tap(CentreOf(node)); }
    // A control with its bottom-left corner at `at`.
    template <class T, class... Args>
    T& Place(const std::string& name, Vec2 at, Args&&... args) {
        T& node = screen->Add<T>(name, std::forward<Args>(args)...);
        node.SetAnchors({0, 0}, {0, 0});
        node.pivot = {0, 0};
        node.anchoredPosition = at;
        return node;
    }

    Scheduler sched;
    Scene scene;
    Panel* screen;
};

// --- buttons
// --------------------------------------------------------------------------------------

TEST_F(ControlsTest, AButtonClicksOnlyWhenReleasedOverIt) {
    Button& button = Place<Button>("button", {100, 100}, "Play");  // 300 x 80
    int clicks = 0;
    button.onClick.Add([&] { ++clicks; });
    struct Case {
        const char* what;
        Vec2 press;
        std::vector<Vec2> drags;
        Vec2 release;
        int clicks;
    };
    const Vec2 in{200, 140}, out{200, 400};
    const Case cases[] = {
        {"tap", in, {}, in, 1},
        {"released beside it", in, {out}, out, 0},
        {"dragged out and back", in, {out, in}, in, 1},
        {"pressed beside, released over it", out, {in}, in, 0},
        {"released on its edge", in, {}, {100, 100}, 1},
    };
    for (const Case& c : cases) {
        clicks = 0;
        scene.Pointer({PointerPhase::Press, Px(c.press)});
        for (Vec2 d : c.drags) scene.Pointer({PointerPhase::Drag, Px(d)});
        scene.Pointer({PointerPhase::Release, Px(c.release)});
        EXPECT_EQ(clicks, c.clicks) << c.what;
    }
    // Made non-interactive between press and release (a fade that blocks input began).
    clicks = 0;
    scene.Pointer({PointerPhase::Press, Px(in)});
    screen->interactable = false;
    scene.Pointer({PointerPhase::Release, Px(in)});
    EXPECT_EQ(clicks, 0);
    Tap(in);
    EXPECT_EQ(clicks, 0);
}

// --- check boxes
// ----------------------------------------------------------------------------------

TEST_F(ControlsTest, ACheckBoxToggleOnTapAndShowsStoredValuesSilently) {
    CheckBox& box = Place<CheckBox>("friends", {50, 50}, "Friends only");
    std::vector<bool> reports;
    box.onValueChanged.Add([&](bool on) { reports.push_back(on); });

    box.SetIsOnWithoutNotify(true);
    EXPECT_TRUE(box.isOn());
    EXPECT_TRUE(box.mark().activeSelf());
    EXPECT_TRUE(reports.empty());

    Tap(box.label());  // the label's area belongs to the row
    EXPECT_FALSE(box.isOn());
    EXPECT_FALSE(box.mark().activeSelf());
    Tap(box);
    box.SetIsOn(true);  // no change: nothing to report
    box.SetIsOn(false);
    EXPECT_EQ(reports, (std::vector<bool>{false, true, false}));
}

// --- drop-downs
// -----------------------------------------------------------------------------------

class DropDownTest : public ControlsTest {
protected:
    DropDownTest() : drop(Place<DropDown>("players", {100, 600})) {
        drop.SetOptions({"2", "3", "4"});
        drop.onValueChanged.Add([this](int v) { reports.push_back(v); });
        // Something drawn later than the drop-down's screen that the list must still cover.
        Panel& bar = scene.Root().Add<Panel>("bar", Color{0, 0, 1, 1});
        bar.SetAnchors({0, 0}, {1, 0});
        bar.pivot = {0.5f, 0};
        bar.sizeDelta = {0, 560};
    }
    DropDown& drop;
    std::vector<int> reports;
};

TEST_F(DropDownTest, ChoosingAnOptionFromTheListSetsItAndReportsOnce) {
    Tap(drop);
    ASSERT_TRUE(drop.IsOpen());
    Button* row = drop.OptionButton(2);
    ASSERT_NE(row, nullptr);
    // The rows lie below the drop-down, over the bar that was drawn above its screen.
    EXPECT_LT(CentreOf(*row).y, 560);
    EXPECT_EQ(scene.HitTest(CentreOf(*row)), row);

    Tap(*row);
    EXPECT_EQ(drop.value(), 2);
    EXPECT_EQ(drop.label().text, "4");
    EXPECT_EQ(reports, (std::vector<int>{2}));
    EXPECT_FALSE(drop.IsOpen());
    scene.Frame(0.02f);
    EXPECT_EQ(scene.Root().Find("players-list"), nullptr);

    Tap(drop);  // the same option again: nothing changes, nothing is reported
    Tap(*drop.OptionButton(2));
    EXPECT_EQ(reports, (std::vector<int>{2}));
}

TEST_F(DropDownTest, ALongListNearTheBottomStaysOnTheCanvasAndEveryOptionCanBeChosen) {
    // The drop-down's bottom lies 600 units up: ten rows of 80 would run 200 below the canvas.
    const std::pair<std::vector<std::string>, float> cases[] = {
        {std::vector<std::string>(10, "option"), 80},  // moved up, rows as high as the drop-down
        {std::vector<std::string>(40, "option"), 32},  // taller than the canvas: lower rows
    };
    for (const auto& [options, rowHeight] : cases) {
        drop.SetOptions(options);
        Tap(drop);
        ASSERT_TRUE(drop.IsOpen());
        for (int i = 0; i < static_cast<int>(options.size()); ++i) {
            Button& row = *drop.OptionButton(i);
            const Rect at = row.WorldBounds();
            EXPECT_GE(at.y, -0.01f) << i;
            EXPECT_LE(at.y + at.h, 1280.01f) << i;
            EXPECT_FLOAT_EQ(at.h, rowHeight);
            EXPECT_EQ(scene.HitTest(CentreOf(row)), &row) << i;
        }
        Tap(*drop.OptionButton(static_cast<int>(options.size()) - 1));
        EXPECT_EQ(drop.value(), static_cast<int>(options.size()) - 1);
        scene.Frame(0.02f);
    }
}

TEST_F(DropDownTest, IndicesBeyondTheOptionsTakeTheNearestOne) {
    const std::pair<int, int> cases[] = {{1, 1}, {7, 2}, {3, 2}, {-3, 0}};
    for (auto [asked, chosen] : cases) {
        drop.SetValueWithoutNotify(asked);
        EXPECT_EQ(drop.value(), chosen) << asked;
        EXPECT_EQ(drop.label().text, drop.options()[static_cast<size_t>(chosen)]);
    }
    EXPECT_TRUE(reports.empty());
    drop.SetValue(99);
    EXPECT_EQ(reports, (std::vector<int>{2}));
    drop.SetOptions({"only"});  // fewer options: the value follows
    EXPECT_EQ(drop.value(), 0);
    drop.SetOptions({});
    EXPECT_EQ(drop.label().text, "");
    Tap(drop);  // nothing to choose: no list
    EXPECT_FALSE(drop.IsOpen());
}

TEST_F(DropDownTest, ATapBesideTheListClosesItWithoutChoosing) {
    Tap(drop);
    ASSERT_TRUE(drop.IsOpen());
    Tap(Vec2{650, 1200});
    EXPECT_FALSE(drop.IsOpen());
    Tap(drop);
    EXPECT_TRUE(drop.IsOpen());
    Tap(drop);  // the drop-down itself lies under the list's backdrop: a tap there closes it
    EXPECT_FALSE(drop.IsOpen());
    scene.Frame(0.02f);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(scene.Root().children().size(), 2u);  // the screen and the bar: no list left
}

TEST_F(DropDownTest, AnOpenListGoesAwayWithItsDropDown) {
    Tap(drop);
    const Vec2 rowAt = CentreOf(*drop.OptionButton(1));
    screen->Destroy();
    // At once: the list takes no tap meant for the screen that is going away.
    EXPECT_NE(scene.HitTest(rowAt), drop.OptionButton(1));
    Tap(rowAt);
    EXPECT_TRUE(reports.empty());
    scene.Frame(0.02f);
    Tap(rowAt);  // where the list was: nothing of it is left to call back
    scene.Frame(0.02f);
    EXPECT_EQ(scene.Root().children().size(), 1u);
    EXPECT_TRUE(reports.empty());
}

TEST_F(DropDownTest, HidingTheScreenClosesTheList) {
    Tap(drop);
    const Vec2 rowAt = CentreOf(*drop.OptionButton(1));
    screen->SetActive(false);
    EXPECT_FALSE(drop.IsOpen());
    Tap(rowAt);
    EXPECT_TRUE(reports.empty());
    scene.Frame(0.02f);
    screen->SetActive(true);
    EXPECT_FALSE(drop.IsOpen());
}

// --- text inputs
// ----------------------------------------------------------------------------------

TEST_F(ControlsTest, ATappedTextInputTakesTypingUpToItsLimitInCharacters) {
    TextInput& name = Place<TextInput>("name", {50, 300});
    name.characterLimit = 5;
    std::vector<std::string> changes, ends;
    name.onValueChanged.Add([&](const std::string& t) { changes.push_back(t); });
    name.onEndEdit.Add([&](const std::string& t) { ends.push_back(t); });

    scene.TypeText("x");  // nothing has the focus yet
    EXPECT_EQ(name.text(), "");
    Tap(name);
    EXPECT_EQ(scene.Focused(), &name);

    scene.TypeText("При");
    scene.TypeText("вет!");  // two letters fit of the four
    scene.TypeText("ы");
    EXPECT_EQ(name.text(), "Приве");
    EXPECT_EQ(Utf8Length(name.text()), 5u);
    scene.Backspace();  // a whole two-byte letter
    EXPECT_EQ(name.text(), "Прив");
    scene.Submit();
    EXPECT_EQ(changes, (std::vector<std::string>{"При", "Приве", "Прив"}));
    EXPECT_EQ(ends, (std::vector<std::string>{"Прив"}));

    EXPECT_EQ(scene.Focused(), nullptr);  // Return ends the edit

    name.SetText("Александр");  // set from code: cut to the limit as well
    EXPECT_EQ(name.text(), "Алекс");
    Tap(name);
    for (int i = 0; i < 7; ++i) scene.Backspace();  // more than there is
    EXPECT_EQ(name.text(), "");

    name.characterLimit = 0;
    scene.TypeText("a\xF0\x9F\x83\x8F");  // a four-byte sign
    scene.Backspace();
    EXPECT_EQ(name.text(), "a");
}

TEST_F(ControlsTest, AMaskedInputShowsOneDotPerCharacter) {
    TextInput& password = Place<TextInput>("password", {50, 300}, true);
    password.placeholder = "Пароль";
    EXPECT_EQ(password.Shown(), "Пароль");
    password.SetText("пар0ль");
    EXPECT_EQ(password.Shown(), "\u2022\u2022\u2022\u2022\u2022\u2022");
    EXPECT_EQ(password.text(), "пар0ль");
    TextInput& plain = Place<TextInput>("plain", {50, 500});
    plain.SetText("пар0ль");
    EXPECT_EQ(plain.Shown(), "пар0ль");
}

TEST_F(ControlsTest, TypingNeverReachesAHiddenOrRemovedInput) {
    TextInput& input = Place<TextInput>("input", {50, 300});
    Tap(input);
    input.SetActive(false);
    scene.TypeText("a");
    EXPECT_EQ(input.text(), "");
    input.SetActive(true);
    input.Destroy();
    scene.TypeText("b");
    scene.Frame(0.02f);
    EXPECT_EQ(scene.Focused(), nullptr);
    scene.TypeText("c");  // the removed input is not touched
    scene.Backspace();
    scene.Submit();
}

TEST_F(ControlsTest, AnEditEndsWithItsTextOrTheTextItBeganWith) {
    TextInput& input = Place<TextInput>("input", {50, 300});
    TextInput& other = Place<TextInput>("other", {50, 600});
    Panel& beside = Place<Panel>("beside", {50, 900});
    beside.raycastTarget = true;
    struct Case {
        const char* what;
        std::function<void()> end;
        std::string text;  // the input's text afterwards
        bool reported;     // whether the edit's end was reported, with that text
        TextInput* focused;
    };
    const std::vector<Case> cases = {
        {"Return", [&] { scene.Submit(); }, "Ива", true, nullptr},
        {"Escape", [&] { scene.Cancel(); }, "Ян", false, nullptr},
        {"a tap beside it", [&] { Tap(beside); }, "Ива", true, nullptr},
        {"a tap on another input", [&] { Tap(other); }, "Ива", true, &other},
        {"hiding it",
         [&] {
             input.SetActive(false);
             scene.Frame(0.02f);
             input.SetActive(true);
         },
         "Ива", true, nullptr},
    };
    std::vector<bool> switches;
    scene.SetTextInputSwitch([&](bool on, const Rect&) { switches.push_back(on); });
    for (const Case& c : cases) {
        scene.Focus(nullptr);
        switches.clear();
        input.SetTextWithoutNotify("Ян");
        std::vector<std::string> ends;
        Subscription listening =
            input.onEndEdit.Subscribe([&](const std::string& t) { ends.push_back(t); });
        Tap(input);
        EXPECT_TRUE(input.Editing()) << c.what;
        scene.Backspace();
        scene.Backspace();
        scene.TypeText("Ива");
        scene.Compose("н");  // dropped by every end
        c.end();
        EXPECT_EQ(input.text(), c.text) << c.what;
        EXPECT_EQ(input.composition(), "") << c.what;
        EXPECT_FALSE(input.Editing()) << c.what;
        EXPECT_EQ(ends, c.reported ? std::vector<std::string>{c.text} : std::vector<std::string>{})
            << c.what;
        EXPECT_EQ(scene.Focused(), c.focused) << c.what;
        EXPECT_EQ(switches, c.focused ? (std::vector<bool>{true, false, true})
                                      : (std::vector<bool>{true, false}))
            << c.what;
        scene.TypeText("!");  // no longer reaches it
        EXPECT_EQ(input.text(), c.text) << c.what;
    }
}

TEST_F(ControlsTest, PastedAndComposedTextKeepsTheLimitAndDropsControlCharacters) {
    TextInput& input = Place<TextInput>("input", {50, 300});
    input.characterLimit = 8;
    Tap(input);
    scene.TypeText("Ли\tза\r\n\x7F\xC2\x85ок");  // a tab, a line break, DEL and a C1 control
    EXPECT_EQ(input.text(), "Лизаок");
    scene.TypeText("Петровна");  // two of the eight fit
    EXPECT_EQ(input.text(), "ЛизаокПе");
    scene.TypeText("\n");
    EXPECT_EQ(input.text(), "ЛизаокПе");

    input.SetTextWithoutNotify("Ли");
    scene.Compose("ni");
    EXPECT_EQ(input.text(), "Ли");
    EXPECT_EQ(input.Shown(), "Лиni");
    scene.Backspace();  // the composer's own key while it composes
    EXPECT_EQ(input.Shown(), "Лиni");
    scene.Compose("nih");
    scene.TypeText("你");
    EXPECT_EQ(input.text(), "Ли你");
    EXPECT_EQ(input.Shown(), "Ли你");
    scene.Compose("");
    scene.Backspace();
    EXPECT_EQ(input.text(), "Ли");
}

// --- scroll lists
// ---------------------------------------------------------------------------------

TEST_F(ControlsTest, AScrollListKeepsItsContentWithinBoundsAndFollowsTheFinger) {
    ScrollList& list = Place<ScrollList>("list", {100, 200});
    list.sizeDelta = {300, 400};
    list.content().sizeDelta = {0, 1000};
    Node& first = list.content().Add("first");
    first.SetAnchors({0, 1}, {1, 1});
    first.pivot = {0.5f, 1};
    first.sizeDelta = {0, 100};
    EXPECT_NEAR(list.MaxOffset(), 600, 1e-3);
    EXPECT_NEAR(first.WorldBounds().y + first.WorldBounds().h, 600, 1e-3);  // at the top

    const std::pair<float, float> cases[] = {{250, 250}, {-50, 0}, {1e6f, 600}, {600, 600}};
    for (auto [asked, got] : cases) {
        list.ScrollTo(asked);
        EXPECT_NEAR(list.Offset(), got, 1e-3) << asked;
    }

    // Dragging up by 120 shows items further down: the content rises with the finger.
    list.ScrollTo(0);
    scene.Pointer({PointerPhase::Press, Px({250, 300})});
    scene.Pointer({PointerPhase::Drag, Px({250, 380})});
    scene.Pointer({PointerPhase::Drag, Px({250, 420})});
    EXPECT_NEAR(list.Offset(), 120, 1e-3);
    EXPECT_NEAR(first.WorldBounds().y + first.WorldBounds().h, 720, 1e-3);
    scene.Pointer({PointerPhase::Drag, Px({250, 100})});  // far down: stops at the top
    scene.Pointer({PointerPhase::Release, Px({250, 100})});
    EXPECT_NEAR(list.Offset(), 0, 1e-3);

    list.content().sizeDelta = {0, 300};  // shorter than the viewport: nothing to scroll
    scene.Pointer({PointerPhase::Press, Px({250, 300})});
    scene.Pointer({PointerPhase::Drag, Px({250, 500})});
    scene.Pointer({PointerPhase::Release, Px({250, 500})});
    EXPECT_EQ(list.Offset(), 0);
}

// A list of buttons as tall as the list itself can only be scrolled from its buttons.
TEST_F(ControlsTest, ADragBegunOnAButtonInAListScrollsTheListAndClicksNothing) {
    ScrollList& list = Place<ScrollList>("list", {100, 200});
    list.sizeDelta = {300, 400};
    list.content().sizeDelta = {0, 2000};
    std::vector<int> clicks;
    for (int i = 0; i < 20; ++i) {
        Button& button = list.content().Add<Button>("b" + std::to_string(i), "");
        button.SetAnchors({0, 1}, {1, 1});
        button.pivot = {0.5f, 1};
        button.sizeDelta = {0, 100};
        button.anchoredPosition = {0, -100.0f * static_cast<float>(i)};
        button.onClick.Add([&clicks, i] { clicks.push_back(i); });
    }
    struct Case {
        const char* what;
        float moveBy;  // upwards, canvas units
        float offset;  // the list's afterwards
        std::vector<int> clicks;
    };
    const Case cases[] = {
        {"a tap", 0, 0, {3}},
        {"a finger that trembles a little still taps", Scene::kDragStart - 2, 0, {3}},
        {"a drag scrolls by the whole of it", 150, 150, {}},
        {"a long drag stops at the end", 5000, 1600, {}},
    };
    for (const Case& c : cases) {
        list.ScrollTo(0);
        clicks.clear();
        const Vec2 from = CentreOf(*list.content().Find("b3"));
        scene.Pointer({PointerPhase::Press, Px(from)});
        scene.Pointer({PointerPhase::Drag, Px({from.x, from.y + c.moveBy / 2})});
        scene.Pointer({PointerPhase::Drag, Px({from.x, from.y + c.moveBy})});
        scene.Pointer({PointerPhase::Release, Px({from.x, from.y + c.moveBy})});
        EXPECT_NEAR(list.Offset(), c.offset, 1e-3) << c.what;
        EXPECT_EQ(clicks, c.clicks) << c.what;
    }
    // Every button is reachable: the last one, scrolled into view, takes a tap.
    list.ScrollTo(list.MaxOffset());
    clicks.clear();
    Tap(*list.content().Find("b19"));
    EXPECT_EQ(clicks, std::vector<int>{19});
}

}  // namespace
}  // namespace torva::test
