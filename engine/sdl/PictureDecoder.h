// Pictures that arrive as bytes (avatars from the game server) decoded into surfaces: PNG only,
// and its size is read from the header before anything is decoded, so a small file cannot ask
// for a huge surface.
#pragma once

#include <string_view>

#include "engine/sdl/Surface.h"

namespace torva {

class PictureDecoder {
public:
    static constexpr int kMaxSide = 2048;

    // The picture; null when the bytes are not a PNG picture of at most kMaxSide on each side.
    static SurfacePtr DecodePng(std::string_view bytes, int maxSide = kMaxSide);
};

}  // namespace torva
