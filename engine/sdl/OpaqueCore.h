// Finds where a picture is fully opaque: the largest rectangle about its centre with every pixel
// at full alpha, for the painter to tell what a drawing of it covers.
#pragma once

#include <SDL.h>

#include "engine/Geometry.h"

namespace torva {

// The rectangle as fractions of the picture's width and height, kept one pixel inside the
// opaque pixels (smoothing reaches that far); empty when the centre is not opaque. `picture`
// must be ARGB8888.
Rect FindOpaqueCore(const SDL_Surface& picture);

}  // namespace torva
