#pragma once

#include <cstdint>

// The data set's own small bitmap font: one 5 x 7 glyph for each printable code 32 to 126,
// and a 5 x 5 form of each for the tiny fonts (the tall glyph's rows 0, 1+2, 3, 4+5, 6).
class PixelFont {
public:
    static constexpr int kFirstCode = 32;
    static constexpr int kLastCode = 126;
    static constexpr int kWidth = 5;
    static constexpr int kTallHeight = 7;
    static constexpr int kShortHeight = 5;

    static bool hasGlyph(int code) { return code >= kFirstCode && code <= kLastCode; }
    // Pixel (x, y) of a glyph, x from the left, y from the top; false outside the glyph or
    // for a code without one.
    static bool tallPixel(int code, int x, int y);
    static bool shortPixel(int code, int x, int y);
};
