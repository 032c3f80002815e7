// Shadows that follow their element.
#include "ui/ShadowBG.h"

#include "engine/Image.h"
#include "engine/Scheduler.h"

namespace torva {

Image& prefShadowBG(Node& parent) {
    Image& shadow = parent.Add<Image>("prefShadowBG", "shadow");
    shadow.color = {0, 0, 0, 0.35f};
    return shadow;
}

// Does nothing for nodes with different parents, whose indices are unrelated. With `behind` at 0
// and `front` at 2, moving `behind` last shifts `front` to 1; `behind` then takes 1 and pushes
// `front` back to 2.
void PlaceDirectlyBehind(Node& behind, const Node& front) {
    if (behind.parent() != front.parent()) return;
    // Last first, so that the front's index no longer counts the one being moved.
    behind.SetSiblingIndex(-1);
    behind.SetSiblingIndex(front.SiblingIndex());
}

ShadowBG::ShadowBG(Node& node, bool keep) : Component(node), stay(keep) {}

void ShadowBG::OnEnable() {
    Node* parent = node().parent();
    if (parent == nullptr) return;
    Node* shadow = shadow_.get();
    // A shadow kept through hiding by `stay` is reused here; otherwise a new one is made.
    if (shadow == nullptr || shadow->destroyed()) {
        shadow = &prefShadowBG(*parent);
        shadow_ = shadow->Ref();
    }
    shadow->SetActive(true);
    PlaceDirectlyBehind(*shadow, node());
    Follow(*shadow);
    scheduler().EveryFrame(
        [this](float) {
            Node* followed = shadow_.get();
            if (followed == nullptr) return false;
            Follow(*followed);
            return true;
        },
        &node());
}

void ShadowBG::OnDisable() {
    if (stay) return;
    if (Node* shadow = shadow_.get()) shadow->Destroy();
    shadow_ = NodeRef();
}

// Ignores `stay`. The shadow is a sibling of the element, not its child, so it has to be removed
// explicitly.
void ShadowBG::OnDestroy() {
    if (Node* shadow = shadow_.get()) shadow->Destroy();
    shadow_ = NodeRef();
}

// Scale is not copied, so a scaled element keeps a shadow of its unscaled size.
void ShadowBG::Follow(Node& shadow) const {
    const Node& object = node();
    shadow.anchorMin = object.anchorMin;
    shadow.anchorMax = object.anchorMax;
    shadow.pivot = object.pivot;
    shadow.sizeDelta = object.sizeDelta;
    shadow.anchoredPosition = object.anchoredPosition;
}

}  // namespace torva
