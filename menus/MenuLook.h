// The look shared by the menu screens: the colours of the table cloth and its controls, the sizes
// that stay readable on a phone, and small builders that place controls in a 720 x 1280 column.
#pragma once

#include <functional>
#include <string>

#include "engine/Geometry.h"

namespace torva {

class Button;
class Label;
class Node;

namespace menulook {

// The portrait canvas every menu column is laid out on.
inline constexpr Vec2 kColumn{720, 1280};

inline constexpr Color kCloth{0.10f, 0.36f, 0.22f, 1};      // the card table
inline constexpr Color kClothDark{0.06f, 0.24f, 0.14f, 1};  // plates on the cloth
inline constexpr Color kCream{0.98f, 0.93f, 0.75f, 1};      // titles and captions
inline constexpr Color kCardStock{0.96f, 0.94f, 0.88f, 1};  // ordinary buttons
inline constexpr Color kGold{0.95f, 0.76f, 0.26f, 1};       // the main action, a chosen option
inline constexpr Color kInk{0.10f, 0.12f, 0.10f, 1};        // text on light buttons
inline constexpr Color kDisabled{0.55f, 0.60f, 0.56f, 1};   // a button that cannot be used

inline constexpr float kTitleSize = 96;
inline constexpr float kHeadingSize = 64;
inline constexpr float kButtonTextSize = 40;
inline constexpr float kCaptionSize = 36;
inline constexpr float kNoteSize = 32;
inline constexpr float kButtonHeight = 104;

// The column of a screen: 720 x 1280 in the middle of `parent`, so a tall phone or a wide window
// shows the same layout centred.
Node& MakeColumn(Node& parent, const std::string& name);

// Places `node` horizontally centred with its top `top` units below the top of its parent, offset
// by `dx` to the right.
void PlaceTop(Node& node, float top, Vec2 size, float dx = 0);

// A label in one of the menu sizes; dark text unless told otherwise.
Label& MakeLabel(Node& parent, const std::string& name, float size, Color color);

// A button with a light face and dark text that plays `sound` as soon as it is pressed.
Button& MakeButton(Node& parent, const std::string& name, std::function<void()> sound,
                   float textSize = kButtonTextSize);

// The gold close button centred at the bottom of a window, 28 units above its edge.
Button& MakeCloseButton(Node& window, const std::string& name);

// Greys a button out and stops it taking the pointer, so a tap neither acts nor sounds.
void Disable(Button& button);
// Undoes Disable: the light face and dark text of MakeButton, taking the pointer again.
void Enable(Button& button);

}  // namespace menulook
}  // namespace torva
