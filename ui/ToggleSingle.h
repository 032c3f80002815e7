// One button of a radio group: a button with a mark that shows whether it is the chosen one, and
// an effect layer that flashes when the button is tapped.
#pragma once

#include "engine/Node.h"

namespace torva {

class Button;
class Image;

class ToggleSingle : public Component {
public:
    // `node` should be a Button (the one it takes when it starts); the mark and the effect layer
    // are made inside it, the mark behind the button's caption.
    explicit ToggleSingle(Node& node);

    // Sets IsOn and shows or hides the mark.
    void SetMark(bool on);
    // Restarts the effect layer's flash: hidden and shown again.
    void Layer();

    bool IsOn = false;
    // Null when the node is not a button.
    Button* button = nullptr;
    Image* checkmark = nullptr;
    Image* LayerAffect = nullptr;

    static constexpr float kFlashSeconds = 0.3f;
};

}  // namespace torva
