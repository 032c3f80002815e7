// SDL textures and the renderer that makes them, each owned by a unique pointer and freed with
// SDL's own call. A renderer frees what is left of its textures with itself, so every TexturePtr
// must go before the RendererPtr of its renderer.
#pragma once

#include <memory>

#include <SDL.h>

namespace torva {

struct TextureDeleter {
    void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
};
using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;

struct RendererDeleter {
    void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
};
using RendererPtr = std::unique_ptr<SDL_Renderer, RendererDeleter>;

}  // namespace torva
