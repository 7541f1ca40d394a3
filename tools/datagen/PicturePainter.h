#pragma once

#include <cstdint>

class Image;

// Draws the neutral patterns the data set's pictures are made of (gradients, rings,
// checkers, noise, rectangles) into an engine Image. Colours are 0xAARRGGBB; everything is
// integer or fixed-order float arithmetic with seeded noise, so a picture comes out the
// same on every run.
class PicturePainter {
public:
    explicit PicturePainter(Image& target) : image(target) {}

    static std::uint32_t rgb(int r, int g, int b);
    // Channel-wise a + (b - a) * t, t in 0..1.
    static std::uint32_t mix(std::uint32_t a, std::uint32_t b, double t);

    void fill(std::uint32_t color);
    void fillRect(int x, int y, int w, int h, std::uint32_t color);
    // From the first colour at the top (left) edge to the second at the bottom (right).
    void verticalGradient(std::uint32_t top, std::uint32_t bottom);
    void horizontalGradient(std::uint32_t left, std::uint32_t right);
    // Concentric rings around (cx, cy), spacing pixels apart, blended towards colour by up to
    // strength (0..1) on each ring's crest.
    void rings(double cx, double cy, double spacing, std::uint32_t color, double strength);
    // Squares of size pixels in two colours, the top-left one first.
    void checker(int size, std::uint32_t first, std::uint32_t second);
    // Adds seeded grain of up to +-amount to every channel.
    void noise(std::uint32_t seed, int amount);
    // A picture of the picture's middle from black up to `color` (white: grey levels): each
    // pixel's level (0..1, clamped) from its centre's distance to the middle, in half sides
    // (0 in the middle, 1 mid-edge).
    void radialTint(double (*level)(double radius), std::uint32_t color);

private:
    Image& image;
};
