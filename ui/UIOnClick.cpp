// The button sound on pointer down.
#include "ui/UIOnClick.h"

#include "engine/Button.h"

namespace torva {

UIOnClick::UIOnClick(Node& node, std::function<void()> play) : Component(node) {
    auto* button = dynamic_cast<Button*>(&node);
    if (button == nullptr || !play) return;
    // The sound is held by the listener itself, so it needs nothing of this part later.
    button->onDown.Add([play = std::move(play)] { play(); });
}

}  // namespace torva
