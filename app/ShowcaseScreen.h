// A sheet of every picture the game draws, laid over the screen: every card face of both sets, the
// card backs, the suit signs, the default picture and the mascot; for looking at the art.
#pragma once

namespace torva {

class Node;

class ShowcaseScreen {
public:
    // Builds the screen under `parent` (stretched over it) and returns its root.
    static Node& Build(Node& parent);
    // Where the face of a card of one set lies, in canvas units from the screen's top-left corner,
    // for tests that look at the drawn picture.
    static constexpr float kCardWidth = 72;
    static constexpr float kCardHeight = 108;
    static constexpr float kLeft = 9;
    static constexpr float kTop = 160;
    static constexpr float kStepX = 78;
    static constexpr float kStepY = 114;
};

}  // namespace torva
