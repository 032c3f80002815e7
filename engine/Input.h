// Pointer input in screen pixels: a press, the drags that follow it and its release. Mouse and
// touch both arrive in this form. Keyboard text for the focused text input arrives as TextEvents.
#pragma once

#include <string>

#include "engine/Geometry.h"

namespace torva {

enum class PointerPhase { Press, Drag, Release };

struct PointerEvent {
    PointerPhase phase = PointerPhase::Press;
    Vec2 position;    // screen pixels
    int pointer = 0;  // which finger; the mouse is 0
};

// Type: finished text, typed or pasted. Compose: the whole text an input method is composing
// (empty when it has finished or given up). The rest are the editing keys.
enum class TextAction { Type, Compose, Erase, Submit, Cancel };

struct TextEvent {
    TextAction action = TextAction::Type;
    std::string text;  // UTF-8; for Type and Compose only
};

}  // namespace torva
