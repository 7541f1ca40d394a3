#pragma once

#include "core/Image.h"
#include "core/Vector.h"

#include <cstdint>

// Pixel helpers shared by the bump textures: brightness with wrap-around neighbours, normal
// encoding into a colour, and the fixed lighting baked in when the device cannot bump-map.
class BumpMap {
public:
    // (R + G + B) / 3 in 0..1 of pixel (x, y); coordinates wrap around the image's edges.
    static float brightness(const Image& image, int x, int y);
    // (x, y, z) x 0.5 + 0.5 into red, green, blue, the alpha as given; packed by Color.
    static uint32_t encodeNormal(const Vector& normal, float alpha);
    // (x, y, z) / |(x, y, z)|.
    static Vector normalise(float x, float y, float z);
    // A grey lit by the direction (0, 1, 0) from a normal's three terms (each -1..1), where
    // l = dot x 0.5 + 0.5.
    static uint32_t litGrey(float xTerm, float yTerm, float zTerm);
};
