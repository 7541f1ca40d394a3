#include "tools/datagen/ParticlePictures.h"

#include "tools/datagen/AssetManifest.h"
#include "tools/datagen/RadialPicture.h"

#include <cmath>
#include <cstdint>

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
    // A ring at 0.8 of the half side, 0.08 wide (Gaussian), over a faint inside.
    const double ring = std::exp(-((radius - 0.8) * (radius - 0.8)) / (2.0 * 0.08 * 0.08 / 2.0));
    const double inside = radius < 0.8 ? 0.06 * radius / 0.8 : 0.0;
    return ring + inside;
}

// The bubble's ring is a dim amber: Part7 lays 600 boxes of it over one another, each
// lightening what lies behind (and the glow adds them again), and the spinning rings drawn
// through them are white-blue; full white rings washed the picture out and hid those.
const std::uint32_t kBubbleTint = 0xFF573817u;

} // namespace

bool writeParticlePicture(const AssetEntry& entry, AssetWriter& out)
{
    const RadialProfile profiles[] = {glowyLevel, bubbleLevel};
    const int count = static_cast<int>(sizeof profiles / sizeof profiles[0]);
    const std::uint32_t tint = entry.variant == BubblePicture ? kBubbleTint : 0xFFFFFFFFu;
    return writeRadialPicture(profiles, count, entry.variant, kSide, out, tint);
}
