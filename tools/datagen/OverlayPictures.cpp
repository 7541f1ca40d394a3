#include "tools/datagen/OverlayPictures.h"

#include "core/Image.h"
#include "tools/datagen/AssetManifest.h"
#include "tools/datagen/AssetWriter.h"
#include "tools/datagen/PicturePainter.h"
#include "tools/datagen/TileNoise.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kSide = 256;
constexpr int kJpegQuality = 92;
// The tube picture's brightest level.
constexpr double kTunnelPeak = 0.3;
// The gradient's brightness: Part1's background adds it at full while its flash is held, under
// letters that add their faces too; at full brightness the two ran together into white.
constexpr double kFlowBrightness = 0.4;

// Calls paint(u, v) for every pixel, u and v in 0..1 across the picture.
template <class Paint>
void paintEach(Image& image, Paint paint)
{
    image.allocate(kSide, kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            image.getPixels()[y * kSide + x] = paint(double(x) / kSide, double(y) / kSide);
}

int level(double v)
{
    return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}

void drawFlowGradient(Image& image)
{
    const double turn = 2.0 * M_PI;
    paintEach(image, [&](double u, double v) {
        const double r = 0.5 + 0.4 * std::cos(turn * u);
        const double g = 0.5 + 0.4 * std::cos(turn * (u + v) + 2.0);
        const double b = 0.55 + 0.4 * std::sin(turn * v);
        return PicturePainter::rgb(level(kFlowBrightness * r), level(kFlowBrightness * g), level(kFlowBrightness * b));
    });
}

void drawBumpNoise(Image& image)
{
    const TileNoise noise(0x62756D70u, 16);
    paintEach(image, [&](double u, double v) {
        const double n = noise.fractal(u, v, 4);
        return PicturePainter::rgb(level(0.75 * n), level(0.8 * n), level(0.35 + 0.65 * n));
    });
}

void drawFadeMask(Image& image)
{
    // Broad soft shapes, stretched to span black up to just below white.
    const TileNoise noise(0x6D61736Bu, 4);
    double low = 1.0, high = 0.0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const double n = noise.fractal(double(x) / kSide, double(y) / kSide, 3);
            low = std::min(low, n);
            high = std::max(high, n);
        }
    paintEach(image, [&](double u, double v) {
        const int grey = level((noise.fractal(u, v, 3) - low) / (high - low) * 0.94);
        return PicturePainter::rgb(grey, grey, grey);
    });
    PicturePainter paint(image);
    for (const auto& corner : FadeMaskPatches::kCorners)
        paint.fillRect(corner[0], corner[1], FadeMaskPatches::kSide, FadeMaskPatches::kSide, PicturePainter::rgb(255, 255, 255));
}

void drawTunnelRings(Image& image)
{
    const double turn = 2.0 * M_PI;
    paintEach(image, [&](double u, double v) {
        // Distance to the nearest copy of the centre: the rings continue across the edges.
        const double du = std::min(std::fabs(u - 0.5), 1.0 - std::fabs(u - 0.5));
        const double dv = std::min(std::fabs(v - 0.5), 1.0 - std::fabs(v - 0.5));
        const double d = std::hypot(du, dv);
        const double ring = std::pow(std::max(0.0, std::cos(turn * d * 4.0)), 6.0) * std::max(0.0, 1.0 - d * 1.6);
        const double stripe = std::pow(std::max(0.0, std::cos(turn * v * 2.0)), 24.0);
        const double rib = 0.6 * std::pow(std::max(0.0, std::cos(turn * u * 4.0)), 40.0);
        // Dim: ten tubes inside one another add this up, so their lines stay apart.
        const double light = kTunnelPeak * std::min(1.0, ring + stripe + rib);
        return PicturePainter::rgb(level(light * 0.95), level(light * 0.9), level(light));
    });
}

void drawFogNoise(Image& image)
{
    const TileNoise noise(0x666F6721u, 8);
    paintEach(image, [&](double u, double v) {
        // Wisps on black: the tile is added in many layers (the funnels' walls over one
        // another) and glowed, so it stays dim; the test bench's camera stands in the tiles'
        // plane and looks along the funnels' walls, dozens of them deep, over its light sky.
        const double n = noise.fractal(u, v, 3);
        const double wisp = n > 0.35 ? (n - 0.35) / 0.65 : 0.0;
        const int grey = level(0.3 * std::pow(wisp, 1.6));
        return PicturePainter::rgb(grey, grey, grey);
    });
}

} // namespace

bool writeOverlayPicture(const AssetEntry& entry, AssetWriter& out)
{
    static void (*const painters[])(Image&) = {drawFlowGradient, drawBumpNoise, drawFadeMask, drawTunnelRings,
                                              drawFogNoise};
    if (entry.variant < 0 || entry.variant >= static_cast<int>(sizeof painters / sizeof painters[0]))
        return false;
    Image image;
    painters[entry.variant](image);
    return out.writePicture(image, kJpegQuality);
}
