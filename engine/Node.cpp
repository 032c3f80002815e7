// A node of the scene graph.
#include "engine/Node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Painter.h"
#include "engine/Scene.h"

namespace torva {

// --- affine maps
// -----------------------------------------------------------------------------------

Affine Affine::Then(const Affine& in) const {
    return {a * in.a + c * in.b, b * in.a + d * in.b,        a * in.c + c * in.d,
            b * in.c + d * in.d, a * in.tx + c * in.ty + tx, b * in.tx + d * in.ty + ty};
}

bool Affine::Invert(Affine& out) const {
    const float det = a * d - b * c;
    if (std::fabs(det) < 1e-12f) return false;
    const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    out = {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    return true;
}

Affine Affine::Rotate(float degrees) {
    // Positive angles turn clockwise on screen, as the painter draws them; with y up that is a
    // negative mathematical angle.
    const float radians = -degrees * std::numbers::pi_v<float> / 180.0f;
    // Most nodes do not turn: the sine of a zero is that zero (its sign kept), the cosine one.
    if (radians == 0) return {1, radians, -radians, 1, 0, 0};
    const float cs = std::cos(radians), sn = std::sin(radians);
    return {cs, sn, -sn, cs, 0, 0};
}

// --- components
// --------------------------------------------------------------------------------------

Scheduler& Component::scheduler() const {
    return node_.scene().scheduler();
}

// --- hierarchy
// --------------------------------------------------------------------------------------

Node::Node(Scene& scene, Node* parent, std::string name)
    : scene_(scene),
      parent_(parent),
      name_(std::move(name)),
      handle_(std::make_shared<Node*>(this)) {}

Node::~Node() {
    *handle_ = nullptr;
    scene_.scheduler().CancelOwnedBy(this);
    // Children go first, so a component never outlives the nodes below it.
    children_.clear();
    components_.clear();
}

void Node::Attach(std::unique_ptr<Node> child) {
    // No notification here: whatever the child's constructor added (components, children) was
    // told on being added, and a second OnEnable would start its work twice.
    children_.push_back(std::move(child));
}

std::unique_ptr<Node> Node::Detach(Node* child) {
    for (auto it = children_.begin(); it != children_.end(); ++it) {
        if (it->get() == child) {
            std::unique_ptr<Node> owned = std::move(*it);
            children_.erase(it);
            return owned;
        }
    }
    return nullptr;
}

Node* Node::Find(const std::string& path) {
    Node* current = this;
    size_t start = 0;
    while (current != nullptr && start <= path.size()) {
        const size_t slash = path.find('/', start);
        const std::string part =
            path.substr(start, slash == std::string::npos ? slash : slash - start);
        Node* next = nullptr;
        for (const auto& child : current->children_) {
            if (child->name_ == part && !child->destroyed_) {
                next = child.get();
                break;
            }
        }
        current = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return current;
}

void Node::SetSiblingIndex(int index) {
    if (parent_ == nullptr) return;
    auto& siblings = parent_->children_;
    // Already there: a redraw puts every card on top of its pile again and again.
    const int last = static_cast<int>(siblings.size()) - 1;
    const int wanted = (index < 0 || index > last) ? last : index;
    if (wanted >= 0 && siblings[static_cast<size_t>(wanted)].get() == this) return;
    const auto self =
        std::find_if(siblings.begin(), siblings.end(),
                     [this](const std::unique_ptr<Node>& s) { return s.get() == this; });
    if (self == siblings.end()) return;
    // One shift of the nodes in between, where taking it out and putting it back shifted twice.
    const auto to = siblings.begin() + wanted;
    if (self < to) {
        std::rotate(self, self + 1, to + 1);
    } else {
        std::rotate(to, self, self + 1);
    }
}

int Node::SiblingIndex() const {
    if (parent_ == nullptr) return 0;
    const auto& siblings = parent_->children_;
    for (size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == this) return static_cast<int>(i);
    }
    return -1;
}

bool Node::SetParent(Node& parent, bool keepWorldPosition) {
    if (parent_ == nullptr || destroyed_ || parent.destroyed_ || &parent.scene_ != &scene_) {
        return false;
    }
    for (const Node* node = &parent; node != nullptr; node = node->parent_) {
        if (node == this) return false;
    }
    const Vec3 world = WorldPosition();
    const bool wasActive = activeInHierarchy();
    std::unique_ptr<Node> self = parent_->Detach(this);
    if (!self) return false;
    parent_ = &parent;
    parent.children_.push_back(std::move(self));
    if (keepWorldPosition) SetWorldPosition(world);
    // Under an inactive parent its tasks end; under an active one its components start again.
    const bool nowActive = activeInHierarchy();
    if (wasActive != nowActive) NotifyActivity(nowActive);
    return true;
}

void Node::Destroy() {
    if (destroyed_ || parent_ == nullptr) return;  // the root stays
    const bool wasActive = activeInHierarchy();
    // Marked first, so that while the subtree is told it already counts as inactive.
    destroyed_ = true;
    if (wasActive) NotifyActivity(false);
    NotifyDestroy();
    scene_.QueueDestroy(this);
}

void Node::NotifyDestroy() {
    // The whole subtree counts as destroyed (a later Destroy of a child is then a no-op), and
    // tasks started while it was inactive end too.
    destroyed_ = true;
    scene_.scheduler().CancelOwnedBy(this);
    std::vector<Component*> components;
    for (auto& component : components_) components.push_back(component.get());
    for (Component* component : components) component->OnDestroy();
    std::vector<Node*> children;
    for (auto& child : children_) children.push_back(child.get());
    for (Node* child : children) {
        if (!child->destroyed_) child->NotifyDestroy();
    }
}

// --- activity
// --------------------------------------------------------------------------------------

bool Node::activeInHierarchy() const {
    for (const Node* node = this; node != nullptr; node = node->parent_) {
        if (!node->active_ || node->destroyed_) return false;
    }
    return true;
}

void Node::SetActive(bool active) {
    if (active_ == active || destroyed_) return;
    const bool before = activeInHierarchy();
    active_ = active;
    const bool after = activeInHierarchy();
    if (before != after) NotifyActivity(after);
}

void Node::NotifyActivity(bool nowActive) {
    if (!nowActive) scene_.scheduler().CancelOwnedBy(this);
    // Copied: a component's handler may add components or children.
    std::vector<Component*> components;
    for (auto& component : components_) components.push_back(component.get());
    for (Component* component : components) {
        if (nowActive) {
            component->OnEnable();
        } else {
            component->OnDisable();
        }
        // A handler may have changed this node's activity; the newer change has notified already.
        if (activeInHierarchy() != nowActive) return;
    }
    std::vector<Node*> children;
    for (auto& child : children_) children.push_back(child.get());
    for (Node* child : children) {
        if (child->active_ && !child->destroyed_) child->NotifyActivity(nowActive);
    }
}

// --- layout
// -----------------------------------------------------------------------------------------

void Node::Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    anchoredPosition = {0, 0};
    sizeDelta = {0, 0};
}

Rect Node::ParentRect() const {
    if (parent_ == nullptr) {
        const Vec2 canvas = scene_.CanvasSize();
        return {0, 0, canvas.x, canvas.y};
    }
    const Vec2 size = parent_->Size();
    return {0, 0, size.x, size.y};
}

Vec2 Node::SizeIn(const Rect& p) const {
    return {(anchorMax.x - anchorMin.x) * p.w + sizeDelta.x,
            (anchorMax.y - anchorMin.y) * p.h + sizeDelta.y};
}

Vec2 Node::Size() const {
    if (parent_ == nullptr) return scene_.CanvasSize();
    return SizeIn(ParentRect());
}

void Node::SetSize(Vec2 size) {
    const Rect p = ParentRect();
    sizeDelta = {size.x - (anchorMax.x - anchorMin.x) * p.w,
                 size.y - (anchorMax.y - anchorMin.y) * p.h};
}

Affine Node::WorldMatrix() const {
    Vec2 size;
    return WorldMatrix(size);
}

Affine Node::WorldMatrix(Vec2& size) const {
    if (parent_ == nullptr) {
        size = scene_.CanvasSize();
        return Affine{};
    }
    // The parent's matrix and size in one walk up the tree: asking each level for its size
    // again would walk the rest of the way up once per level.
    Vec2 parentSize;
    const Affine parent = parent_->WorldMatrix(parentSize);
    return WorldMatrixUnder(parent, parentSize, size);
}

Affine Node::WorldMatrixUnder(const Affine& parent, Vec2 parentSize, Vec2& size) const {
    const Rect p{0, 0, parentSize.x, parentSize.y};
    size = SizeIn(p);
    const Vec2 low{p.x + anchorMin.x * p.w, p.y + anchorMin.y * p.h};
    const Vec2 high{p.x + anchorMax.x * p.w, p.y + anchorMax.y * p.h};
    const Vec2 pivotAt{low.x + (high.x - low.x) * pivot.x + anchoredPosition.x,
                       low.y + (high.y - low.y) * pivot.y + anchoredPosition.y};
    return parent.Then(Affine::Translate(pivotAt))
        .Then(Affine::Rotate(rotation.z))
        .Then(Affine::Scale({scale.x, scale.y}))
        .Then(Affine::Translate({-pivot.x * size.x, -pivot.y * size.y}));
}

Vec3 Node::WorldPosition() const {
    Vec2 size;
    const Vec2 at = WorldMatrix(size).Apply({pivot.x * size.x, pivot.y * size.y});
    return {at.x, at.y, depth};
}

void Node::SetWorldPosition(Vec3 position) {
    if (parent_ == nullptr) return;
    // The parent's matrix serves twice: where the node is now, and the way back into the
    // parent's units.
    Vec2 parentSize;
    const Affine parent = parent_->WorldMatrix(parentSize);
    Affine toParent;
    if (!parent.Invert(toParent)) return;
    Vec2 size;
    const Vec2 now =
        WorldMatrixUnder(parent, parentSize, size).Apply({pivot.x * size.x, pivot.y * size.y});
    // Move in the parent's own units so that scaled parents are honoured.
    const Vec2 from = toParent.Apply(now);
    const Vec2 to = toParent.Apply({position.x, position.y});
    anchoredPosition = anchoredPosition + (to - from);
    depth = position.z;
}

Rect Node::WorldBounds() const {
    Vec2 size;
    const Affine m = WorldMatrix(size);
    const Vec2 corners[4] = {m.Apply({0, 0}), m.Apply({size.x, 0}), m.Apply({0, size.y}),
                             m.Apply({size.x, size.y})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x), maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y), maxY = std::max(maxY, c.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

bool Node::ContainsCanvasPoint(Vec2 point) const {
    Vec2 size;
    Affine inverse;
    if (!WorldMatrix(size).Invert(inverse)) return false;
    const Vec2 local = inverse.Apply(point);
    return local.x >= 0 && local.y >= 0 && local.x <= size.x && local.y <= size.y;
}

// --- looks and input
// --------------------------------------------------------------------------------------

float Node::GroupAlpha() const {
    float product = 1;
    for (const Node* node = this; node != nullptr; node = node->parent_) product *= node->alpha;
    return std::clamp(product, 0.0f, 1.0f);
}

bool Node::GroupInteractable() const {
    for (const Node* node = this; node != nullptr; node = node->parent_) {
        if (!node->interactable) return false;
    }
    return true;
}

void Node::OnPointerDown(const PointerEvent&, Vec2) {}
void Node::OnPointerDrag(const PointerEvent&, Vec2) {}
void Node::OnPointerUp(const PointerEvent&, Vec2, bool) {}
void Node::Draw(Painter&) {}
std::optional<Rect> Node::OpaqueArea(const Painter&) const {
    return std::nullopt;
}

}  // namespace torva
