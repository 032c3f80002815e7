// A node of the retained scene graph: anchored position, size, pivot, scale, rotation, colour and
// opacity, an active flag, and children in drawing order; components attach behaviour to it.
// Positions are canvas units with y pointing up, measured as in an anchored layout: the anchors
// pick a point (or a stretch) of the parent's rectangle and the pivot is placed relative to it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Input.h"

namespace torva {

class Component;
class Node;
class Painter;
class Scene;
class Scheduler;

// A 2D affine map: (x, y) -> (a x + c y + tx, b x + d y + ty).
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine Then(const Affine& inner) const;  // this ∘ inner
    bool Invert(Affine& out) const;
    static Affine Translate(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static Affine Scale(Vec2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
    static Affine Rotate(float degrees);
};

// A reference to a node that knows when the node is gone; for callbacks that may outlive it.
class NodeRef {
public:
    NodeRef() = default;
    explicit NodeRef(std::shared_ptr<Node*> cell) : cell_(std::move(cell)) {}
    Node* get() const { return cell_ ? *cell_ : nullptr; }
    template <class T>
    T* as() const {
        return dynamic_cast<T*>(get());
    }
    explicit operator bool() const { return get() != nullptr; }

private:
    std::shared_ptr<Node*> cell_;
};

// Behaviour attached to one node; lives and dies with it.
class Component {
public:
    explicit Component(Node& node) : node_(node) {}
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Node& node() const { return node_; }
    Scheduler& scheduler() const;

    // The node became active in the hierarchy (also when it is first made active).
    virtual void OnEnable() {}
    // The node stopped being active in the hierarchy; its tasks have already ended.
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    Node& node_;
};

class Node {
public:
    Node(Scene& scene, Node* parent, std::string name);
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // --- hierarchy -------------------------------------------------------------------------------
    template <class T = Node, class... Args>
    T& Add(std::string name, Args&&... args) {
        auto child =
            std::make_unique<T>(scene_, this, std::move(name), std::forward<Args>(args)...);
        T& made = *child;
        Attach(std::move(child));
        return made;
    }
    Node* parent() const { return parent_; }
    Scene& scene() const { return scene_; }
    const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
    Node* Find(const std::string& path);  // "a/b/c" below this node
    const std::string& name() const { return name_; }
    NodeRef Ref() const { return NodeRef(handle_); }
    // Moves this node to another place among its siblings (drawing order); -1 = last.
    void SetSiblingIndex(int index);
    int SiblingIndex() const;
    // Moves this node under `parent`, last in its drawing order; with `keepWorldPosition` its pivot
    // stays where it is on the canvas. False (nothing changed) when the node is the root, either
    // node is destroyed, or `parent` lies in this node's own subtree or in another scene.
    bool SetParent(Node& parent, bool keepWorldPosition = true);
    // Removed with its subtree between frames; from now on it neither draws nor takes input.
    void Destroy();
    bool destroyed() const { return destroyed_; }

    // --- activity
    // ---------------------------------------------------------------------------------
    void SetActive(bool active);
    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;

    // --- layout
    // -----------------------------------------------------------------------------------
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition;
    float depth = 0;  // the z of a world position; not drawn
    Vec2 sizeDelta{100, 100};
    Vec3 scale{1, 1, 1};
    Vec3 rotation;  // degrees about x, y, z; only z turns the drawing

    void SetAnchors(Vec2 min, Vec2 max) { anchorMin = min, anchorMax = max; }
    // Fills the parent's rectangle.
    void Stretch();
    // The node's own width and height in canvas units (before scale).
    Vec2 Size() const;
    void SetSize(Vec2 size);
    // Maps the node's own rectangle [0, w] x [0, h] to canvas units.
    Affine WorldMatrix() const;
    // The pivot point in canvas units, and setting it there.
    Vec3 WorldPosition() const;
    void SetWorldPosition(Vec3 position);
    // The axis-aligned bounds in canvas units (y up).
    Rect WorldBounds() const;
    bool ContainsCanvasPoint(Vec2 point) const;

    // --- looks
    // --------------------------------------------------------------------------------------
    Color color;
    // The opacity of this node's group, multiplied down the tree.
    float alpha = 1;
    // Whether the group takes input (false while fading in with input blocked).
    bool interactable = true;
    float GroupAlpha() const;
    bool GroupInteractable() const;

    // --- input
    // -------------------------------------------------------------------------------------- A node
    // that takes the pointer when it is the topmost one under it.
    bool raycastTarget = false;
    virtual void OnPointerDown(const PointerEvent& event, Vec2 canvasPoint);
    virtual void OnPointerDrag(const PointerEvent& event, Vec2 canvasPoint);
    virtual void OnPointerUp(const PointerEvent& event, Vec2 canvasPoint, bool inside);
    // A scrolling list: a drag begun on a control inside it moves the list.
    virtual bool TakesDrag() const { return false; }

    // --- drawing
    // -------------------------------------------------------------------------------------- Draws
    // this node itself (children are drawn after it by the scene).
    virtual void Draw(Painter& painter);
    // A screen rectangle (pixels) that Draw paints fully opaque, so that what lies beneath it
    // need not be drawn; none by default.
    virtual std::optional<Rect> OpaqueArea(const Painter& painter) const;
    // Whether children are clipped to this node's rectangle (scroll viewports).
    bool clipChildren = false;

    // --- components
    // -------------------------------------------------------------------------------------
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(*this, std::forward<Args>(args)...);
        T& made = *component;
        components_.push_back(std::move(component));
        if (activeInHierarchy()) made.OnEnable();
        return made;
    }
    template <class T>
    T* GetComponent() const {
        for (const auto& component : components_) {
            if (auto* found = dynamic_cast<T*>(component.get())) return found;
        }
        return nullptr;
    }

    // Runs when the node becomes active or inactive in the hierarchy.
    void NotifyActivity(bool nowActive);

private:
    friend class Scene;
    void Attach(std::unique_ptr<Node> child);
    void NotifyDestroy();
    Rect ParentRect() const;
    // The node's size within a parent rectangle `p`.
    Vec2 SizeIn(const Rect& p) const;
    // The world matrix, and the node's own size on the way.
    Affine WorldMatrix(Vec2& size) const;
    // The same from the parent's world matrix and size.
    Affine WorldMatrixUnder(const Affine& parent, Vec2 parentSize, Vec2& size) const;
    std::unique_ptr<Node> Detach(Node* child);

    Scene& scene_;
    Node* parent_;
    std::string name_;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool active_ = true;
    bool destroyed_ = false;
    std::shared_ptr<Node*> handle_;
};

}  // namespace torva
