// Pictures of one plain colour without alpha, one per colour, for translucent fills: SDL's
// software renderer copies such a picture at a given opacity several times faster than it fills
// a rectangle with blending.
#pragma once

#include <map>

#include <SDL.h>

#include "engine/sdl/Texture.h"

namespace torva {

class Swatches {
public:
    // The renderer must outlive the swatches.
    explicit Swatches(SDL_Renderer& renderer) : renderer_(renderer) {}
    Swatches(const Swatches&) = delete;
    Swatches& operator=(const Swatches&) = delete;

    // A texture of `colour` (its alpha ignored) of at least `width` x `height` pixels, blending
    // by its alpha modulation; null when none can be made. Kept here until the colour is evicted.
    SDL_Texture* Get(SDL_Color colour, int width, int height);

    static constexpr std::size_t kLimit = 16;  // colours kept at once

private:
    struct Swatch {
        TexturePtr texture;
        int width = 0;
        int height = 0;
    };

    SDL_Renderer& renderer_;
    std::map<Uint32, Swatch> swatches_;  // by colour, 0xRRGGBB
};

}  // namespace torva
