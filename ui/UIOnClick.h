// The button sound: a button with this part calls its sound as soon as the pointer goes down.
#pragma once

#include <functional>

#include "engine/Node.h"

namespace torva {

class UIOnClick : public Component {
public:
    // `node` must be a Button; `play` is the world's button sound.
    UIOnClick(Node& node, std::function<void()> play);
};

}  // namespace torva
