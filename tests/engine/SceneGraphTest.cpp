// The scene graph: anchored layout with scale and rotation, sibling order, paths, activity and
// its notifications, removal between frames, the canvas scale at any window size, and pointer
// routing to the topmost control or to the area below.
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Button.h"
#include "engine/Event.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Painter.h"
#include "engine/Scene.h"

namespace torva::test {
namespace {

// A painter that only writes down what it is asked to draw.
class RecordingPainter : public Painter {
public:
    // One drawing request in the order it came. Clip changes are entries too, so their place among
    // the pictures can be checked.
    struct Call {
        std::string what;  // "rect", the image name or the text
        Rect rect;
        Color color;
        float rotation = 0;
        float textSize = 0;
        Rect hidden;  // what the scene said it may leave out
    };
    explicit RecordingPainter(Vec2 screen = {720, 1280}) : screen_(screen) {}

    Vec2 ScreenSize() const override { return screen_; }
    // Starts a new record, so calls holds just the latest frame. The hidden area is saved here
    // because the scene announces it before clearing and changes it again later in the frame.
    void Clear(Color) override {
        calls.clear();
        clearedHidden = hidden;
    }
    // Stores the hidden area as it stands at this moment, which ties the value to this one
    // rectangle.
    void FillRect(const Rect& rect, Color color, float rotation) override {
        calls.push_back({"rect", rect, color, rotation, 0, hidden});
    }
    void DrawImage(std::string_view image, const Rect& rect, Color tint, float,
                   float rotation) override {
        calls.push_back({std::string(image), rect, tint, rotation, 0, hidden});
    }
    bool HasImage(std::string_view) const override { return true; }
    // A picture that was not registered has an empty opaque area, so by default it covers nothing.
    Rect OpaqueArea(std::string_view image) const override {
        const auto found = opaque.find(std::string(image));
        return found == opaque.end() ? Rect{} : found->second;
    }
    void SetHidden(const Rect& area) override { hidden = area; }
    // Text is recorded with an empty hidden area whatever the current one is, so a test cannot
    // read it from a text entry.
    void DrawText(std::string_view text, const Rect& rect, const TextStyle& style) override {
        calls.push_back({std::string(text), rect, style.color, 0, style.size, {}});
    }
    // A fixed rule in place of a real font keeps layouts repeatable: half the size per byte, so
    // "OK" at size 28 is 28 wide. It counts bytes, not characters.
    Vec2 MeasureText(std::string_view text, float size, bool, float) override {
        return {static_cast<float>(text.size()) * size / 2, size};
    }
    void PushClip(const Rect&) override { calls.push_back({"push-clip", {}, {}, 0, 0, {}}); }
    void PopClip() override { calls.push_back({"pop-clip", {}, {}, 0, 0, {}}); }
    void Present() override {}

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const Call& call : calls) names.push_back(call.what);
        return names;
    }
    // Gives the first match or null. The pointer is into calls, so it is good only until the next
    // draw.
    const Call* Find(const std::string& what) const {
        for (const Call& call : calls) {
            if (call.what == what) return &call;
        }
        return nullptr;
    }
    std::vector<Call> calls;
    std::map<std::string, Rect> opaque;  // the opaque parts of pictures, as fractions
    Rect hidden;
    Rect clearedHidden;  // what was hidden when the frame was cleared

private:
    Vec2 screen_;
};

// Counts its node's activity notifications.
class Counter : public Component {
public:
    using Component::Component;
    void OnEnable() override { ++enables; }
    void OnDisable() override { ++disables; }
    void OnDestroy() override { ++destroys; }
    int enables = 0, disables = 0, destroys = 0;
};

// A node that writes down the pointer events it gets.
class Probe : public Node {
public:
    // Without raycastTarget the node would be passed over by hit testing. The log is borrowed and
    // must outlive the node; several probes can share one, which shows who was called and in what
    // order.
    Probe(Scene& scene, Node* parent, std::string name, std::vector<std::string>* log)
        : Node(scene, parent, std::move(name)), log_(log) {
        raycastTarget = true;
    }
    void OnPointerDown(const PointerEvent&, Vec2) override { log_->push_back(name() + ":down"); }
    void OnPointerDrag(const PointerEvent&, Vec2) override { log_->push_back(name() + ":drag"); }
    // The suffix records whether the release happened over the node, which is what separates a
    // click from a gesture that was dragged away.
    void OnPointerUp(const PointerEvent&, Vec2, bool inside) override {
        log_->push_back(name() + (inside ? ":up-in" : ":up-out"));
    }

private:
    std::vector<std::string>* log_;
};

// A control that gives itself a behaviour while it is being built, as templates do.
class SelfEquipped : public Node {
public:
    SelfEquipped(Scene& scene, Node* parent, std::string name)
        : Node(scene, parent, std::move(name)) {
        // The component arrives while the node is still under construction, before Add has
        // finished with it. That is the situation in which a component could be enabled twice or
        // not at all.
        AddComponent<Counter>();
    }
};

class SceneTest : public ::testing::Test {
protected:
    // At 720 by 1280 the canvas scale is exactly 1, so canvas units and pixels have the same size
    // in these tests and differ only in the direction of y.
    SceneTest() : scene(sched) { scene.SetScreenSize({720, 1280}); }

    // Screen pixels of a canvas point (y down against y up).
    static Vec2 Px(float x, float y) { return {x, 1280 - y}; }
    // Press and release at the same place, which makes a click on a button. The point is in screen
    // pixels.
    void Tap(Vec2 px) {
        scene.Pointer({PointerPhase::Press, px});
        scene.Pointer({PointerPhase::Release, px});
    }
    // A node of `size` whose bottom-left corner is at `at`, directly on the canvas.
    template <class T = Node, class... Args>
    T& Place(Node& parent, const std::string& name, Vec2 at, Vec2 size, Args&&... args) {
        // The extra arguments go to the node's constructor after its name. With anchors and pivot
        // all at zero, the position is simply the distance from the parent's bottom-left corner,
        // and the size does not depend on the parent.
        T& node = parent.Add<T>(name, std::forward<Args>(args)...);
        node.SetAnchors({0, 0}, {0, 0});
        node.pivot = {0, 0};
        node.anchoredPosition = at;
        node.sizeDelta = size;
        return node;
    }

    // The scheduler is declared first because the scene is built on it; members are destroyed in
    // reverse, so the scene goes while the scheduler still exists.
    Scheduler sched;
    Scene scene;
};

// The tolerance allows for float rounding in chains of scales and turns.
void ExpectRect(const Rect& got, const Rect& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-3) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3) << what;
    EXPECT_NEAR(got.w, want.w, 1e-3) << what;
    EXPECT_NEAR(got.h, want.h, 1e-3) << what;
}

// --- layout -------------------------------------------------------------------------------------

TEST_F(SceneTest, AnchorsPivotAndSizeDeltaPlaceNodesInsideANestedParent) {
    // A parent of 400 x 300 whose bottom-left corner is at (100, 200).
    Node& parent = Place(scene.Root(), "parent", {100, 200}, {400, 300});
    // The size is the anchor span plus sizeDelta, and the pivot sits at its matching point in the
    // anchor span plus the position. For "inset" the width is 400 - 20 = 380 and the centre is
    // (300, 350), so the left edge is 300 - 190 = 110.
    struct Case {
        Vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
        Rect bounds;  // canvas units, y up
        const char* what;
    };
    // clang-format off
    const Case cases[] = {
        {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {10, 20}, {100, 50},  {260, 345, 100, 50}, "mid"},
        {{0, 0},     {0, 0},     {0, 0},     {5, 6},   {40, 30},   {105, 206, 40, 30}, "corner"},
        {{1, 1},     {1, 1},     {1, 1},     {-5, -6}, {40, 30},   {455, 464, 40, 30}, "top-right"},
        {{0, 0},     {1, 1},     {.5f, .5f}, {0, 0},   {-20, -40}, {110, 220, 380, 260}, "inset"},
        {{0, 1},     {1, 1},     {.5f, 1},   {0, 0},   {0, 60},    {100, 440, 400, 60}, "strip"},
        {{0, 0},     {1, 1},     {0, 1},     {7, -3},  {0, 0},     {107, 197, 400, 300}, "moved"},
    };
    // clang-format on
    for (const Case& c : cases) {
        Node& node = parent.Add(c.what);
        node.SetAnchors(c.anchorMin, c.anchorMax);
        node.pivot = c.pivot;
        node.anchoredPosition = c.position;
        node.sizeDelta = c.sizeDelta;
        ExpectRect(node.WorldBounds(), c.bounds, c.what);
        EXPECT_NEAR(node.Size().x, c.bounds.w, 1e-3) << c.what;
        // SetSize keeps the anchors and gives exactly the size asked for.
        node.SetSize({c.bounds.w + 10, c.bounds.h + 20});
        // For a stretched node SetSize has to work back to sizeDelta: "inset" is asked for 390
        // inside a span of 400, so its delta becomes -10.
        EXPECT_NEAR(node.Size().x, c.bounds.w + 10, 1e-3) << c.what;
        EXPECT_NEAR(node.Size().y, c.bounds.h + 20, 1e-3) << c.what;
    }
    // A stretched child follows its parent's size.
    Node& fill = parent.Add("fill");
    fill.Stretch();
    // The child was laid out before this change, so the check also shows that bounds do not stay
    // at an earlier value.
    parent.sizeDelta = {200, 100};
    ExpectRect(fill.WorldBounds(), {100, 200, 200, 100}, "after the parent shrank");
}

TEST_F(SceneTest, ScaleAndRotationTurnBoundsAndHitsAboutThePivot) {
    Node& parent = scene.Root().Add("parent");  // centred, 100 x 100
    parent.scale = {2, 2, 1};
    Node& bar = parent.Add("bar");
    bar.pivot = {0, 0.5f};
    bar.sizeDelta = {50, 10};
    const Vec2 centre{360, 640};
    // The bar's pivot is the middle of its left edge and lies at the parent's centre, (360, 640).
    // The parent doubles 50 by 10 to 100 by 20, so y starts at 640 - 10 = 630.
    ExpectRect(bar.WorldBounds(), {360, 630, 100, 20}, "scaled by the parent");
    EXPECT_TRUE(bar.ContainsCanvasPoint({centre.x + 90, centre.y}));
    EXPECT_FALSE(bar.ContainsCanvasPoint({centre.x - 5, centre.y}));

    // 90 degrees turns clockwise as drawn: the bar now points down the screen (y falls).
    bar.rotation = {0, 0, 90};
    // Turned about the pivot, the bar hangs below (360, 640): its 100 units run from y 540 to 640,
    // and its 20 units of thickness lie half on each side of x 360.
    ExpectRect(bar.WorldBounds(), {350, 540, 20, 100}, "turned");
    EXPECT_TRUE(bar.ContainsCanvasPoint({centre.x, centre.y - 90}));
    EXPECT_FALSE(bar.ContainsCanvasPoint({centre.x, centre.y + 90}));
    EXPECT_FALSE(bar.ContainsCanvasPoint({centre.x + 90, centre.y}));
    // A painter gets the unturned rectangle and the angle separately, while WorldBounds gives the
    // upright box around the turned shape.
    const ScreenQuad quad = QuadOf(bar);
    EXPECT_NEAR(quad.rotation, 90, 1e-3);
    EXPECT_NEAR(quad.rect.w, 100, 1e-3);  // the unturned size in pixels
    EXPECT_NEAR(quad.rect.h, 20, 1e-3);

    // A node scaled to nothing holds no point and does not fail.
    bar.scale = {0, 1, 1};
    // A zero scale cannot be inverted, and dividing by it would give infinities or NaN that spread
    // into later layout.
    EXPECT_FALSE(bar.ContainsCanvasPoint(centre));
    EXPECT_FALSE(std::isnan(bar.WorldBounds().x));
}

TEST_F(SceneTest, SetWorldPositionRoundTripsUnderAScaledTurnedParent) {
    // The uneven scale, the turn, the corner anchor and the off-centre pivot each enter the
    // conversion, so leaving any of them out would miss the targets.
    Node& parent = Place(scene.Root(), "parent", {50, 80}, {300, 300});
    parent.scale = {2, 0.5f, 1};
    parent.rotation = {0, 0, 30};
    Node& child = parent.Add("child");
    child.SetAnchors({1, 0}, {1, 0});
    child.pivot = {0.25f, 0.75f};
    const Vec3 targets[] = {{300, 400, 5}, {0, 0, 0}, {-120, 2000, -3}};
    for (const Vec3& target : targets) {
        child.SetWorldPosition(target);
        const Vec3 got = child.WorldPosition();
        EXPECT_NEAR(got.x, target.x, 1e-2);
        EXPECT_NEAR(got.y, target.y, 1e-2);
        // The depth is compared exactly, as it does not pass through the scale and turn as x and y
        // do.
        EXPECT_EQ(got.z, target.z);
    }
    // Without the turn, a canvas move of 20 is 10 of the parent's own units along x.
    parent.rotation = {};
    const Vec2 before = child.anchoredPosition;
    const Vec3 at = child.WorldPosition();
    // The parent scales x by 2 and y by 0.5, so a canvas move of 20 becomes 20 / 2 = 10 along x
    // and 20 / 0.5 = 40 along y.
    child.SetWorldPosition({at.x + 20, at.y + 20, 0});
    EXPECT_NEAR(child.anchoredPosition.x - before.x, 10, 1e-3);
    EXPECT_NEAR(child.anchoredPosition.y - before.y, 40, 1e-3);
}

// --- hierarchy
// ------------------------------------------------------------------------------------

TEST_F(SceneTest, SiblingOrderIsDrawingOrderAndTheLastDrawnTakesThePointer) {
    Node& layer = scene.Root().Add("layer");
    layer.Stretch();
    for (const char* name : {"a", "b", "c"}) {
        // The three images lie exactly on top of each other, so nothing but their order decides
        // which one takes the pointer.
        Image& image = Place<Image>(layer, name, {100, 100}, {200, 200}, name);
        image.raycastTarget = true;
    }
    RecordingPainter painter;
    // Draws afresh each time, since the order can be read only from a new record.
    auto order = [&] {
        scene.Draw(painter);
        return painter.Names();
    };
    const Vec2 inside{150, 150};
    EXPECT_EQ(order(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(scene.HitTest(inside)->name(), "c");

    Node& a = *layer.Find("a");
    // An index of -1 means last. The node moves to the end and the others close up without
    // changing their own order.
    a.SetSiblingIndex(-1);
    EXPECT_EQ(order(), (std::vector<std::string>{"b", "c", "a"}));
    EXPECT_EQ(scene.HitTest(inside), &a);
    EXPECT_EQ(a.SiblingIndex(), 2);

    layer.Find("c")->SetSiblingIndex(0);
    EXPECT_EQ(order(), (std::vector<std::string>{"c", "b", "a"}));
    a.SetSiblingIndex(99);  // beyond the end: last
    // From c, b, a the node goes to position 1, which leaves c in front of it and pushes b to the
    // end.
    a.SetSiblingIndex(1);
    EXPECT_EQ(order(), (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_EQ(scene.HitTest(inside)->name(), "b");
    scene.Root().SetSiblingIndex(3);  // the root has no siblings: nothing happens
    EXPECT_EQ(scene.Root().SiblingIndex(), 0);
}

TEST_F(SceneTest, SetParentMovesANodeKeepingItsCanvasPointAndActivity) {
    Node& left = Place(scene.Root(), "left", {0, 0}, {300, 300});
    Node& right = Place(scene.Root(), "right", {400, 100}, {200, 200});
    // The new parent is twice as large in scale, so keeping the card's canvas point requires a
    // different anchored position.
    right.scale = {2, 2, 1};
    Node& card = left.Add("card");
    card.anchoredPosition = {10, 20};
    auto& counter = card.AddComponent<Counter>();
    const Vec3 before = card.WorldPosition();

    // SetParent keeps the canvas point unless its second argument is false.
    ASSERT_TRUE(card.SetParent(right));
    EXPECT_EQ(card.parent(), &right);
    EXPECT_TRUE(left.children().empty());
    EXPECT_EQ(card.SiblingIndex(), 0);
    EXPECT_NEAR(card.WorldPosition().x, before.x, 1e-3);
    EXPECT_NEAR(card.WorldPosition().y, before.y, 1e-3);
    EXPECT_EQ(scene.Root().Find("right/card"), &card);

    // Into an inactive parent: its tasks end and it is told once; back out: told once again.
    sched.After(
        10, [] {}, &card);
    // The card is under right at this moment, so switching left off does not touch it. The task
    // scheduled above must therefore be ended by the move itself.
    left.SetActive(false);
    const Vec2 anchored = card.anchoredPosition;
    ASSERT_TRUE(card.SetParent(left, false));
    EXPECT_EQ(card.anchoredPosition, anchored);  // the layout values stay, not the canvas point
    EXPECT_EQ(counter.disables, 1);
    EXPECT_EQ(sched.PendingTasks(), 0u);
    left.SetActive(true);
    // The first enabling came when the counter was added; the moves between active parents added
    // none.
    EXPECT_EQ(counter.enables, 2);

    // Refused: under itself or its own child, the root, destroyed nodes.
    Node& child = card.Add("child");
    // Accepting either of these two would make a loop in the tree, and walks up to the root would
    // never end.
    EXPECT_FALSE(card.SetParent(card));
    EXPECT_FALSE(card.SetParent(child));
    EXPECT_FALSE(scene.Root().SetParent(left));
    // The node is only marked here and is still in memory, so the refusal below rests on that
    // mark.
    right.Destroy();
    EXPECT_FALSE(card.SetParent(right));
    // A refused move leaves the card where it was.
    EXPECT_EQ(card.parent(), &left);
}

TEST_F(SceneTest, FindFollowsPathsAndSkipsDestroyedNodes) {
    Node& a = scene.Root().Add("a");
    Node& b = a.Add("b");
    Node& c = b.Add("c");
    // Two nodes are named "c" at different depths, so a search that ignored the path would find
    // the wrong one.
    Node& otherC = a.Add("c");
    EXPECT_EQ(scene.Root().Find("a/b/c"), &c);
    EXPECT_EQ(scene.Root().Find("a/c"), &otherC);
    EXPECT_EQ(a.Find("b"), &b);
    EXPECT_EQ(scene.Root().Find("c"), nullptr);  // only below, never deeper by name
    EXPECT_EQ(scene.Root().Find("a/x/c"), nullptr);
    // An empty part of a path matches nothing, so an empty path and a leading or trailing slash
    // give null and not the starting node.
    EXPECT_EQ(scene.Root().Find(""), nullptr);
    EXPECT_EQ(scene.Root().Find("a/"), nullptr);
    EXPECT_EQ(scene.Root().Find("/a"), nullptr);

    // A destroyed node is not found, even before it is removed; a living twin is.
    Node& twin = a.Add("b");
    b.Destroy();
    EXPECT_EQ(scene.Root().Find("a/b"), &twin);
    // The twin has no child "c", and the search must not fall back into the destroyed "b" that
    // still has one.
    EXPECT_EQ(scene.Root().Find("a/b/c"), nullptr);
}

TEST_F(SceneTest, ActivityNotifiesComponentsOncePerChange) {
    Node& parent = scene.Root().Add("parent");
    Node& child = parent.Add("child");
    auto& counter = child.AddComponent<Counter>();
    EXPECT_EQ(counter.enables, 1);  // made active

    // A node counts as active in the hierarchy when it and its ancestors are switched on. Its own
    // switch keeps its value while a parent is off.
    parent.SetActive(false);
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_TRUE(child.activeSelf());
    parent.SetActive(false);
    child.SetActive(false);  // already inactive through the parent: no change to report
    child.SetActive(true);
    EXPECT_EQ(counter.disables, 1);
    EXPECT_EQ(counter.enables, 1);

    // This happens while the parent is off, so the child is already inactive and the call sends no
    // notification.
    child.SetActive(false);
    parent.SetActive(true);  // the child stays off by itself
    EXPECT_EQ(counter.enables, 1);
    child.SetActive(true);
    EXPECT_EQ(counter.enables, 2);
    EXPECT_TRUE(child.activeInHierarchy());

    // Added while inactive: told only when it becomes active.
    parent.SetActive(false);
    auto& late = child.AddComponent<Counter>();
    EXPECT_EQ(late.enables, 0);
    parent.SetActive(true);
    EXPECT_EQ(late.enables, 1);
    // One when added, one when the child was switched on again, and one when the parent came back.
    EXPECT_EQ(counter.enables, 3);
    EXPECT_EQ(child.GetComponent<Counter>(), &counter);  // the first one of the type
}

TEST_F(SceneTest, AComponentAddedWhileTheNodeIsBuiltIsEnabledOnce) {
    auto& made = scene.Root().Add<SelfEquipped>("equipped");
    EXPECT_EQ(made.GetComponent<Counter>()->enables, 1);
    // The second one is built below a node that is already complete and active, which is a
    // different starting point from the root.
    auto& nested = made.Add<SelfEquipped>("nested");
    EXPECT_EQ(nested.GetComponent<Counter>()->enables, 1);
}

TEST_F(SceneTest, TasksOfANodeEndWhenItOrAnAncestorIsDeactivatedOrDestroyed) {
    Node& screen = scene.Root().Add("screen");
    Node& item = screen.Add("item");
    Node& other = scene.Root().Add("other");
    int itemRuns = 0, screenRuns = 0, otherRuns = 0, timerRuns = 0;
    // The comma expression counts the run and returns true, which keeps the task going for the
    // next frame.
    sched.EveryFrame([&](float) { return ++itemRuns, true; }, &item);
    sched.After(
        0.1, [&] { ++timerRuns; }, &item);
    sched.EveryFrame([&](float) { return ++screenRuns, true; }, &screen);
    sched.EveryFrame([&](float) { return ++otherRuns, true; }, &other);
    scene.Frame(0.02f);

    // The timer is due after 0.1 seconds and only 0.02 have passed, so it is cancelled while still
    // waiting.
    screen.SetActive(false);  // ends the tasks of the screen and everything below it
    scene.Frame(0.02f);
    screen.SetActive(true);  // and they do not come back
    // Ten more frames make 0.2 seconds, enough for the timer to fire if it had survived. The
    // untouched node has then run 1 + 1 + 10 = 12 times.
    for (int i = 0; i < 10; ++i) scene.Frame(0.02f);
    EXPECT_EQ(itemRuns, 1);
    EXPECT_EQ(screenRuns, 1);
    EXPECT_EQ(timerRuns, 0);
    EXPECT_EQ(otherRuns, 12);

    // An active node can take new tasks after its earlier ones were ended.
    TaskHandle again = sched.EveryFrame([&](float) { return ++itemRuns, true; }, &item);
    item.Destroy();
    EXPECT_FALSE(again.Active());  // at once, not at the removal
    other.Destroy();
    scene.Frame(0.02f);
    EXPECT_EQ(itemRuns, 1);
    EXPECT_EQ(otherRuns, 12);
    EXPECT_EQ(sched.PendingTasks(), 0u);
}

// --- removal
// ----------------------------------------------------------------------------------------

TEST_F(SceneTest, DestroyTakesEffectAtOnceButFreesBetweenFrames) {
    Panel& panel = Place<Panel>(scene.Root(), "panel", {0, 0}, {720, 1280}, Color{1, 0, 0, 1});
    Node& inner = panel.Add<Image>("inner", "inner-picture");
    auto& counter = panel.AddComponent<Counter>();
    auto& innerCounter = inner.AddComponent<Counter>();
    // A reference follows the node without keeping it alive: it stays set while the node waits for
    // removal and becomes null once it is freed.
    const NodeRef panelRef = panel.Ref();
    const NodeRef innerRef = inner.Ref();

    // The destroying callback still reads the node after asking.
    sched.After(0, [&] {
        panel.Destroy();
        panel.Destroy();  // twice is once
        EXPECT_EQ(panel.name(), "panel");
        EXPECT_TRUE(panel.destroyed());
        // The child is off at once because its parent is destroyed, before anything is freed.
        EXPECT_FALSE(inner.activeInHierarchy());
        EXPECT_TRUE(panelRef);
        // The subtree counts as one removal, as its top takes the child along.
        EXPECT_EQ(scene.PendingRemovals(), 1u);
    });
    // Tick runs the task without the scene's removal step, which Frame would add. That leaves the
    // panel in its waiting state for the checks that follow.
    sched.Tick(0.02f);
    EXPECT_EQ(counter.disables, 1);
    EXPECT_EQ(counter.destroys, 1);
    EXPECT_EQ(innerCounter.disables, 1);
    EXPECT_EQ(innerCounter.destroys, 1);  // the whole subtree is told, not only its top

    // It neither draws nor takes the pointer while it waits for removal.
    RecordingPainter painter;
    scene.Draw(painter);
    EXPECT_TRUE(painter.calls.empty());
    EXPECT_EQ(scene.HitTest({10, 10}), nullptr);

    // The next frame frees the panel and its child, and both references turn null.
    scene.Frame(0.02f);
    EXPECT_FALSE(panelRef);
    EXPECT_FALSE(innerRef);
    EXPECT_EQ(innerRef.get(), nullptr);
    EXPECT_TRUE(scene.Root().children().empty());
    EXPECT_EQ(scene.PendingRemovals(), 0u);

    // The root cannot be destroyed; the request is ignored, so the scene keeps a tree to add to.
    scene.Root().Destroy();  // the canvas itself stays
    scene.Frame(0.02f);
    EXPECT_FALSE(scene.Root().destroyed());
}

TEST_F(SceneTest, AButtonThatDestroysItsOwnPanelFromItsClickIsSafe) {
    Panel& panel = Place<Panel>(scene.Root(), "dialog", {0, 0}, {720, 1280});
    Button& close = Place<Button>(panel, "close", {100, 100}, {200, 100}, "Close");
    int clicks = 0;
    // The button lies inside the panel that its own listener destroys, so it must stay in memory
    // until the click has been delivered in full.
    close.onClick.Add([&] {
        ++clicks;
        panel.Destroy();
    });
    close.onClick.Add([&] { ++clicks; });  // listeners after it still run: nothing is freed yet
    const Vec2 at = Px(150, 150);
    scene.Pointer({PointerPhase::Press, at});
    scene.Pointer({PointerPhase::Release, at});
    EXPECT_EQ(clicks, 2);
    scene.Pointer({PointerPhase::Drag, at});  // stray events before the frame reach nothing
    scene.Pointer({PointerPhase::Release, at});
    scene.Frame(0.02f);
    EXPECT_TRUE(scene.Root().children().empty());
    // The button is gone by now, so a tap at the same place finds no control and the count stays
    // at 2.
    Tap(at);  // and after it
    EXPECT_EQ(clicks, 2);
}

TEST_F(SceneTest, DestroyingTheNodeThatHoldsThePointerEndsTheGesture) {
    std::vector<std::string> log;
    Probe& probe = Place<Probe>(scene.Root(), "probe", {0, 0}, {400, 400}, &log);
    std::vector<PointerPhase> background;
    scene.SetBackgroundPointer([&](const PointerEvent& e) { background.push_back(e.phase); });
    // The first round sends the rest of the gesture while the node is destroyed but still in
    // memory. The second lets a frame free it first, so a scene that kept a plain pointer would
    // then reach into freed memory.
    for (bool frameBetween : {false, true}) {
        log.clear();
        Probe& victim =
            frameBetween ? Place<Probe>(scene.Root(), "victim", {0, 0}, {100, 100}, &log) : probe;
        const std::string pressed = victim.name() + ":down";
        scene.Pointer({PointerPhase::Press, Px(50, 50)});
        victim.Destroy();
        if (frameBetween) scene.Frame(0.02f);
        scene.Pointer({PointerPhase::Drag, Px(60, 60)});
        scene.Pointer({PointerPhase::Release, Px(60, 60)});
        // The press is the last thing logged: the node gets neither a drag nor a release once it
        // is destroyed.
        EXPECT_EQ(log, (std::vector<std::string>{pressed}));
        // Clears away the first round's node, which would otherwise wait for removal into the
        // second round.
        scene.Frame(0.02f);
    }
    EXPECT_TRUE(background.empty());  // a gesture that began on a control never leaks below
}

TEST(EventListeners, ChangesDuringARaiseApplyFromTheNextRaise) {
    Event<int> event;
    std::vector<std::string> log;
    int second = 0, added = 0;
    event.Add([&](int v) {
        log.push_back("first" + std::to_string(v));
        // The second listener stands later in the list, so this removal has to work even though
        // the raise has already begun.
        event.Remove(second);  // not called again, even later in this raise
        added = event.Add([&](int w) { log.push_back("added" + std::to_string(w)); });
    });
    second = event.Add([&](int v) { log.push_back("second" + std::to_string(v)); });
    int self = 0;
    self = event.Add([&](int v) {
        log.push_back("self" + std::to_string(v));
        event.Remove(self);
    });
    // The new listener is not called in the raise that added it, and the third one can remove
    // itself while it runs.
    event.Invoke(1);
    EXPECT_EQ(log, (std::vector<std::string>{"first1", "self1"}));
    log.clear();
    // Drops the listener from raise 1 before it was ever called. Raise 2 then reaches just the
    // first, as the other two were removed during raise 1.
    event.Remove(added);
    event.Invoke(2);
    // The first adds another each raise; the one added now waits for raise 3.
    EXPECT_EQ(log, (std::vector<std::string>{"first2"}));
    event.Remove(12345);           // an unknown id is ignored
    EXPECT_EQ(event.Count(), 3u);  // the no-op, the first and the one added in raise 2
}

// --- drawing
// -----------------------------------------------------------------------------------------

TEST_F(SceneTest, InactiveAndTransparentGroupsDrawNothingAndOpacityMultipliesDown) {
    Image& group = Place<Image>(scene.Root(), "group", {0, 0}, {400, 400}, "group");
    Image& child = Place<Image>(group, "child", {10, 10}, {50, 50}, "child");
    Label& label = Place<Label>(child, "label", {0, 0}, {50, 50}, "hello");
    Image& hidden = Place<Image>(group, "hidden", {0, 0}, {50, 50}, "hidden");
    hidden.SetActive(false);
    // Opacity multiplies down the tree, but a node's own colour does not pass to its children. The
    // child gets 0.5 * 0.5 * 0.8 = 0.2, while its label gets 0.5 * 0.5 = 0.25 without the 0.8.
    group.alpha = 0.5f;
    child.alpha = 0.5f;
    child.color = {1, 1, 1, 0.8f};
    label.color = {0, 0, 0, 1};

    RecordingPainter painter;
    scene.Draw(painter);
    EXPECT_EQ(painter.Names(), (std::vector<std::string>{"group", "child", "hello"}));
    EXPECT_NEAR(painter.Find("group")->color.a, 0.5f, 1e-6);
    EXPECT_NEAR(painter.Find("child")->color.a, 0.2f, 1e-6);
    EXPECT_NEAR(painter.Find("hello")->color.a, 0.25f, 1e-6);
    // Pixels: y flips, the scale is 1.
    ExpectRect(painter.Find("child")->rect, {10, 1280 - 60, 50, 50}, "child on screen");

    // Text scales with its ancestors, as its rectangle does (a popup that grows in).
    EXPECT_NEAR(painter.Find("hello")->textSize, 28, 1e-3);
    // Half the scale halves both the text size, 28 to 14, and the height of its rectangle, 50 to
    // 25. If only the rectangle shrank, the text would spill out of it during the animation.
    group.scale = {0.5f, 0.5f, 1};
    scene.Draw(painter);
    EXPECT_NEAR(painter.Find("hello")->textSize, 14, 1e-3);
    EXPECT_NEAR(painter.Find("hello")->rect.h, 25, 1e-3);

    group.alpha = 0;
    scene.Draw(painter);
    EXPECT_TRUE(painter.calls.empty());
    // Made visible again, so the next empty frame can come only from the inactive state.
    group.alpha = 1;
    group.SetActive(false);
    scene.Draw(painter);
    EXPECT_TRUE(painter.calls.empty());
}

TEST_F(SceneTest, ANodeMayLeaveOutWhatOneOpaqueNodeDrawnLaterCovers) {
    // "under" lies at canvas (0, 0) to (100, 100): screen x 0 ... 100, y 1180 ... 1280. An
    // opaque cover keeps a margin of 2 pixels inside its edge.
    struct Case {
        // The build step adds covers around the node "under", and want is the area that the scene
        // should then report for it, in screen pixels. An empty rectangle means that it must be
        // drawn whole.
        std::string name;
        std::function<void(Node& root, Image& under)> build;
        Rect want;
    };
    // Without a sprite the image is a plain colour. The grey also sets covers apart from "under",
    // which stays white.
    const auto cover = [this](Node& parent, Vec2 at, Vec2 size = {100, 100}) -> Image& {
        Image& image = Place<Image>(parent, "cover", at, size);
        image.color = {0.2f, 0.2f, 0.2f, 1};
        return image;
    };
    const std::vector<Case> cases = {
        {"alone", [](Node&, Image&) {}, {}},
        {"an opaque colour over its right half",
         [&](Node& root, Image&) {
             // The cover spans x 50 to 150 and, less its margin, 52 to 148. Within "under" that
             // leaves x 52 to 100 and y 1182 to 1278.
             cover(root, {50, 0});
         },
         {52, 1182, 48, 96}},
        {"an opaque colour over all of it",
         [&](Node& root, Image&) {
             // It sticks out by 10 on each side, more than the margin of 2, so the margin falls
             // outside and nothing of "under" remains to be drawn.
             cover(root, {-10, -10}, {120, 120});
         },
         {0, 1180, 100, 100}},
        {"a translucent colour",
         [&](Node& root, Image&) {
             // Even slightly less than full opacity lets the node below show through, so nothing
             // may be left out.
             cover(root, {0, 0}).color.a = 0.99f;
         },
         {}},
        {"a colour in a translucent group",
         [&](Node& root, Image&) {
             Node& group = Place(root, "group", {0, 0}, {100, 100});
             // The cover's own colour is opaque, so this case fails if the opacity of its
             // ancestors is not counted.
             group.alpha = 0.9f;
             cover(group, {0, 0});
         },
         {}},
        {"a part-filled colour",
         [&](Node& root, Image&) {
             cover(root, {0, 0}).fillAmount = 0.5f;
         },
         {}},
        {"an opaque colour drawn before it",
         [&](Node& root, Image& under) {
             cover(root, {0, 0});
             // Moves "under" to the end, so the cover is drawn first and hides nothing of it.
             under.SetSiblingIndex(-1);
         },
         {}},
        {"the opaque middle of a picture",
         [&](Node& root, Image&) {
             // The picture is opaque from 10 to 90 along each axis, as registered below. Less the
             // margin this is 12 to 88, which gives 76.
             cover(root, {0, 0}).sprite = "card";
         },
         {12, 1192, 76, 76}},
        {"a picture without an opaque part",
         [&](Node& root, Image&) {
             cover(root, {0, 0}).sprite = "ring";
         },
         {}},
        {"an opaque colour cut by a clip",
         [&](Node& root, Image&) {
             Node& view = Place(root, "view", {0, 0}, {30, 100});
             // The margin comes off the cover and not off the clip: 2 to 98 cut at 30 leaves a
             // width of 28.
             view.clipChildren = true;
             cover(view, {0, 0});
         },
         {2, 1182, 28, 96}},
        {"the larger of two covers",
         [&](Node& root, Image&) {
             // After margins and cutting, the covers take 18 by 96, 38 by 96 and 96 by 8 pixels of
             // "under". Just the largest is reported, because the hidden area is one rectangle and
             // two separate strips cannot be joined in it.
             cover(root, {80, 0});
             cover(root, {-60, 0});
             cover(root, {0, 90});
         },
         {0, 1182, 38, 96}},
    };
    for (const Case& c : cases) {
        // A fresh scene per case keeps the covers of one from hiding parts of the next.
        Scheduler frames;
        Scene local(frames);
        local.SetScreenSize({720, 1280});
        Image& under = local.Root().Add<Image>("under");
        under.SetAnchors({0, 0}, {0, 0});
        under.pivot = {0, 0};
        under.sizeDelta = {100, 100};
        c.build(local.Root(), under);
        RecordingPainter painter;
        painter.opaque["card"] = {0.1f, 0.1f, 0.8f, 0.8f};
        painter.opaque["ring"] = {};
        local.Draw(painter);
        const RecordingPainter::Call* drawn = nullptr;
        for (const auto& call : painter.calls) {
            // The painter gets no node names, so the node is recognised by its top-left corner and
            // its white colour.
            if (call.rect.x == 0 && call.rect.y == 1180 && call.color == Color::White()) {
                drawn = &call;
            }
        }
        ASSERT_NE(drawn, nullptr) << c.name;
        ExpectRect(drawn->hidden, c.want, c.name);
        EXPECT_EQ(painter.hidden, Rect{}) << c.name << ": nothing is left hidden after the frame";
    }
}

TEST_F(SceneTest, AFullScreenBoardHidesTheBackgroundFromClearing) {
    RecordingPainter painter;
    scene.Draw(painter);
    EXPECT_EQ(painter.clearedHidden, Rect{});
    Image& board = scene.Root().Add<Image>("board");
    board.Stretch();
    board.color = {0.1f, 0.4f, 0.2f, 1};
    scene.Draw(painter);
    // The area is already known when the frame is cleared, so the painter may skip clearing what
    // the board will cover. 720 by 1280 less 2 on each side gives 716 by 1276.
    ExpectRect(painter.clearedHidden, {2, 2, 716, 1276}, "the board less its margin");
    board.color.a = 0.5f;
    // A translucent board needs the cleared background behind it, so nothing may stay hidden from
    // the earlier frame.
    scene.Draw(painter);
    EXPECT_EQ(painter.clearedHidden, Rect{});
}

TEST_F(SceneTest, ClippingNodesWrapTheirChildrenInOneClip) {
    Image& view = Place<Image>(scene.Root(), "view", {0, 0}, {100, 100}, "view");
    // The view draws itself outside the clip; just its children are cut to its rectangle.
    view.clipChildren = true;
    Place<Image>(view, "item", {0, 0}, {100, 300}, "item");
    RecordingPainter painter;
    scene.Draw(painter);
    EXPECT_EQ(painter.Names(), (std::vector<std::string>{"view", "push-clip", "item", "pop-clip"}));
    // Outside the viewport its children take no pointer either.
    scene.Root().Find("view/item")->raycastTarget = true;
    // The point lies inside the item, which is 300 high, but above the view's height of 100. Hit
    // testing takes canvas points, with y up.
    EXPECT_EQ(scene.HitTest({50, 250}), nullptr);
    EXPECT_EQ(scene.HitTest({50, 50})->name(), "item");
}

// --- canvas and screen
// ------------------------------------------------------------------------------------

TEST(SceneCanvas, ScaleAndCanvasFitAnyWindow) {
    // The scale is the smaller of width / 720 and height / 1280, with each side counted as at
    // least one pixel. The canvas is then the screen divided by that scale, so it never falls
    // below 720 by 1280. For (-5, 300) the width counts as 1, the scale is 1 / 720 and the height
    // becomes 300 * 720.
    struct Case {
        Vec2 screen;
        float scale;
        Vec2 canvas;
    };
    const Case cases[] = {
        {{720, 1280}, 1.0f, {720, 1280}},
        {{1080, 1920}, 1.5f, {720, 1280}},
        {{1920, 1080}, 1080.0f / 1280, {1920 * 1280.0f / 1080, 1280}},  // landscape: wider canvas
        {{720, 2000}, 1.0f, {720, 2000}},                               // tall phone
        {{1, 1}, 1.0f / 1280, {1280, 1280}},
        {{0, 0}, 1.0f / 1280, {1280, 1280}},  // a window shrunk to nothing counts as one pixel
        {{-5, 300}, 1.0f / 720, {720, 300 * 720.0f}},
    };
    for (const Case& c : cases) {
        Scheduler sched;
        Scene scene(sched);
        scene.SetScreenSize(c.screen);
        const std::string what = std::to_string(c.screen.x) + "x" + std::to_string(c.screen.y);
        EXPECT_NEAR(scene.ScaleFactor(), c.scale, 1e-6) << what;
        EXPECT_NEAR(scene.CanvasSize().x, c.canvas.x, 1e-2) << what;
        EXPECT_NEAR(scene.CanvasSize().y, c.canvas.y, 1e-2) << what;

        const Vec2 canvasPoint{123, 456};
        // Going to the screen and back must give the same point, which also checks that the flip
        // of y is undone.
        const Vec2 back = scene.ScreenToCanvas(scene.CanvasToScreen(canvasPoint));
        EXPECT_NEAR(back.x, canvasPoint.x, 1e-2) << what;
        EXPECT_NEAR(back.y, canvasPoint.y, 1e-2) << what;

        // A whole screen lays out, draws and takes a tap without failing.
        Button& button = scene.Root().Add<Button>("ok", "OK");
        // The anchors span the whole canvas, so the middle of the screen hits the button at any
        // window size.
        button.anchorMin = {0, 0};
        button.anchorMax = {1, 1};
        // Read back from the scene because it has raised sides below one pixel; the values in the
        // table can be zero or negative.
        Vec2 screen = scene.ScreenSize();
        RecordingPainter painter(screen);
        scene.Draw(painter);
        for (const auto& call : painter.calls) EXPECT_FALSE(std::isnan(call.rect.w)) << what;
        int clicks = 0;
        button.onClick.Add([&] { ++clicks; });
        const Vec2 middle{screen.x / 2, screen.y / 2};
        scene.Pointer({PointerPhase::Press, middle});
        scene.Pointer({PointerPhase::Release, middle});
        EXPECT_EQ(clicks, 1) << what;
        scene.Frame(0.02f);
    }
}

TEST(SceneCanvas, SafeAreaInCanvasUnits) {
    Scheduler sched;
    Scene scene(sched);
    scene.SetScreenSize({1080, 1920});
    ExpectRect(scene.SafeArea(), {0, 0, 720, 1280}, "whole screen by default");
    // A notch of 60 px at the top and a bar of 60 px at the bottom (screen y down).
    scene.SetSafeAreaPixels({0, 60, 1080, 1800});
    // The scale is 1.5, so 60 pixels are 40 units and 1800 pixels are 1200. The y of 40 is the bar
    // at the bottom, as canvas y counts upwards.
    ExpectRect(scene.SafeArea(), {0, 40, 720, 1200}, "inset");
    scene.SetSafeAreaPixels({30, 0, 1020, 1800});  // the bottom bar only, and a side
    // The bottom gap is 1920 - 1800 = 120 pixels, or 80 units; the side gap of 30 pixels becomes
    // 20.
    ExpectRect(scene.SafeArea(), {20, 80, 680, 1200}, "bottom bar");
}

// --- pointer routing
// ----------------------------------------------------------------------------------------

TEST_F(SceneTest, TheTopmostTakingNodeGetsTheWholeGesture) {
    std::vector<std::string> log;
    Place<Probe>(scene.Root(), "back", {0, 0}, {400, 400}, &log);
    // The holder is not a target itself. It is there to show that its state reaches the probe
    // inside it.
    Node& holder = Place(scene.Root(), "holder", {0, 0}, {400, 400});
    Probe& front = Place<Probe>(holder, "front", {0, 0}, {200, 200}, &log);
    struct Case {
        const char* what;
        void (*change)(Node& holder, Probe& front);
        const char* gets;
    };
    // Each change takes the front probe out of the running by another route, and the press must
    // then fall through to the probe behind it.
    const Case cases[] = {
        {"front as it is", [](Node&, Probe&) {}, "front"},
        {"front inactive", [](Node&, Probe& f) { f.SetActive(false); }, "back"},
        {"holder inactive", [](Node& h, Probe&) { h.SetActive(false); }, "back"},
        {"front transparent", [](Node&, Probe& f) { f.alpha = 0; }, "back"},
        {"holder transparent", [](Node& h, Probe&) { h.alpha = 0; }, "back"},
        {"front not interactable", [](Node&, Probe& f) { f.interactable = false; }, "back"},
        {"holder not interactable", [](Node& h, Probe&) { h.interactable = false; }, "back"},
        {"front not a target", [](Node&, Probe& f) { f.raycastTarget = false; }, "back"},
    };
    for (const Case& c : cases) {
        log.clear();
        c.change(holder, front);
        scene.Pointer({PointerPhase::Press, Px(50, 50)});
        scene.Pointer({PointerPhase::Drag, Px(300, 300)});  // drags stay with the pressed one
        scene.Pointer({PointerPhase::Release, Px(300, 300)});
        const std::string who = c.gets;
        // The release at (300, 300) is within the back probe's 400 units but outside the front
        // probe's 200.
        const bool inside = who == "back";
        EXPECT_EQ(log, (std::vector<std::string>{who + ":down", who + ":drag",
                                                 who + (inside ? ":up-in" : ":up-out")}))
            << c.what;
        // Undoes whatever the case changed, so that the next one differs from the starting state
        // in a single property.
        holder.SetActive(true), holder.alpha = 1, holder.interactable = true;
        front.SetActive(true), front.alpha = 1, front.interactable = true;
        front.raycastTarget = true;
    }
}

TEST_F(SceneTest, AGestureOverNoControlGoesWhollyToTheAreaBelow) {
    std::vector<std::string> log;
    Place<Probe>(scene.Root(), "control", {0, 0}, {100, 100}, &log);
    std::vector<PointerPhase> below;
    scene.SetBackgroundPointer([&](const PointerEvent& e) { below.push_back(e.phase); });
    // The press lands on no control, and that alone decides who gets the rest of the gesture.
    scene.Pointer({PointerPhase::Press, Px(500, 500)});
    scene.Pointer({PointerPhase::Drag, Px(50, 50)});  // over the control now: still below's
    scene.Pointer({PointerPhase::Release, Px(50, 50)});
    EXPECT_EQ(below, (std::vector<PointerPhase>{PointerPhase::Press, PointerPhase::Drag,
                                                PointerPhase::Release}));
    EXPECT_TRUE(log.empty());

    below.clear();
    // The opposite case: a press on the control keeps the background out, and the log gets one
    // down and one up.
    Tap(Px(50, 50));
    EXPECT_TRUE(below.empty());
    EXPECT_EQ(log.size(), 2u);
    // The tap has ended, so there is no owner for these two events; they must not start a gesture
    // without a press.
    scene.Pointer({PointerPhase::Drag, Px(500, 500)});  // no gesture under way: goes nowhere
    scene.Pointer({PointerPhase::Release, Px(500, 500)});
    EXPECT_TRUE(below.empty());
}

TEST_F(SceneTest, ADragOffTheWindowAndAReleaseOutsideIsNoClick) {
    Button& button = Place<Button>(scene.Root(), "button", {0, 0}, {200, 200}, "Go");
    int clicks = 0, downs = 0;
    button.onClick.Add([&] { ++clicks; });
    button.onDown.Add([&] { ++downs; });
    scene.Pointer({PointerPhase::Press, Px(100, 100)});
    EXPECT_TRUE(button.pressed());
    // The point is left of the window and below its bottom edge at 1280. The button still owns the
    // gesture, and its release there must clear the pressed state without counting as a click.
    scene.Pointer({PointerPhase::Drag, {-40, 1400}});
    scene.Pointer({PointerPhase::Release, {-40, 1400}});
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button.pressed());
}

}  // namespace
}  // namespace torva::test
