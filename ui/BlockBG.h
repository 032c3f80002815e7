// A full-screen backdrop behind a shown element: it fades in, blocks taps on what lies below and,
// when asked to, hides the element on a tap (with the button sound). It goes when the element
// hides.
#pragma once

#include <functional>

#include "engine/Geometry.h"
#include "engine/Node.h"
#include "engine/Subscription.h"

namespace torva {

class Button;

// The backdrop template: a plain full-screen plate that takes the pointer.
Button& prefBlockBG(Node& parent);

class BlockBG : public Component {
public:
    static constexpr double kFadeSeconds = 0.2;

    BlockBG(Node& node, Color color = {0, 0, 0, 0.6f}, bool hideOnTap = false,
            std::function<void()> playButton = {});

    Color color;
    bool hideOnTap;

    Node* backdrop() const { return backdrop_.get(); }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Cover(Node& backdrop) const;

    std::function<void()> playButton_;
    NodeRef backdrop_;
    Subscription backdropTap_;  // the backdrop lies beside the element and may outlive it
};

}  // namespace torva
