#pragma once

#include <cstdint>

// Smooth value noise that tiles: values on a lattice of `cells` x `cells` points, seeded and
// wrapped at the edges, blended with a smooth step in between. Coordinates are in tiles
// (0..1 covers the lattice once), so a picture that samples it over 0..1 repeats seamlessly.
class TileNoise {
public:
    TileNoise(std::uint32_t seed, int cells) : seed(seed), cells(cells) {}

    // 0..1.
    double at(double u, double v) const;
    // Octaves of doubling frequency and halving weight, normalised to 0..1.
    double fractal(double u, double v, int octaves) const;

private:
    double lattice(int i, int j) const;

    std::uint32_t seed;
    int cells;
};
