// An SDL surface owned by a unique pointer, freed with SDL's own call.
#pragma once

#include <memory>

#include <SDL.h>

namespace torva {

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

}  // namespace torva
