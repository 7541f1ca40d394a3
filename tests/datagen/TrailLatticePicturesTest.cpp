#include "tests/datagen/DataSetFixture.h"

#include "core/Image.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

int difference(const Rgb& a, const Rgb& b)
{
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

} // namespace

class TrailLatticePictures : public DataSetFixture {};

// Mostly black with lit lines and dots in a violet-blue light (the bench's light blue sky runs
// into white where red and green are added as strongly as blue), and no seam where the
// picture repeats.
TEST_F(TrailLatticePictures, ThePatternIsBrightOnBlackAndTiles)
{
    SmartPtr<Image> pattern = loadImage("pattern_alpha", nullptr);
    ASSERT_EQ(pattern->getWidth(), 128);
    ASSERT_EQ(pattern->getHeight(), 128);
    int dark = 0, bright = 0, seam = 0, inner = 0;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const int level = rgbAt(*pattern, x, y).sum();
            dark += level < 3 * 24;
            bright += level > 3 * 90;
        }
    for (int i = 0; i < 128; ++i) {
        seam = std::max({seam, difference(rgbAt(*pattern, 127, i), rgbAt(*pattern, 0, i)),
                         difference(rgbAt(*pattern, i, 127), rgbAt(*pattern, i, 0))});
        // Rows and columns 63 and 64 sit where the edges meet, one lattice period further in.
        inner = std::max({inner, difference(rgbAt(*pattern, 63, i), rgbAt(*pattern, 64, i)),
                          difference(rgbAt(*pattern, i, 63), rgbAt(*pattern, i, 64))});
    }
    EXPECT_GT(dark, 128 * 128 * 6 / 10);
    EXPECT_GT(bright, 128 * 128 / 20);
    EXPECT_LE(seam, inner + 8) << "the edges meet as neighbouring pixels do";
    // A lattice point (a dot) and the middle of a cell (black).
    EXPECT_GT(rgbAt(*pattern, 16, 16).sum(), 3 * 120);
    EXPECT_GT(rgbAt(*pattern, 16, 16).b, rgbAt(*pattern, 16, 16).r + 40);
    EXPECT_GT(rgbAt(*pattern, 16, 16).b, rgbAt(*pattern, 16, 16).g + 40);
    EXPECT_LT(rgbAt(*pattern, 32, 32).sum(), 3 * 24);
}

// Light stripes along both edges in u, a bright chevron between them, the same at v's two ends.
TEST_F(TrailLatticePictures, ThePointersPictureTilesInV)
{
    SmartPtr<Image> pointers = loadImage("pointers", nullptr);
    ASSERT_EQ(pointers->getWidth(), 128);
    ASSERT_EQ(pointers->getHeight(), 128);
    // The chevron repeats every 64 rows: each row matches the one 64 further on, so row 127
    // meets row 0 as row 63 meets row 64.
    int period = 0, arrow = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x)
            period = std::max(period, difference(rgbAt(*pointers, x, y), rgbAt(*pointers, x, y + 64)));
    for (int y = 0; y < 128; ++y) {
        EXPECT_GT(rgbAt(*pointers, 3, y).sum(), 3 * 200) << y;
        EXPECT_GT(rgbAt(*pointers, 124, y).sum(), 3 * 200) << y;
        const Rgb middle = rgbAt(*pointers, 64, y);
        arrow += middle.r > 200 && middle.b < 120;
    }
    EXPECT_LE(period, 32);
    // The chevron's tip crosses the middle column twice (once per 64 rows), about 14 rows each
    // time.
    EXPECT_GE(arrow, 22);
    EXPECT_LE(arrow, 34);
}
