#include "tools/datagen/TrailLatticePictures.h"

#include "core/Image.h"
#include "tools/datagen/AssetManifest.h"
#include "tools/datagen/AssetWriter.h"
#include "tools/datagen/PicturePainter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr int kJpegQuality = 92;
constexpr int kSize = 128;

int clampLevel(double v)
{
    return std::clamp(static_cast<int>(std::lround(v)), 0, 255);
}

// Distance from a to the nearest multiple of period (a and period in pixels).
double toLattice(double a, double period)
{
    double r = std::fmod(a, period);
    if (r < 0.0)
        r += period;
    return std::min(r, period - r);
}

// The lattice's light. The planes add it in thirty layers and the glow adds them again; the
// test bench's camera stands among them before its light blue sky, where red and green as
// strong as the blue ran together into white.
constexpr double kPatternLight[3] = {119.0, 112.0, 178.0};

// Every 32 pixels a line one and a half pixels wide and a dot of radius 5 where lines cross;
// all periods divide the edge, so the picture tiles.
void drawPattern(Image& image)
{
    image.allocate(kSize, kSize);
    std::uint32_t* pixels = image.getPixels();
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const double dx = toLattice(x + 0.5 - 16.0, 32.0), dy = toLattice(y + 0.5 - 16.0, 32.0);
            const double line = std::clamp(1.5 - std::min(dx, dy), 0.0, 1.0);
            const double dot = std::clamp(5.0 - std::sqrt(dx * dx + dy * dy), 0.0, 1.0);
            const double level = std::max(line * 0.8, dot);
            pixels[y * kSize + x] = PicturePainter::rgb(clampLevel(kPatternLight[0] * level),
                                                        clampLevel(kPatternLight[1] * level),
                                                        clampLevel(kPatternLight[2] * level));
        }
}

// u across (x), v along (y): stripes at both edges, a chevron pointing towards v = 0 whose arms
// meet in the middle column; it repeats every 64 rows, so the picture tiles in v. Edges are
// ramps two pixels wide, which the JPEG keeps cleaner than steps.
void drawPointers(Image& image)
{
    image.allocate(kSize, kSize);
    std::uint32_t* pixels = image.getPixels();
    const std::uint32_t ground = PicturePainter::rgb(16, 24, 48);
    const std::uint32_t stripe = PicturePainter::rgb(240, 240, 240);
    const std::uint32_t arrow = PicturePainter::rgb(255, 190, 40);
    // 1 inside [from, to], 0 two pixels outside, a ramp between.
    const auto band = [](double a, double from, double to) {
        return std::clamp(1.0 + std::min(a - from, to - a) * 0.5, 0.0, 1.0);
    };
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const double u = x + 0.5;
            const double edge = std::max(band(u, -8.0, 8.0), band(u, kSize - 8.0, kSize + 8.0));
            // Rows below the tip by the distance from the middle column form the arms.
            const double arm = std::fmod(y + 0.5 - std::fabs(u - kSize / 2.0) + 4.0 * kSize, 64.0);
            const double chevron = std::max(band(arm, 2.0, 14.0), band(arm, 66.0, 78.0));
            const std::uint32_t inner = PicturePainter::mix(ground, arrow, chevron);
            pixels[y * kSize + x] = PicturePainter::mix(inner, stripe, edge);
        }
}

} // namespace

bool writeTrailLatticePicture(const AssetEntry& entry, AssetWriter& out)
{
    static void (*const painters[])(Image&) = {drawPattern, drawPointers};
    if (entry.variant < 0 || entry.variant >= static_cast<int>(sizeof painters / sizeof painters[0]))
        return false;
    Image image;
    painters[entry.variant](image);
    return out.writePicture(image, kJpegQuality);
}
