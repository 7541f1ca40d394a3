#include "tools/datagen/MetaballTunnelPictures.h"

#include "core/Image.h"
#include "tools/datagen/AssetManifest.h"
#include "tools/datagen/AssetWriter.h"
#include "tools/datagen/PicturePainter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr int kJpegQuality = 92;
constexpr int kSize = 256;

int clampLevel(double v)
{
    return std::clamp(static_cast<int>(std::lround(v)), 0, 255);
}

// A small fixed generator, so the bumps land in the same places on every run.
std::uint32_t nextRandom(std::uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

void drawBumps(Image& image)
{
    image.allocate(kSize, kSize);
    // Bump centres on an 8 x 8 grid, each jittered within its cell, with its own radius and
    // height; distances wrap around so that the picture tiles.
    struct Bump {
        double x, y, radius, height;
    };
    Bump bumps[64];
    std::uint32_t state = 0x6D62756Du;
    const double cell = kSize / 8.0;
    for (int i = 0; i < 64; ++i) {
        const double jx = (nextRandom(state) % 1000) / 1000.0, jy = (nextRandom(state) % 1000) / 1000.0;
        bumps[i].x = (i % 8 + 0.2 + 0.6 * jx) * cell;
        bumps[i].y = (i / 8 + 0.2 + 0.6 * jy) * cell;
        bumps[i].radius = cell * (0.35 + 0.3 * (nextRandom(state) % 1000) / 1000.0);
        bumps[i].height = 60.0 + (nextRandom(state) % 70);
    }
    std::uint32_t* pixels = image.getPixels();
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            double level = 96.0;
            for (const Bump& b : bumps) {
                double dx = std::fabs(x + 0.5 - b.x), dy = std::fabs(y + 0.5 - b.y);
                dx = std::min(dx, kSize - dx);
                dy = std::min(dy, kSize - dy);
                const double r = std::sqrt(dx * dx + dy * dy) / b.radius;
                if (r < 1.0)
                    level += b.height * (1.0 - r * r) * (1.0 - r * r);
            }
            const int g = clampLevel(level);
            pixels[y * kSize + x] = PicturePainter::rgb(g, g, g);
        }
}

void drawShinyBall(Image& image)
{
    image.allocate(kSize, kSize);
    std::uint32_t* pixels = image.getPixels();
    const double half = kSize / 2.0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const double nx = (x + 0.5 - half) / half, ny = (y + 0.5 - half) / half;
            const double r2 = nx * nx + ny * ny;
            if (r2 >= 1.0) {
                pixels[y * kSize + x] = PicturePainter::rgb(0, 0, 0);
                continue;
            }
            // A cyan sky above the horizon, a brown ground below, both darker towards the rim.
            // Red stays at 48 or below: the test bench hangs the whole picture on its flag
            // (Shift+B) and draws the flag again for its glow, which adds it some two and a half
            // times over; a sky-white ball made a white flag there, and a cyan one stays cyan.
            const double rim = 1.0 - 0.5 * r2;
            const double sky = std::clamp(0.5 - ny, 0.0, 1.0);
            double r = (44 - 12 * sky) * rim, g = (40 + 130 * sky) * rim, b = (36 + 200 * sky) * rim;
            // The highlight at the upper left, a pale cyan.
            const double hx = nx + 0.35, hy = ny + 0.4;
            const double highlight = std::exp(-(hx * hx + hy * hy) * 18.0);
            r += 16.0 * highlight, g += 85.0 * highlight, b += 40.0 * highlight;
            pixels[y * kSize + x] = PicturePainter::rgb(clampLevel(r), clampLevel(g), clampLevel(b));
        }
}

} // namespace

bool writeMetaballTunnelPicture(const AssetEntry& entry, AssetWriter& out)
{
    static void (*const painters[])(Image&) = {drawBumps, drawShinyBall};
    if (entry.variant < 0 || entry.variant >= static_cast<int>(sizeof painters / sizeof painters[0]))
        return false;
    Image image;
    painters[entry.variant](image);
    return out.writePicture(image, kJpegQuality);
}
