// PNG encoding. The simplified interface reports failures by its result instead of jumping out of
// the call, so nothing unwinds through C code.
#include "server/services/PngEncoder.h"

#include <png.h>

namespace torva::server {

std::optional<std::string> PngEncoder::Encode(const RgbaImage& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() !=
            static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
        return std::nullopt;
    }
    png_image description{};
    description.version = PNG_IMAGE_VERSION;
    description.width = static_cast<png_uint_32>(image.width);
    description.height = static_cast<png_uint_32>(image.height);
    description.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // The first call measures, the second writes.
    if (png_image_write_to_memory(&description, nullptr, &size, 0, image.pixels.data(), 0,
                                  nullptr) == 0) {
        png_image_free(&description);
        return std::nullopt;
    }
    std::string bytes(size, '\0');
    if (png_image_write_to_memory(&description, bytes.data(), &size, 0, image.pixels.data(), 0,
                                  nullptr) == 0) {
        png_image_free(&description);
        return std::nullopt;
    }
    bytes.resize(size);
    return bytes;
}

}  // namespace torva::server
