// A shadow behind a screen element: while the element is shown, a copy of the shadow template lies
// directly behind it with the same anchors, pivot, size and position, and follows it.
#pragma once

#include "engine/Node.h"

namespace torva {

class Image;

// The shadow template: a dark translucent plate that takes no input.
Image& prefShadowBG(Node& parent);

class ShadowBG : public Component {
public:
    explicit ShadowBG(Node& node, bool stay = false);

    // The shadow survives the element being hidden (it is still removed with the element).
    bool stay;

    Node* shadow() const { return shadow_.get(); }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Follow(Node& shadow) const;

    NodeRef shadow_;
};

// Puts `behind` among its siblings directly before `front` (drawn just under it).
void PlaceDirectlyBehind(Node& behind, const Node& front);

}  // namespace torva
