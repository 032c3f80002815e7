// Stretching, turning and tinting pictures with smoothing.
#include "engine/sdl/TurnedPicture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace torva {
namespace {

constexpr float kPi = 3.14159265358979f;

Uint32 Mul(Uint32 a, Uint32 b) {
    return (a * b + 127) / 255;
}

// The x of a row for which lo < f0 + k x < hi, narrowed into [from, to).
void Narrow(float f0, float k, float lo, float hi, float& from, float& to) {
    if (std::fabs(k) < 1e-6f) {
        if (f0 <= lo || f0 >= hi) to = from;
        return;
    }
    float a = (lo - f0) / k;
    float b = (hi - f0) / k;
    if (a > b) std::swap(a, b);
    from = std::max(from, a);
    to = std::min(to, b);
}

// Two 8-bit channels in the 0x00FF00FF lanes of each, mixed with `w` of 256 parts of `b`.
Uint32 LerpPacked(Uint32 a, Uint32 b, Uint32 w) {
    const Uint32 rb = (((a & 0xFF00FFu) * (256 - w) + (b & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
    const Uint32 ag =
        (((a >> 8) & 0xFF00FFu) * (256 - w) + ((b >> 8) & 0xFF00FFu) * w) & 0xFF00FF00u;
    return rb | ag;
}

// Samples a picture between its pixels at texel coordinates in 16.16 fixed point (centres at
// whole numbers), tinted.
class Sampler {
public:
    Sampler(const SDL_Surface& source, SDL_Color tint)
        : pixels_(static_cast<const Uint8*>(source.pixels)),
          pitch_(source.pitch),
          w_(source.w),
          h_(source.h),
          tint_(tint),
          plain_(tint.r == 255 && tint.g == 255 && tint.b == 255 && tint.a == 255) {}

    // `count` pixels from (u, v) on, a step of (du, dv) each.
    void Span(Uint32* out, int count, int u, int v, int du, int dv) const {
        for (int i = 0; i < count; ++i, u += du, v += dv) out[i] = At(u, v);
    }

private:
    Uint32 At(int u, int v) const {
        const int x = u >> 16;
        const int y = v >> 16;
        const Uint32 wu = static_cast<Uint32>(u >> 8) & 0xFF;
        const Uint32 wv = static_cast<Uint32>(v >> 8) & 0xFF;
        Uint32 t[4];
        if (static_cast<unsigned>(x) < static_cast<unsigned>(w_ - 1) &&
            static_cast<unsigned>(y) < static_cast<unsigned>(h_ - 1)) {
            const Uint32* top = Row(y) + x;
            const Uint32* bottom = Row(y + 1) + x;
            t[0] = top[0], t[1] = top[1], t[2] = bottom[0], t[3] = bottom[1];
        } else {
            t[0] = Texel(x, y), t[1] = Texel(x + 1, y), t[2] = Texel(x, y + 1);
            t[3] = Texel(x + 1, y + 1);
        }
        if ((t[0] | t[1] | t[2] | t[3]) >> 24 == 0) return 0;
        Uint32 p;
        if ((t[0] & t[1] & t[2] & t[3]) >> 24 == 0xFF) {
            // Opaque, as most of a card is: the colours mixed directly.
            p = LerpPacked(LerpPacked(t[0], t[1], wu), LerpPacked(t[2], t[3], wu), wv);
        } else {
            p = MixByAlpha(t, wu, wv);
        }
        return Tinted(p);
    }

    const Uint32* Row(int y) const { return reinterpret_cast<const Uint32*>(pixels_ + y * pitch_); }
    Uint32 Texel(int x, int y) const {
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return 0;
        return Row(y)[x];
    }

    // Colours weighted by their alpha as well, so a soft edge keeps its colour.
    static Uint32 MixByAlpha(const Uint32 (&t)[4], Uint32 wu, Uint32 wv) {
        const Uint32 weights[4] = {(256 - wu) * (256 - wv), wu * (256 - wv), (256 - wu) * wv,
                                   wu * wv};
        Uint32 alpha = 0;
        std::uint64_t sum[3] = {0, 0, 0};
        for (int i = 0; i < 4; ++i) {
            const Uint32 a = (t[i] >> 24) * weights[i];
            alpha += a;
            sum[0] += std::uint64_t{(t[i] >> 16) & 0xFF} * a;
            sum[1] += std::uint64_t{(t[i] >> 8) & 0xFF} * a;
            sum[2] += std::uint64_t{t[i] & 0xFF} * a;
        }
        const Uint32 a = (alpha + 32768) >> 16;
        if (a == 0) return 0;
        auto channel = [&](std::uint64_t s) {
            return static_cast<Uint32>((s + alpha / 2) / alpha);
        };
        return a << 24 | channel(sum[0]) << 16 | channel(sum[1]) << 8 | channel(sum[2]);
    }

    Uint32 Tinted(Uint32 p) const {
        if (plain_) return p;
        return Mul(p >> 24, tint_.a) << 24 | Mul((p >> 16) & 0xFF, tint_.r) << 16 |
               Mul((p >> 8) & 0xFF, tint_.g) << 8 | Mul(p & 0xFF, tint_.b);
    }

    const Uint8* pixels_;
    int pitch_;
    int w_;
    int h_;
    SDL_Color tint_;
    bool plain_;
};

int Fixed(float value) {
    return static_cast<int>(std::lround(value * 65536.0f));
}

}  // namespace

TurnedSize TurnedBounds(int width, int height, float degrees) {
    const float radians = degrees * kPi / 180.0f;
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    const float cs = std::fabs(std::cos(radians));
    const float sn = std::fabs(std::sin(radians));
    // A whole turn must not gain a pixel from rounding in the sine and cosine.
    constexpr float kSlack = 1e-3f;
    return {static_cast<int>(std::ceil(w * cs + h * sn - kSlack)) + 2,
            static_cast<int>(std::ceil(w * sn + h * cs - kSlack)) + 2};
}

void TurnPicture(const SDL_Surface& source, int width, int height, float degrees, SDL_Color tint,
                 Uint32* pixels, int pitch, const TurnedPart& part) {
    const TurnedSize size = TurnedBounds(width, height, degrees);
    const float radians = degrees * kPi / 180.0f;
    const float cs = std::cos(radians);
    const float sn = std::sin(radians);
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    // A picture pixel's centre, less the picture's centre, turned back (anticlockwise) onto the
    // rectangle and scaled to source texels: linear in the picture's x and y.
    const float sx = static_cast<float>(source.w) / w;
    const float sy = static_cast<float>(source.h) / h;
    const float ux = cs * sx;
    const float vx = -sn * sy;
    const int du = Fixed(ux);
    const int dv = Fixed(vx);
    const float left = 0.5f - static_cast<float>(size.width) / 2;
    const Sampler sampler(source, tint);
    const SDL_Rect all{0, 0, size.width, size.height};
    SDL_Rect within = all;
    if (part.within.w > 0 && part.within.h > 0 && !SDL_IntersectRect(&part.within, &all, &within)) {
        return;
    }
    const SDL_Rect& skip = part.skip;
    const int right = within.x + within.w;
    for (int y = within.y; y < within.y + within.h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(reinterpret_cast<Uint8*>(pixels) + y * pitch);
        const float qy = static_cast<float>(y) + 0.5f - static_cast<float>(size.height) / 2;
        const float u0 = ((left * cs + qy * sn) + w / 2) * sx - 0.5f;
        const float v0 = ((-left * sn + qy * cs) + h / 2) * sy - 0.5f;
        // Only where some source texel reaches is there anything to sample.
        float reachFrom = 0;
        float reachTo = static_cast<float>(size.width);
        Narrow(u0, ux, -1, static_cast<float>(source.w), reachFrom, reachTo);
        Narrow(v0, vx, -1, static_cast<float>(source.h), reachFrom, reachTo);
        const int first = std::clamp(static_cast<int>(std::floor(reachFrom)), 0, size.width);
        const int last = std::clamp(static_cast<int>(std::ceil(reachTo)), first, size.width);
        const int u = Fixed(u0 + ux * static_cast<float>(first));
        const int v = Fixed(v0 + vx * static_cast<float>(first));
        // Pixels a to b of the row; every pixel comes out the same whichever part it is in.
        auto write = [&](int a, int b) {
            const int from = std::clamp(first, a, b);
            const int to = std::clamp(last, from, b);
            std::fill(row + a, row + from, 0u);
            sampler.Span(row + from, to - from, u + (from - first) * du, v + (from - first) * dv,
                         du, dv);
            std::fill(row + to, row + b, 0u);
        };
        if (y >= skip.y && y < skip.y + skip.h && skip.w > 0) {
            write(within.x, std::clamp(skip.x, within.x, right));
            write(std::clamp(skip.x + skip.w, within.x, right), right);
        } else {
            write(within.x, right);
        }
    }
}

}  // namespace torva
