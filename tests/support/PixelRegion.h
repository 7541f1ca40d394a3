#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// Pixel checks on read-back pictures (0xAARRGGBB, rows top-down): means of rectangles against
// values derived from formulas, and areas that must stay dark.
namespace pixels {

// One channel of a 0xAARRGGBB pixel: shift 16 red, 8 green, 0 blue, 24 alpha.
inline int channel(std::uint32_t pixel, int shift)
{
    return int((pixel >> shift) & 0xFFu);
}

// A pixel's luma (0..255): its red, green and blue weighted as the eye sees them.
inline double luma(std::uint32_t pixel)
{
    return 0.299 * channel(pixel, 16) + 0.587 * channel(pixel, 8) + 0.114 * channel(pixel, 0);
}

// Pixels [x0, x1) x [y0, y1).
struct Rect {
    int x0, y0, x1, y1;
    int width() const { return x1 - x0; }
    int height() const { return y1 - y0; }
    // Grown by d pixels on every side (shrunk for negative d).
    Rect grown(int d) const { return Rect{x0 - d, y0 - d, x1 + d, y1 + d}; }
    bool contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

struct Means {
    double r, g, b, a;
};

// A rectangle given in fractions of the picture (0..1 from the top left): the pixels whose
// centres lie inside it.
Rect fromFractions(float fx0, float fy0, float fx1, float fy1, int width, int height);

// Channel means of the rectangle (clipped to the picture).
Means mean(const std::vector<std::uint32_t>& image, int width, const Rect& rect);
// Red, green and blue means each within `tolerance` levels of the expected ones.
::testing::AssertionResult meanNear(const std::vector<std::uint32_t>& image, int width, const Rect& rect,
                                    double r, double g, double b, double tolerance);
// The brightest red, green or blue level in the rectangle.
int brightest(const std::vector<std::uint32_t>& image, int width, const Rect& rect);
// The share (0..1) of the picture's pixels that are washed out: red, green and blue all at
// `level` or above.
double clippedShare(const std::vector<std::uint32_t>& image, int level = 250);
// Every pixel of the picture outside `rect` has red, green and blue at most `level`.
::testing::AssertionResult darkOutside(const std::vector<std::uint32_t>& image, int width, int height,
                                       const Rect& rect, int level = 0);
// The pictures agree pixel by pixel within `tolerance` levels in red, green and blue.
::testing::AssertionResult same(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, int width,
                                int tolerance = 0);
// A picture drawn over a clear colour (levels 0..255): at least `share` of the pixels within
// 12 levels of it (in red, green and blue) and at least `share` further than 40 from it.
::testing::AssertionResult drawnOver(const std::vector<std::uint32_t>& image, double r, double g, double b,
                                     double share = 0.1);

} // namespace pixels
