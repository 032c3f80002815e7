// PNG pictures from memory through SDL_image.
#include "engine/sdl/PictureDecoder.h"

#include <cstdint>
#include <limits>

#include <SDL_image.h>

namespace torva {

namespace {

constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);

// Reads four bytes, highest first: 00 00 01 2C gives 300. The caller must have checked that at + 4
// lies within `bytes`.
std::uint32_t BigEndian(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = at; i < at + 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    return value;
}

// The header's width and height within bounds: the signature, then the IHDR chunk first.
bool SizeAllowed(std::string_view bytes, int maxSide) {
    // The size test must come first: 24 bytes reach exactly to the end of the height (signature 8,
    // chunk length 4, chunk name 4, width 4, height 4), so the reads at 16 and 20 stay inside.
    if (bytes.size() < 24 || bytes.substr(0, 8) != kSignature || bytes.substr(12, 4) != "IHDR")
        return false;
    const std::uint32_t width = BigEndian(bytes, 16), height = BigEndian(bytes, 20);
    const auto side = static_cast<std::uint32_t>(maxSide);
    return width >= 1 && height >= 1 && width <= side && height <= side;
}

}  // namespace

SurfacePtr PictureDecoder::DecodePng(std::string_view bytes, int maxSide) {
    if (maxSide < 1 || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
        !SizeAllowed(bytes, maxSide))
        return nullptr;
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (source == nullptr) return nullptr;
    // Loading leaves the source open, so it is closed here whether or not a picture came out.
    SurfacePtr picture(IMG_LoadPNG_RW(source));
    SDL_RWclose(source);
    return picture;
}

}  // namespace torva
