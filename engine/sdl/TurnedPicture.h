// Pictures stretched, turned and tinted by our own code for the software renderer: SDL's own
// turned drawing costs several times more, and drawing a card on the move and its kept copy at
// rest through the same code makes the two look exactly alike.
#pragma once

#include <SDL.h>

namespace torva {

struct TurnedSize {
    int width = 0;
    int height = 0;
};

// The pixels a width x height rectangle turned `degrees` about its centre needs: its bounds and
// a pixel of soft edge on every side.
TurnedSize TurnedBounds(int width, int height, float degrees);

// Which pixels of a turned picture to write: those inside `within` (all of them when it is
// empty) but not inside `skip`, both relative to the picture's top left corner.
struct TurnedPart {
    SDL_Rect within{0, 0, 0, 0};
    SDL_Rect skip{0, 0, 0, 0};
};

// Writes the pixels of the TurnedBounds picture that `part` names: `source` (ARGB8888)
// stretched over width x height pixels, turned `degrees` clockwise about the picture's centre,
// smoothed between source pixels and multiplied by `tint`; transparent around it. `pixels` holds
// `pitch` bytes a row. A pixel comes out the same whichever part is written.
void TurnPicture(const SDL_Surface& source, int width, int height, float degrees, SDL_Color tint,
                 Uint32* pixels, int pitch, const TurnedPart& part = {});

}  // namespace torva
