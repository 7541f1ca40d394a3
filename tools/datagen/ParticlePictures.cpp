#include "tools/datagen/ParticlePictures.h"

#include "core/Image.h"
#include "tools/datagen/AssetManifest.h"
#include "tools/datagen/AssetWriter.h"
#include "tools/datagen/PicturePainter.h"

#include <cmath>

namespace {

constexpr int side = 64;
constexpr int jpegQuality = 92;

int toLevel(double v)
{
    if (v <= 0.0)
        return 0;
    if (v >= 1.0)
        return 255;
    return static_cast<int>(v * 255.0 + 0.5);
}

// Radial profiles: grey level 0..255 at a distance from the centre in units of the picture's
// half side (0 centre, 1 the middle of an edge).
int glowyLevel(double radius)
{
    // (1 - r^2)^2: flat in the middle, no edge at the rim.
    const double t = 1.0 - radius * radius;
    return t <= 0.0 ? 0 : toLevel(t * t);
}

int bubbleLevel(double radius)
{
    // A ring at 0.8 of the half side, 0.1 wide (Gaussian), over a faint inside.
    const double ring = std::exp(-((radius - 0.8) * (radius - 0.8)) / (2.0 * 0.1 * 0.1 / 2.0));
    const double inside = radius < 0.8 ? 0.12 * radius / 0.8 : 0.0;
    return toLevel(ring + inside);
}

} // namespace

bool writeParticlePicture(const AssetEntry& entry, AssetWriter& out)
{
    int (*const profiles[])(double) = {glowyLevel, bubbleLevel};
    if (entry.variant < 0 || entry.variant >= static_cast<int>(sizeof profiles / sizeof profiles[0]))
        return false;
    Image image;
    image.allocate(side, side);
    const double half = side / 2.0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double dx = (x + 0.5 - half) / half;
            const double dy = (y + 0.5 - half) / half;
            const int level = profiles[entry.variant](std::sqrt(dx * dx + dy * dy));
            image.getPixels()[y * side + x] = PicturePainter::rgb(level, level, level);
        }
    return out.writePicture(image, jpegQuality);
}
