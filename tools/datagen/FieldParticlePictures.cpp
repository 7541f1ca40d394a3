#include "tools/datagen/FieldParticlePictures.h"

#include "tools/datagen/AssetManifest.h"
#include "tools/datagen/RadialPicture.h"

#include <cmath>

namespace {

constexpr int kSide = 64;

// Levels 0..1 at a distance from the middle in half sides.
double dustLevel(double radius)
{
    // A Gaussian of 0.3 half sides: gone before the rim.
    return std::exp(-(radius * radius) / (2.0 * 0.3 * 0.3));
}

double whiteLevel(double) { return 1.0; }

double discLevel(double radius) { return radius < 1.0 ? 1.0 - radius : 0.0; }

double spriteLevel(double radius)
{
    const double core = std::exp(-(radius * radius) / (2.0 * 0.12 * 0.12));
    const double halo = radius < 1.0 ? 0.35 * (1.0 - radius) : 0.0;
    return core + halo;
}

} // namespace

bool writeFieldParticlePicture(const AssetEntry& entry, AssetWriter& out)
{
    const RadialProfile profiles[] = {dustLevel, whiteLevel, discLevel, spriteLevel};
    return writeRadialPicture(profiles, static_cast<int>(sizeof profiles / sizeof profiles[0]), entry.variant, kSide, out);
}
