#include "tests/datagen/DataSetFixture.h"
#include "tests/support/PixelRegion.h"

#include "core/Image.h"
#include "tools/datagen/OverlayPictures.h"

#include <algorithm>
#include <cstdlib>

namespace {

using pixels::channel;

// Mean difference per channel between column (or row) a and column b.
double lineDifference(const Image& image, int a, int b, bool columns)
{
    const int n = columns ? image.getHeight() : image.getWidth();
    const int w = image.getWidth();
    long sum = 0;
    for (int k = 0; k < n; ++k) {
        const std::uint32_t p = columns ? image.getPixels()[k * w + a] : image.getPixels()[a * w + k];
        const std::uint32_t q = columns ? image.getPixels()[k * w + b] : image.getPixels()[b * w + k];
        for (int shift : {0, 8, 16})
            sum += std::abs(channel(p, shift) - channel(q, shift));
    }
    return double(sum) / (3.0 * n);
}

} // namespace

class OverlayPictures : public DataSetFixture {};

// The flowing textures, the tube's and the tile's repeat: across the picture's edges they
// change no more than between neighbouring columns or rows inside it.
TEST_F(OverlayPictures, TheRepeatedOnesContinueAcrossTheirEdges)
{
    for (const char* name : {"farbverl1", "bump2", "tunnel_alpha", "dimensionfog_alpha"}) {
        SCOPED_TRACE(name);
        SmartPtr<Image> image = loadImage(name, nullptr);
        ASSERT_EQ(image->getWidth(), 256);
        ASSERT_EQ(image->getHeight(), 256);
        for (bool columns : {true, false}) {
            double inside = 0.0;
            for (int k = 1; k < 256; ++k)
                inside = std::max(inside, lineDifference(*image, k - 1, k, columns));
            EXPECT_LE(lineDifference(*image, 255, 0, columns), inside + 2.0) << (columns ? "columns" : "rows");
        }
    }
    EXPECT_TRUE(capture.boxes().empty());
}

// The flowing gradient is dim, every channel below 0.45 of white, yet runs through its colours:
// Part1 adds it at full under its letters while the flash is held.
TEST_F(OverlayPictures, TheFlowGradientIsADimRunOfColors)
{
    SmartPtr<Image> image = loadImage("farbverl1", nullptr);
    ASSERT_EQ(image->getWidth(), 256);
    int lowest[3] = {255, 255, 255}, highest[3] = {0, 0, 0};
    for (int i = 0; i < 256 * 256; ++i)
        for (int c = 0; c < 3; ++c) {
            const int v = channel(image->getPixels()[i], 8 * c);
            lowest[c] = std::min(lowest[c], v);
            highest[c] = std::max(highest[c], v);
        }
    for (int c = 0; c < 3; ++c) {
        EXPECT_LE(highest[c], 115) << c;
        EXPECT_GE(highest[c] - lowest[c], 60) << c;
    }
}

// As the fade-in effect loads it (51 x 51, the blue byte counts): from black up, with patches
// of pure white that show first.
TEST_F(OverlayPictures, TheFadeMaskSpansBlackToWhiteWithWhitePatches)
{
    SmartPtr<Image> mask = loadImage("einblend1", nullptr, 51, 51);
    ASSERT_EQ(mask->getWidth(), 51);
    int white = 0, between = 0, lowest = 255;
    for (int i = 0; i < 51 * 51; ++i) {
        const int blue = channel(mask->getPixels()[i], 0);
        lowest = std::min(lowest, blue);
        white += blue == 255;
        between += blue > 16 && blue < 239;
    }
    EXPECT_LE(lowest, 8);
    EXPECT_GE(white, FadeMaskPatches::kCount * 25) << "each patch keeps at least 5 x 5 white vertices";
    EXPECT_GE(between, 51 * 51 / 2);
    SmartPtr<Image> full = loadImage("einblend1", nullptr);
    EXPECT_EQ(full->getWidth(), 256);
    EXPECT_EQ(full->getHeight(), 256);
}

// The tube's picture is mostly black, so the tube adds light only along its rings and stripes;
// and dim, so ten tubes inside one another (a third of it each) keep their lines apart instead
// of adding up to white.
TEST_F(OverlayPictures, TheTunnelPictureIsDimLightOnBlack)
{
    SmartPtr<Image> image = loadImage("tunnel_alpha", nullptr);
    int dark = 0, lit = 0, brightest = 0;
    for (int i = 0; i < 256 * 256; ++i) {
        const int grey = channel(image->getPixels()[i], 8);
        dark += grey < 24;
        lit += grey > 50;
        brightest = std::max(brightest, grey);
    }
    EXPECT_GE(dark, 256 * 256 / 2);
    EXPECT_GE(lit, 256 * 4);
    EXPECT_LE(brightest, 90);
}

// The funnel tile: wisps on black, dim on the whole (the funnel adds it in many layers and the
// glow goes over it; the bench's camera looks along dozens of them) with brighter streaks to
// show, none above 80.
TEST_F(OverlayPictures, TheFunnelTileIsDimWispsOnBlack)
{
    SmartPtr<Image> image = loadImage("dimensionfog_alpha", nullptr);
    long sum = 0;
    int dark = 0, streaks = 0, brightest = 0;
    for (int i = 0; i < 256 * 256; ++i) {
        const int grey = channel(image->getPixels()[i], 8);
        sum += grey;
        dark += grey < 8;
        streaks += grey > 24;
        brightest = std::max(brightest, grey);
    }
    EXPECT_GE(dark, 256 * 256 / 4);
    EXPECT_GE(streaks, 256 * 4);
    EXPECT_LE(sum / (256 * 256), 15);
    EXPECT_LE(brightest, 80);
}
