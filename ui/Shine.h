// The sparkle that flashes over a text when its value grows: a small four-pointed glint that
// swells and fades away by itself. One per world, shared by every place that shows scores.
#pragma once

#include <functional>

namespace torva {

class Node;

// The sparkle template: a glint centred on `parent` that removes itself when it has faded.
Node& prefShine(Node& parent);

class Shine {
public:
    // How long a sparkle lives, in seconds.
    static constexpr float kSeconds = 0.6f;

    // Builds the sparkle under a parent; prefShine unless a screen gives another.
    std::function<Node&(Node&)> PrefShine = prefShine;

    // Flashes a sparkle at the parent's position and returns it.
    Node& ActiveShine(Node& parent);
};

}  // namespace torva
