// Pointer input in screen pixels: a press, the drags that follow it and its release. Mouse and
// touch both arrive in this form.
#pragma once

#include "engine/Geometry.h"

namespace torva {

enum class PointerPhase { Press, Drag, Release };

struct PointerEvent {
    PointerPhase phase = PointerPhase::Press;
    Vec2 position;    // screen pixels
    int pointer = 0;  // which finger; the mouse is 0
};

}  // namespace torva
