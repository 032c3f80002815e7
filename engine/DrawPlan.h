// One frame's drawing in order, planned before anything is drawn: for every node, the part of
// its own drawing that an opaque drawing later in the frame paints over, which the painter may
// then leave out (the buried cards of a pile, the middle of a card's shadow).
#pragma once

#include <optional>
#include <vector>

#include "engine/Geometry.h"

namespace torva {

class Node;
class Painter;

class DrawPlan {
public:
    void Clear();
    // The next node in drawing order: `bounds` is the screen rectangle its drawing touches,
    // `opaque` the part it paints fully opaque.
    void AddNode(Node& node, const Rect& bounds, const std::optional<Rect>& opaque);
    // Clipping around a node's children, as the painter's PushClip and PopClip.
    void AddPushClip(const Rect& clip);
    void AddPopClip();
    // Gives every node the largest part of its bounds that one opaque drawing after it covers.
    void FindHidden();
    // The largest part of `area` (say the background) that one opaque drawing covers.
    Rect CoverOf(const Rect& area) const;
    // Draws every node in order, telling the painter what it may leave out.
    void Run(Painter& painter) const;

private:
    enum class Kind { kNode, kPushClip, kPopClip };
    struct Step {
        Kind kind = Kind::kNode;
        Node* node = nullptr;
        Rect rect;                   // the node's bounds, or the clip
        std::optional<Rect> opaque;  // within the clips around the node
        Rect hidden;
    };

    std::vector<Step> steps_;
    std::vector<Rect> clips_;  // the clips open while adding, each within the one before
};

}  // namespace torva
