// The scene: canvas, input routing, frames and drawing.
#include "engine/Scene.h"

#include <algorithm>

#include "engine/DrawPlan.h"
#include "engine/Painter.h"
#include "engine/TextInput.h"

namespace torva {

// Keeps the node tree and links it to the screen: pixels, whose y grows down, become canvas units,
// whose y grows up. A press picks the node that gets the drags and the release after it, unless a
// list takes the drag over, and typed text goes to the one focused field. A frame runs the tasks,
// then frees the queued nodes. Drawing walks the tree into a plan first and paints from that. The
// captured and focused nodes are raw pointers, cleared before their node is freed.
Scene::Scene(Scheduler& scheduler, Vec2 reference)
    : scheduler_(scheduler),
      reference_(reference),
      screen_(reference),
      plan_(std::make_unique<DrawPlan>()) {
    root_ = std::make_unique<Node>(*this, nullptr, "canvas");
}

// The tree goes while the other members still exist, because a node's destructor may queue
// removals. Left to the implicit order, removals_ would be gone before root_, as it is declared
// after it.
Scene::~Scene() {
    removals_.clear();
    root_.reset();
}

// --- canvas and screen
// -----------------------------------------------------------------------------

void Scene::SetScreenSize(Vec2 pixels) {
    // A window may shrink to nothing; a scale of zero would make every mapping undefined.
    screen_ = {std::max(pixels.x, 1.0f), std::max(pixels.y, 1.0f)};
    // The smaller ratio keeps the whole reference canvas in view and the other axis gains room:
    // 1080 x 2400 pixels over 720 x 1280 give min(1.5, 1.875) = 1.5, so CanvasSize() is 720 x
    // 1600.
    scale_ = std::min(screen_.x / reference_.x, screen_.y / reference_.y);
}

Vec2 Scene::CanvasSize() const {
    return {screen_.x / scale_, screen_.y / scale_};
}

Vec2 Scene::ScreenToCanvas(Vec2 pixels) const {
    return {pixels.x / scale_, (screen_.y - pixels.y) / scale_};
}

Vec2 Scene::CanvasToScreen(Vec2 canvas) const {
    return {canvas.x * scale_, screen_.y - canvas.y * scale_};
}

// A canvas rect starts at its bottom edge, a pixel rect at its top, so y + h is what gets flipped.
// At scale 1.5 on 2400 pixels of height, y = 100 and h = 50 give 2400 - 225 = 2175.
Rect Scene::CanvasToScreen(const Rect& canvas) const {
    return {canvas.x * scale_, screen_.y - (canvas.y + canvas.h) * scale_, canvas.w * scale_,
            canvas.h * scale_};
}

Rect Scene::SafeAreaPixels() const {
    return hasSafe_ ? safe_ : Rect{0, 0, screen_.x, screen_.y};
}

Rect Scene::SafeArea() const {
    const Rect px = SafeAreaPixels();
    return {px.x / scale_, (screen_.y - px.y - px.h) / scale_, px.w / scale_, px.h / scale_};
}

// --- input
// --------------------------------------------------------------------------------------------

namespace {

bool IsWithin(const Node* node, const Node* ancestor) {
    for (const Node* n = node; n != nullptr; n = n->parent()) {
        if (n == ancestor) return true;
    }
    return false;
}

}  // namespace

// A node that fails the first test takes its whole subtree out of reach. Children are tried last
// to first, the reverse of the order in which PlanNode() adds them, so the one on top wins; the
// node itself is tried after them.
Node* Scene::HitTestNode(Node& node, Vec2 point) {
    if (!node.activeSelf() || node.destroyed() || node.alpha <= 0 || !node.interactable) {
        return nullptr;
    }
    if (node.clipChildren && !node.ContainsCanvasPoint(point)) return nullptr;
    const auto& children = node.children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (Node* hit = HitTestNode(**it, point)) return hit;
    }
    return node.raycastTarget && node.ContainsCanvasPoint(point) ? &node : nullptr;
}

Node* Scene::HitTest(Vec2 canvasPoint) {
    return HitTestNode(*root_, canvasPoint);
}

void Scene::Pointer(const PointerEvent& event) {
    const Vec2 point = ScreenToCanvas(event.position);
    switch (event.phase) {
        case PointerPhase::Press:
            captured_ = HitTest(point);
            toBackground_ = captured_ == nullptr;
            // A press beside the field being edited ends the edit, before the press does more.
            if (focused_ != nullptr && !IsWithin(captured_, focused_)) Unfocus(true);
            // Ending the edit runs listeners, which may have destroyed the node just hit.
            if (captured_ != nullptr && captured_->destroyed()) captured_ = nullptr;
            if (captured_ != nullptr) {
                press_ = event;
                pressedAt_ = point;
                captured_->OnPointerDown(event, point);
            } else if (background_) {
                background_(event);
            }
            break;
        case PointerPhase::Drag:
            if (captured_ != nullptr && !captured_->destroyed()) {
                HandDragToList(event, point);
                captured_->OnPointerDrag(event, point);
            } else if (toBackground_ && background_) {
                background_(event);
            }
            break;
        case PointerPhase::Release:
            if (captured_ != nullptr && !captured_->destroyed()) {
                Node* target = captured_;
                captured_ = nullptr;
                target->OnPointerUp(
                    event, point,
                    target->activeInHierarchy() && target->ContainsCanvasPoint(point));
            } else if (toBackground_ && background_) {
                background_(event);
            }
            captured_ = nullptr;
            toBackground_ = false;
            break;
    }
}

void Scene::HandDragToList(const PointerEvent& event, Vec2 point) {
    if (captured_->TakesDrag()) return;
    Node* list = captured_->parent();
    while (list != nullptr && !list->TakesDrag()) list = list->parent();
    const Vec2 moved{point.x - pressedAt_.x, point.y - pressedAt_.y};
    // Squared lengths are compared: a move of (6, 10) gives 136, below 144, and stays with the
    // control; (8, 9) gives 145 and goes to the list.
    if (list == nullptr || moved.x * moved.x + moved.y * moved.y < kDragStart * kDragStart) return;
    // The finger is scrolling, not pressing: the control lets go without a click and the list
    // takes the touch from where it began.
    Node* pressed = captured_;
    // Pointer() reads captured_ again after this returns, so the list gets the current drag event
    // too.
    captured_ = list;
    pressed->OnPointerUp(event, point, false);
    list->OnPointerDown(press_, pressedAt_);
}

TextInput* Scene::Editable() const {
    // A field hidden during a frame keeps the focus until Frame() ends its edit; text that arrives
    // before then is dropped.
    return focused_ != nullptr && focused_->activeInHierarchy() ? focused_ : nullptr;
}

void Scene::Text(const TextEvent& event) {
    switch (event.action) {
        case TextAction::Type:
            TypeText(event.text);
            break;
        case TextAction::Compose:
            Compose(event.text);
            break;
        case TextAction::Erase:
            Backspace();
            break;
        case TextAction::Submit:
            Submit();
            break;
        case TextAction::Cancel:
            Cancel();
            break;
    }
}

void Scene::TypeText(const std::string& utf8) {
    if (TextInput* input = Editable()) input->Type(utf8);
}

void Scene::Compose(const std::string& utf8) {
    if (TextInput* input = Editable()) input->Compose(utf8);
}

void Scene::Backspace() {
    if (TextInput* input = Editable()) input->Erase();
}

void Scene::Submit() {
    if (Editable() != nullptr) Unfocus(true);
}

void Scene::Cancel() {
    if (Editable() != nullptr) Unfocus(false);
}

void Scene::Focus(TextInput* input) {
    if (input == focused_) return;
    Unfocus(true);
    // The end of the last edit may have hidden or removed the new field.
    if (input == nullptr || input->destroyed() || !input->activeInHierarchy()) return;
    focused_ = input;
    input->BeginEdit();
    SwitchTextInput(true);
}

void Scene::Unfocus(bool submit) {
    TextInput* input = focused_;
    if (input == nullptr) return;
    // Cleared first: the end-of-edit listeners may move the focus themselves.
    focused_ = nullptr;
    SwitchTextInput(false);
    if (input->destroyed()) return;  // nobody listens to a field on its way out
    if (!submit) input->RestoreText();
    input->EndEdit();
    if (submit) input->Submit();
}

void Scene::SwitchTextInput(bool on) {
    if (!textSwitch_) return;
    textSwitch_(on, on && focused_ != nullptr ? CanvasToScreen(focused_->WorldBounds()) : Rect{});
}

// --- frames
// ----------------------------------------------------------------------------------------------

void Scene::Frame(float seconds) {
    scheduler_.Tick(seconds);
    // Removals come before the focus check: Forget() clears focused_ when its field is freed, so
    // the check does not read a dead node.
    ApplyRemovals();
    // A field hidden while edited keeps what was typed, as a press beside it would.
    if (focused_ != nullptr && !focused_->activeInHierarchy()) Unfocus(true);
}

// Only notes the node, which stays valid until ApplyRemovals(), so a handler can queue the very
// node it runs in. The node needs a parent to be detached from, which the root lacks.
void Scene::QueueDestroy(Node* node) {
    removals_.push_back(node);
}

// Must run while the node is still in the tree, since IsWithin() climbs the parent links. The
// focus is dropped without Unfocus(), so no end-of-edit call reaches a field being removed.
void Scene::Forget(Node& removed) {
    if (captured_ != nullptr && IsWithin(captured_, &removed)) captured_ = nullptr;
    if (focused_ != nullptr && IsWithin(focused_, &removed)) {
        focused_ = nullptr;
        SwitchTextInput(false);
    }
}

void Scene::ApplyRemovals() {
    while (!removals_.empty()) {
        std::vector<Node*> batch;
        batch.swap(removals_);
        // Only the topmost of the queued nodes are detached: the rest go with them.
        std::vector<Node*> tops;
        // With a panel, its button and the panel again in the queue, the button lies under another
        // entry and the second panel is already in tops, so one node is detached. Otherwise a
        // pointer would be used after its node was freed.
        for (Node* node : batch) {
            const bool underAnother = std::any_of(batch.begin(), batch.end(), [&](Node* other) {
                return other != node && IsWithin(node, other);
            });
            if (!underAnother && std::find(tops.begin(), tops.end(), node) == tops.end()) {
                tops.push_back(node);
            }
        }
        for (Node* node : tops) {
            Forget(*node);
            std::unique_ptr<Node> owned = node->parent()->Detach(node);
            owned.reset();  // a destructor may queue further removals: the loop takes them
        }
    }
}

// --- drawing
// ---------------------------------------------------------------------------------------------

void Scene::Draw(Painter& painter, Color background) {
    SetScreenSize(painter.ScreenSize());
    // Planned first, so that each node knows which of its pixels opaque nodes above will cover;
    // the background too, which a full-screen board hides.
    plan_->Clear();
    PlanNode(*root_, painter);
    plan_->FindHidden();
    painter.SetHidden(plan_->CoverOf({0, 0, screen_.x, screen_.y}));
    painter.Clear(background);
    plan_->Run(painter);
}

// A node is added before its children, so that they come above it, and its clip is pushed after
// it, so that the clip applies to the children alone. Push and pop hang on the same flag, which
// keeps them paired.
void Scene::PlanNode(Node& node, const Painter& painter) {
    if (!node.activeSelf() || node.destroyed() || node.alpha <= 0) return;
    const Rect bounds = CanvasToScreen(node.WorldBounds());
    plan_->AddNode(node, bounds, node.OpaqueArea(painter));
    if (node.clipChildren) plan_->AddPushClip(bounds);
    for (const auto& child : node.children()) PlanNode(*child, painter);
    if (node.clipChildren) plan_->AddPopClip();
}

}  // namespace torva
