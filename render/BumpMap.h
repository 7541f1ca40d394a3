#pragma once

#include "core/Image.h"
#include "core/Vector.h"

#include <algorithm>
#include <cstdint>
#include <vector>

class Matrix;
class Renderer;

// Helpers shared by the bump textures: brightness with wrap-around neighbours, normal encoding
// into a colour, the fixed lighting baked in when the device cannot bump-map, and the stage
// states both textures keep and restore.
class BumpMap {
public:
    // Every pixel (x, y) of `image` becomes pixelAt(x, y); all are computed from the original
    // pixels before any is replaced.
    template <class PixelAt>
    static void convert(Image& image, const PixelAt& pixelAt);

    // (R + G + B) / 3 in 0..1 of pixel (x, y); coordinates wrap around the image's edges.
    static float brightness(const Image& image, int x, int y);
    // (x, y, z) x 0.5 + 0.5 into red, green, blue, the alpha as given; packed by Color.
    static uint32_t encodeNormal(const Vector& normal, float alpha);
    // (x, y, z) / |(x, y, z)|.
    static Vector normalise(float x, float y, float z);
    // A grey lit by the direction (0, 1, 0) from a normal's three terms (each -1..1), where
    // l = dot x 0.5 + 0.5.
    static uint32_t litGrey(float xTerm, float yTerm, float zTerm);

    // The stage's colour operation and its two arguments.
    static void setColorStates(Renderer& renderer, int stage, uint32_t op, uint32_t arg1, uint32_t arg2);
    // Keeps the stage's colour operation and arguments in `saved` (op, arg1, arg2).
    static void saveColorStates(Renderer& renderer, int stage, uint32_t saved[3]);
    // Coordinates from the camera-space normal, through `matrix` and then the sphere-map matrix.
    static void applySphereCoordinates(Renderer& renderer, int stage, const Matrix& matrix);
    // Puts `saved` back and, when the texture was sphere mapped, the plain coordinates.
    static void restoreStageStates(Renderer& renderer, int stage, const uint32_t saved[3], bool sphereMapped);
};

template <class PixelAt>
void BumpMap::convert(Image& image, const PixelAt& pixelAt)
{
    const int w = image.getWidth(), h = image.getHeight();
    std::vector<uint32_t> out(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out[size_t(y) * size_t(w) + size_t(x)] = pixelAt(x, y);
    std::copy(out.begin(), out.end(), image.getPixels());
}
