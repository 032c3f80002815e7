// Full-screen backdrops behind shown elements.
#include "ui/BlockBG.h"

#include <cmath>

#include "engine/Button.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "ui/ShadowBG.h"

namespace torva {

// Puts a tinted plate directly behind a node while that node is enabled. OnEnable creates the
// plate beside the node, under the same parent, stretches it over the canvas, listens for taps and
// fades it in; OnDisable and OnDestroy remove it.
Button& prefBlockBG(Node& parent) {
    Button& backdrop = parent.Add<Button>("prefBlockBG");
    backdrop.color = {0, 0, 0, 0.6f};
    return backdrop;
}

BlockBG::BlockBG(Node& node, Color tint, bool hide, std::function<void()> playButton)
    : Component(node), color(tint), hideOnTap(hide), playButton_(std::move(playButton)) {}

void BlockBG::OnEnable() {
    Node* parent = node().parent();
    if (parent == nullptr) return;
    // A plate left from an earlier enable is removed first, so two never stack up and darken the
    // screen twice.
    if (Node* old = backdrop_.get()) old->Destroy();
    Button& backdrop = prefBlockBG(*parent);
    backdrop_ = backdrop.Ref();
    backdrop.color = color;
    PlaceDirectlyBehind(backdrop, node());
    Cover(backdrop);
    backdropTap_ = backdrop.onClick.Subscribe([this] {
        if (!hideOnTap || !node().activeInHierarchy()) return;
        if (playButton_) playButton_();
        node().SetActive(false);
    });
    // Starts transparent so that the first frame does not flash at full strength before the fade.
    backdrop.alpha = 0;
    Sequence()
        .Over(kFadeSeconds, [&backdrop](double f) { backdrop.alpha = static_cast<float>(f); })
        .Start(scheduler(), &backdrop);
}

void BlockBG::OnDisable() {
    if (Node* backdrop = backdrop_.get()) backdrop->Destroy();
    backdrop_ = NodeRef();
}

void BlockBG::OnDestroy() {
    OnDisable();
}

void BlockBG::Cover(Node& backdrop) const {
    const Scene& scene = backdrop.scene();
    const Vec2 canvas = scene.CanvasSize();
    // The parent may be scaled: size the backdrop in its units so it spans the whole canvas.
    const Affine m = backdrop.parent()->WorldMatrix();
    // The length of a matrix column is the parent's scale on that axis, even when it is rotated.
    // At scale 0.5, a canvas 1000 wide needs a plate 2000 wide; a zero scale falls back to the
    // canvas size to avoid dividing by zero.
    const float sx = std::hypot(m.a, m.b);
    const float sy = std::hypot(m.c, m.d);
    backdrop.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    backdrop.pivot = {0.5f, 0.5f};
    backdrop.SetSize({sx > 0 ? canvas.x / sx : canvas.x, sy > 0 ? canvas.y / sy : canvas.y});
    backdrop.SetWorldPosition({canvas.x / 2, canvas.y / 2, 0});
}

}  // namespace torva
