// Plain-coloured pictures for translucent fills.
#include "engine/sdl/Swatches.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace torva {

// Looks a colour up by its RGB and hands back the kept texture if it is large enough both ways;
// otherwise a new one is made, filled and stored. The map keeps ownership, so a later call that
// replaces or clears entries destroys textures returned earlier.
SDL_Texture* Swatches::Get(SDL_Color colour, int width, int height) {
    if (width < 1 || height < 1) return nullptr;
    const Uint32 rgb = (Uint32{colour.r} << 16) | (Uint32{colour.g} << 8) | Uint32{colour.b};
    auto found = swatches_.find(rgb);
    if (found != swatches_.end() && found->second.width >= width &&
        found->second.height >= height) {
        return found->second.texture.get();
    }
    if (found != swatches_.end()) {
        // Grown to cover both the old and the new size, so sizes taking turns make it once.
        width = std::max(width, found->second.width);
        // A kept 100x20 asked for 50x40 becomes 100x40, which then serves both requests.
        height = std::max(height, found->second.height);
        swatches_.erase(found);
    } else if (swatches_.size() >= kLimit) {
        // Empties the whole map, so pointers handed out for other colours die too.
        swatches_.clear();
    }
    TexturePtr texture(SDL_CreateTexture(&renderer_, SDL_PIXELFORMAT_RGB888,
                                         SDL_TEXTUREACCESS_STATIC, width, height));
    if (!texture) return nullptr;
    const std::vector<Uint32> pixels(static_cast<size_t>(width) * static_cast<size_t>(height),
                                     0xFF000000u | rgb);
    if (SDL_UpdateTexture(texture.get(), nullptr, pixels.data(), width * 4) != 0) return nullptr;
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    // Taken before the move below empties `texture`.
    SDL_Texture* made = texture.get();
    swatches_.emplace(rgb, Swatch{std::move(texture), width, height});
    return made;
}

}  // namespace torva
