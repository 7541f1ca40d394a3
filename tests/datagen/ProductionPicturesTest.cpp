#include "tests/datagen/DataSetFixture.h"
#include "tests/support/PixelRegion.h"

#include "core/Image.h"
#include "tools/datagen/PixelFont.h"
#include "tools/datagen/ProductionPictures.h"

#include <string>

namespace {

using pixels::channel;

// The word read back from the picture: each glyph dot's centre is lit (above or below the
// threshold, as `lit` says) exactly where the font has a pixel.
void expectWord(const Image& image, const char* word, int dot, bool (*lit)(std::uint32_t))
{
    const WordLayout at = wordLayout(word, image.getWidth(), dot);
    for (int i = 0; word[i]; ++i)
        for (int y = 0; y < PixelFont::kTallHeight; ++y)
            for (int x = 0; x < PixelFont::kWidth; ++x) {
                const int px = at.left + (i * (PixelFont::kWidth + 1) + x) * dot + dot / 2;
                const int py = at.top + y * dot + dot / 2;
                EXPECT_EQ(lit(image.getPixels()[py * image.getWidth() + px]), PixelFont::tallPixel(word[i], x, y))
                    << word[i] << " " << x << "," << y;
            }
}

} // namespace

class ProductionPictures : public DataSetFixture {};

// The logo: QUILLNEST in warm letters, black everywhere else (it is added to the frame).
TEST_F(ProductionPictures, TheLogoSpellsTheGroupOnBlack)
{
    SmartPtr<Image> logo = loadImage("quillnestvelumet256px", nullptr);
    ASSERT_EQ(logo->getWidth(), ProductionPictureLayout::kSide);
    ASSERT_EQ(logo->getHeight(), ProductionPictureLayout::kSide);
    expectWord(*logo, "QUILLNEST", ProductionPictureLayout::kLogoDot,
               [](std::uint32_t p) { return channel(p, 16) > 128; });
    const WordLayout at = wordLayout("QUILLNEST", ProductionPictureLayout::kSide, ProductionPictureLayout::kLogoDot);
    int lit = 0;
    for (int y = 0; y < ProductionPictureLayout::kSide; ++y)
        for (int x = 0; x < ProductionPictureLayout::kSide; ++x)
            if (y < at.top - 2 || y > at.top + PixelFont::kTallHeight * at.dot + 2)
                lit += channel(logo->getPixels()[y * ProductionPictureLayout::kSide + x], 16) > 16 ? 1 : 0;
    EXPECT_EQ(lit, 0);
    EXPECT_TRUE(capture.boxes().empty());
}

// The end screen: magenta, with END in dark letters.
TEST_F(ProductionPictures, TheEndScreenIsMagentaWithEnd)
{
    SmartPtr<Image> end = loadImage("EndScreen", nullptr);
    ASSERT_EQ(end->getWidth(), ProductionPictureLayout::kSide);
    for (int at : {0, 255, 256 * 20 + 128, 256 * 255 + 3}) {
        const std::uint32_t p = end->getPixels()[at];
        EXPECT_GE(channel(p, 16), 245) << at;
        EXPECT_LE(channel(p, 8), 10) << at;
        EXPECT_GE(channel(p, 0), 245) << at;
    }
    expectWord(*end, "END", ProductionPictureLayout::kEndDot, [](std::uint32_t p) { return channel(p, 16) < 128; });
}

// The fade's tile: light in the middle above the 128 that the doubling leaves as it is, a dark
// rim, the same seen from each side.
TEST_F(ProductionPictures, TheFadeTileIsLightWithADarkRim)
{
    SmartPtr<Image> tile = loadImage("FADEGLOW", nullptr);
    const int side = ProductionPictureLayout::kFadeGlowSide;
    ASSERT_EQ(tile->getWidth(), side);
    auto grey = [&](int x, int y) { return channel(tile->getPixels()[y * side + x], 8); };
    EXPECT_GT(grey(side / 2, side / 2), 140);
    for (int k : {0, side / 2, side - 1}) {
        EXPECT_LT(grey(k, 0), 64) << k;
        EXPECT_LT(grey(0, k), 64) << k;
        EXPECT_LT(grey(side - 1, k), 64) << k;
        EXPECT_LT(grey(k, side - 1), 64) << k;
    }
    for (int k = 0; k < side; k += 7)
        EXPECT_NEAR(grey(k, side / 3), grey(side - 1 - k, side / 3), 6) << k;
}
