// The opaque core of a picture.
#include "engine/sdl/OpaqueCore.h"

#include <algorithm>
#include <vector>

namespace torva {
namespace {

bool Opaque(const Uint32* row, int x) {
    return row[x] >> 24 == 0xFF;
}

// How far in from both side edges a row must start so that everything between is opaque; the
// width itself when its middle is not.
int RowInset(const Uint32* row, int width) {
    const int middle = width / 2;
    if (!Opaque(row, middle)) return width;
    int left = middle;
    while (left > 0 && Opaque(row, left - 1)) --left;
    int right = middle + 1;
    while (right < width && Opaque(row, right)) ++right;
    return std::max(left, width - right);
}

}  // namespace

Rect FindOpaqueCore(const SDL_Surface& picture) {
    const int w = picture.w;
    const int h = picture.h;
    if (w < 3 || h < 3 || picture.format->format != SDL_PIXELFORMAT_ARGB8888) return {};
    std::vector<int> insets(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(
            static_cast<const Uint8*>(picture.pixels) + y * picture.pitch);
        insets[static_cast<size_t>(y)] = RowInset(row, w);
    }
    // Grow the rows outward from the middle; the side inset is the largest any row needs.
    int inset = 0;
    long bestArea = 0;
    int bestX = 0;
    int bestY = 0;
    for (int top = (h - 1) / 2; top >= 0; --top) {
        inset = std::max(
            {inset, insets[static_cast<size_t>(top)], insets[static_cast<size_t>(h - 1 - top)]});
        if (2 * inset >= w) break;
        const long area = static_cast<long>(w - 2 * inset) * (h - 2 * top);
        if (area > bestArea) {
            bestArea = area;
            bestX = inset;
            bestY = top;
        }
    }
    // One pixel in from the opaque ones: a smoothed drawing blends that far across the edge.
    const int x0 = bestX + 1;
    const int y0 = bestY + 1;
    const int cw = w - 2 * x0;
    const int ch = h - 2 * y0;
    if (bestArea == 0 || cw <= 0 || ch <= 0) return {};
    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);
    return {static_cast<float>(x0) / fw, static_cast<float>(y0) / fh, static_cast<float>(cw) / fw,
            static_cast<float>(ch) / fh};
}

}  // namespace torva
