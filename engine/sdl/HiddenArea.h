// The screen pixels that the painter may leave out of the drawing at hand, because an opaque
// drawing later in the frame paints over them, and the parts of a drawing that remain to draw.
#pragma once

#include <SDL.h>

#include "engine/Geometry.h"

namespace torva {

class HiddenArea {
public:
    // Only the whole pixels inside `area` count; an empty area hides nothing.
    void Set(const Rect& area);
    bool Empty() const { return area_.w <= 0 || area_.h <= 0; }
    // Whether the whole of `drawn` is hidden, so nothing of it need be drawn.
    bool Covers(const SDL_Rect& drawn);
    // The parts of `drawn` outside the area, at most four bands (the rows above and below it,
    // the columns left and right of it); `drawn` itself when the two do not meet.
    int Outside(const SDL_Rect& drawn, SDL_Rect (&parts)[4]);
    // The hidden part of `drawn`, relative to its top left corner; empty when none.
    SDL_Rect Within(const SDL_Rect& drawn) const;
    // Pixels left out so far, for tests and benchmarks.
    long long LeftOut() const { return leftOut_; }

private:
    SDL_Rect area_{0, 0, 0, 0};
    long long leftOut_ = 0;
};

}  // namespace torva
