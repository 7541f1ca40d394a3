#include "tools/datagen/ParticlePictures.h"

#include "tools/datagen/AssetManifest.h"
#include "tools/datagen/RadialPicture.h"

#include <cmath>

namespace {

constexpr int kSide = 64;

// Radial profiles: level 0..1 at a distance from the centre in units of the picture's half
// side (0 centre, 1 the middle of an edge).
double glowyLevel(double radius)
{
    // A hot core (a Gaussian of 0.1 half sides) in a faint halo that is gone by 0.75: most
    // of the square stays black, so a spark is a point of light, not a disc.
    const double core = std::exp(-(radius * radius) / (2.0 * 0.1 * 0.1));
    const double t = 1.0 - (radius / 0.75) * (radius / 0.75);
    const double halo = t <= 0.0 ? 0.0 : 0.2 * t * t * t;
    return core + halo;
}

double bubbleLevel(double radius)
{
    // A ring at 0.8 of the half side, 0.1 wide (Gaussian), over a faint inside.
    const double ring = std::exp(-((radius - 0.8) * (radius - 0.8)) / (2.0 * 0.1 * 0.1 / 2.0));
    const double inside = radius < 0.8 ? 0.12 * radius / 0.8 : 0.0;
    return ring + inside;
}

} // namespace

bool writeParticlePicture(const AssetEntry& entry, AssetWriter& out)
{
    const RadialProfile profiles[] = {glowyLevel, bubbleLevel};
    return writeRadialPicture(profiles, static_cast<int>(sizeof profiles / sizeof profiles[0]), entry.variant, kSide, out);
}
