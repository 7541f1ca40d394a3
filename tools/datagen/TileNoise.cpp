/*
 * Gives seeded value noise that tiles. lattice hashes each wrapped grid point to a value in 0..1,
 * at blends the four points around a position with a smoothed bilinear step, and fractal sums
 * reseeded octaves at doubling frequency.
 */
#include "tools/datagen/TileNoise.h"

#include <cmath>

namespace {

double smooth(double t)
{
    return t * t * (3.0 - 2.0 * t);
}

} // namespace

double TileNoise::lattice(int i, int j) const
{
    // The double modulo also wraps negative indices (cells 8: -1 becomes 7). The index i = cells,
    // reached at u = 1, becomes 0, so opposite edges match.
    i = ((i % cells) + cells) % cells;
    j = ((j % cells) + cells) % cells;
    std::uint32_t h = seed ^ (static_cast<std::uint32_t>(i) * 0x9E3779B1u) ^ (static_cast<std::uint32_t>(j) * 0x85EBCA77u);
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return double(h & 0xFFFFu) / 65535.0;
}

double TileNoise::at(double u, double v) const
{
    const double x = u * cells;
    const double y = v * cells;
    const int i = static_cast<int>(std::floor(x));
    const int j = static_cast<int>(std::floor(y));
    // The smoothed fractions have zero slope at cell edges. With cells 4 and u = 0.3: x = 1.2, i =
    // 1, fx = smooth(0.2) = 0.104.
    const double fx = smooth(x - i);
    const double fy = smooth(y - j);
    const double top = lattice(i, j) + (lattice(i + 1, j) - lattice(i, j)) * fx;
    const double bottom = lattice(i, j + 1) + (lattice(i + 1, j + 1) - lattice(i, j + 1)) * fx;
    return top + (bottom - top) * fy;
}

double TileNoise::fractal(double u, double v, int octaves) const
{
    double sum = 0.0;
    double weight = 1.0;
    double total = 0.0;
    for (int o = 0; o < octaves; ++o) {
        // Each octave is the same lattice at 2^o times the frequency: it still tiles.
        const double scale = double(1 << o);
        sum += weight * TileNoise(seed + 101u * static_cast<std::uint32_t>(o), cells).at(u * scale, v * scale);
        total += weight;
        weight *= 0.5;
    }
    return sum / total;
}
