// The pixels a drawing may leave out.
#include "engine/sdl/HiddenArea.h"

#include <cmath>

namespace torva {

// Keeps one rectangle of whole pixels and tells how much of each drawing falls inside it. Covers
// and Outside add the pixels they save to a running total, so asking twice about one drawing
// counts it twice; Within only measures.
void HiddenArea::Set(const Rect& area) {
    // Rounds inward so that partly covered pixels stay drawn: x 10.2 with width 5.5 gives 11 to
    // 15.
    const int x0 = static_cast<int>(std::ceil(area.x));
    const int y0 = static_cast<int>(std::ceil(area.y));
    const int x1 = static_cast<int>(std::floor(area.x + area.w));
    const int y1 = static_cast<int>(std::floor(area.y + area.h));
    area_ = x1 > x0 && y1 > y0 ? SDL_Rect{x0, y0, x1 - x0, y1 - y0} : SDL_Rect{0, 0, 0, 0};
}

bool HiddenArea::Covers(const SDL_Rect& drawn) {
    if (Empty() || drawn.w <= 0 || drawn.h <= 0) return false;
    const bool inside = drawn.x >= area_.x && drawn.y >= area_.y &&
                        drawn.x + drawn.w <= area_.x + area_.w &&
                        drawn.y + drawn.h <= area_.y + area_.h;
    if (inside) leftOut_ += static_cast<long long>(drawn.w) * drawn.h;
    return inside;
}

SDL_Rect HiddenArea::Within(const SDL_Rect& drawn) const {
    SDL_Rect part;
    if (Empty() || !SDL_IntersectRect(&drawn, &area_, &part)) return {0, 0, 0, 0};
    return {part.x - drawn.x, part.y - drawn.y, part.w, part.h};
}

int HiddenArea::Outside(const SDL_Rect& drawn, SDL_Rect (&parts)[4]) {
    SDL_Rect middle;
    if (Empty() || !SDL_IntersectRect(&drawn, &area_, &middle)) {
        parts[0] = drawn;
        return 1;
    }
    leftOut_ += static_cast<long long>(middle.w) * middle.h;
    int count = 0;
    auto add = [&](int x, int y, int w, int h) {
        if (w > 0 && h > 0) parts[count++] = {x, y, w, h};
    };
    const int right = drawn.x + drawn.w;
    const int bottom = drawn.y + drawn.h;
    // The side bands span only the middle rows, so no pixel is drawn twice. A 10 x 10 drawing with
    // 4 x 5 hidden at (2, 3) leaves 30 + 20 + 10 + 20 pixels.
    add(drawn.x, drawn.y, drawn.w, middle.y - drawn.y);
    add(drawn.x, middle.y + middle.h, drawn.w, bottom - middle.y - middle.h);
    add(drawn.x, middle.y, middle.x - drawn.x, middle.h);
    add(middle.x + middle.w, middle.y, right - middle.x - middle.w, middle.h);
    return count;
}

}  // namespace torva
