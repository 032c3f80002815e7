// Draws the figure from signed distances: each shape's edge pixel is covered by how far the pixel
// centre lies inside it, which gives smooth edges without supersampling.
#include "server/services/AvatarPainter.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace torva::server {

namespace {

struct Colour {
    double r, g, b;
};

// Calm, saturated tones that keep a white figure readable.
const std::array<Colour, 10>& Palette() {
    static const std::array<Colour, 10> palette = {{
        {0.20, 0.49, 0.80},  // blue
        {0.16, 0.63, 0.55},  // teal
        {0.35, 0.62, 0.25},  // green
        {0.90, 0.55, 0.15},  // orange
        {0.82, 0.30, 0.30},  // red
        {0.60, 0.36, 0.75},  // violet
        {0.85, 0.38, 0.58},  // pink
        {0.30, 0.40, 0.65},  // indigo
        {0.62, 0.47, 0.33},  // brown
        {0.22, 0.58, 0.72},  // cyan
    }};
    return palette;
}

// Mixes the bits of the net index so that neighbours get unrelated colours.
std::uint64_t Mix(long long value) {
    auto z = static_cast<std::uint64_t>(value) + 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

double Circle(double x, double y, double cx, double cy, double radius) {
    return std::hypot(x - cx, y - cy) - radius;
}

// An approximate distance to an ellipse, close enough near its edge for coverage.
double Ellipse(double x, double y, double cx, double cy, double rx, double ry) {
    const double nx = (x - cx) / rx;
    const double ny = (y - cy) / ry;
    const double length = std::hypot(nx, ny);
    return (length - 1.0) * std::min(rx, ry);
}

// The share of a pixel covered by a shape whose edge lies `distance` away (negative inside).
double Coverage(double distance) {
    return std::clamp(0.5 - distance, 0.0, 1.0);
}

double Lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

std::uint8_t Byte(double value) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

}  // namespace

RgbaImage AvatarPainter::Paint(long long netindex) {
    const Colour base = Palette()[Mix(netindex) % Palette().size()];
    const Colour figure = {Lerp(base.r, 1.0, 0.88), Lerp(base.g, 1.0, 0.88),
                           Lerp(base.b, 1.0, 0.88)};
    RgbaImage image;
    image.width = kSize;
    image.height = kSize;
    image.pixels.resize(static_cast<std::size_t>(kSize) * kSize * 4);
    const double centre = kSize / 2.0;
    const double discRadius = centre - 2.0;
    for (int py = 0; py < kSize; ++py) {
        for (int px = 0; px < kSize; ++px) {
            const double x = px + 0.5;
            const double y = py + 0.5;
            const double disc = Circle(x, y, centre, centre, discRadius);
            const double head = Circle(x, y, centre, 50.0, 21.0);
            // The shoulders keep a thin ring of the disc around the head, and stay inside the disc.
            const double shoulders =
                std::max(Ellipse(x, y, centre, 124.0, 46.0, 42.0), -(head - 4.0));
            const double person = std::max(std::min(head, shoulders), disc + 1.0);
            // A light fall from top to bottom gives the disc some depth.
            const double shade = 1.08 - 0.16 * (y / kSize);
            const double inFigure = Coverage(person);
            const std::size_t at =
                (static_cast<std::size_t>(py) * kSize + static_cast<std::size_t>(px)) * 4;
            image.pixels[at + 0] = Byte(Lerp(base.r * shade, figure.r, inFigure));
            image.pixels[at + 1] = Byte(Lerp(base.g * shade, figure.g, inFigure));
            image.pixels[at + 2] = Byte(Lerp(base.b * shade, figure.b, inFigure));
            image.pixels[at + 3] = Byte(Coverage(disc));
        }
    }
    return image;
}

}  // namespace torva::server
