// The default picture of a player: a head-and-shoulders figure on a round coloured disc, drawn
// into an RGBA buffer with antialiased edges. The colour follows the net index, so each player
// keeps the same picture.
#pragma once

#include <cstdint>
#include <vector>

namespace torva::server {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // rows top to bottom, 4 bytes per pixel, straight alpha
};

class AvatarPainter {
public:
    static constexpr int kSize = 128;

    static RgbaImage Paint(long long netindex);
};

}  // namespace torva::server
