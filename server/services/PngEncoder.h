// Encodes an RGBA picture as PNG bytes in memory (libpng's simplified interface).
#pragma once

#include <optional>
#include <string>

#include "server/services/AvatarPainter.h"

namespace torva::server {

class PngEncoder {
public:
    // The PNG file's bytes; none when the picture is inconsistent or libpng fails.
    static std::optional<std::string> Encode(const RgbaImage& image);
};

}  // namespace torva::server
