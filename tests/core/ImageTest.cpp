#include "core/Image.h"

#include "tests/core/FileLayerFixture.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace {

// Pixel (i, j) = 0xFF000000 | (j << 8) | i, so every pixel names its source position.
void fillPositions(Image& image, int w, int h)
{
    image.allocate(w, h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            image.getPixels()[j * w + i] = 0xFF000000u | (std::uint32_t(j) << 8) | std::uint32_t(i);
}

std::vector<std::uint32_t> pixelsOf(const Image& image)
{
    return std::vector<std::uint32_t>(image.getPixels(), image.getPixels() + image.getWidth() * image.getHeight());
}

} // namespace

using ImageTest = FileLayerFixture;

TEST_F(ImageTest, BlitClipsToTheTarget)
{
    Image source;
    fillPositions(source, 4, 4);
    const std::uint32_t Z = 0x12345678u;
    struct Case {
        int x, y;
        std::vector<std::uint32_t> expected; // 4 x 4 target
    } cases[] = {
        // Only the source's lower-right 2 x 2 lands in the upper-left corner.
        {-2, -2, {0xFF000202, 0xFF000203, Z, Z, 0xFF000302, 0xFF000303, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z}},
        {3, 2, {Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, 0xFF000000, Z, Z, Z, 0xFF000100}},
        {4, 0, std::vector<std::uint32_t>(16, Z)},
        {0, -4, std::vector<std::uint32_t>(16, Z)},
        {-4, 1, std::vector<std::uint32_t>(16, Z)},
    };
    for (const Case& c : cases) {
        Image target;
        target.allocate(4, 4);
        target.fill(Z);
        target.blit(source, c.x, c.y);
        EXPECT_EQ(pixelsOf(target), c.expected) << c.x << "," << c.y;
    }
}

TEST_F(ImageTest, BlitScaledRepeatsNearestPixels)
{
    Image source;
    fillPositions(source, 2, 2);
    Image target;
    target.allocate(4, 4);
    target.blitScaled(source, 0, 0);
    const std::uint32_t a = 0xFF000000, b = 0xFF000001, c = 0xFF000100, d = 0xFF000101;
    EXPECT_EQ(pixelsOf(target), (std::vector<std::uint32_t>{a, a, b, b, a, a, b, b, c, c, d, d, c, c, d, d}));

    // 3 source columns onto 2: step = 3 * 65536 / 2, columns 0 and (98304 >> 16) = 1; clipped at the left
    // the accumulator starts one step in.
    Image wide;
    fillPositions(wide, 3, 1);
    Image row;
    row.allocate(2, 1);
    row.fill(0);
    row.blitScaled(wide, -1, 0, 2, 1);
    EXPECT_EQ(pixelsOf(row), (std::vector<std::uint32_t>{0xFF000001, 0}));
}

TEST_F(ImageTest, BlitsFromEmptyImagesOrIntoNoSizeDoNothing)
{
    Image source;
    fillPositions(source, 2, 2);
    Image empty;
    Image target;
    target.allocate(3, 3);
    target.fill(7);
    for (auto blit : {&Image::blitScaled, &Image::blitBilinear}) {
        (target.*blit)(empty, 0, 0, -1, -1);
        (target.*blit)(source, 0, 0, 0, 3);
        (target.*blit)(source, 0, 0, 3, -5);
        (empty.*blit)(source, 0, 0, 2, 2);
    }
    target.blit(empty, 0, 0);
    EXPECT_EQ(pixelsOf(target), std::vector<std::uint32_t>(9, 7));
    EXPECT_TRUE(empty.isEmpty());
}

TEST_F(ImageTest, BilinearBlendsChannelsWithSignKeepingShifts)
{
    // stepX = 2 * 65536 / 4 = 32768: columns x0 = 0, 0, 1, 1 with fx = 0, 32768, 0, 32768; x1 is
    // limited to the last column. Black to white: 0 + (255 * 32768 >> 16) = 127. White to black:
    // 255 + (-255 * 32768 >> 16) = 255 - 128 = 127 (the shift rounds toward minus infinity).
    struct Case {
        std::uint32_t left, right;
        std::vector<std::uint32_t> expected;
    } cases[] = {
        {0x00000000, 0xFFFFFFFF, {0x00000000, 0x7F7F7F7F, 0xFFFFFFFF, 0xFFFFFFFF}},
        {0xFFFFFFFF, 0x00000000, {0xFFFFFFFF, 0x7F7F7F7F, 0x00000000, 0x00000000}},
        {0xFF102030, 0xFF122436, {0xFF102030, 0xFF112233, 0xFF122436, 0xFF122436}},
    };
    for (const Case& c : cases) {
        Image source;
        source.allocate(2, 1);
        source.getPixels()[0] = c.left;
        source.getPixels()[1] = c.right;
        Image target;
        target.allocate(4, 1);
        target.blitBilinear(source, 0, 0);
        EXPECT_EQ(pixelsOf(target), c.expected) << std::hex << c.left;
    }
}

TEST_F(ImageTest, GreyAlphaCloneAndHalfSize)
{
    Image image;
    image.allocate(2, 1);
    image.getPixels()[0] = 0x800A141F; // (10 + 20 + 31) / 3 = 20
    image.getPixels()[1] = 0x12FFFFFE; // (255 + 255 + 254) / 3 = 254
    image.greyScale();
    EXPECT_EQ(pixelsOf(image), (std::vector<std::uint32_t>{0x80141414, 0x12FEFEFE}));
    image.getAlphaFromGreyScale(nullptr);
    EXPECT_EQ(pixelsOf(image), (std::vector<std::uint32_t>{0x14141414, 0xFEFEFEFE}));

    Image other;
    other.allocate(1, 1);
    image.getAlphaFromGreyScale(&other);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Image::getAlphaFromGreyScale - failed"});
    EXPECT_EQ(pixelsOf(image), (std::vector<std::uint32_t>{0x14141414, 0xFEFEFEFE}));

    std::unique_ptr<Image> copy(image.clone());
    EXPECT_EQ(pixelsOf(*copy), pixelsOf(image));
    EXPECT_EQ(copy->getWidth(), 2);
    EXPECT_EQ(copy->getHeight(), 1);
    EXPECT_NE(copy->getPixels(), image.getPixels()) << "a clone owns its own pixels";
    copy->fill(0);
    EXPECT_EQ(pixelsOf(image), (std::vector<std::uint32_t>{0x14141414, 0xFEFEFEFE}));

    Image odd;
    odd.allocate(5, 3);
    odd.fill(0x01010101);
    std::unique_ptr<Image> half(odd.halfSize());
    EXPECT_EQ(half->getWidth(), 2);
    EXPECT_EQ(half->getHeight(), 1);
    // Truncation at every step: four 1s give 0, not the rounded mean 1.
    EXPECT_EQ(pixelsOf(*half), std::vector<std::uint32_t>(2, 0u));

    Image quad;
    quad.allocate(2, 2);
    // Per channel: h(h(200, 100), h(50, 30)) = h(150, 40) = 75 + 20 = 95.
    quad.getPixels()[0] = 0xC8C8C8C8;
    quad.getPixels()[1] = 0x64646464;
    quad.getPixels()[2] = 0x32323232;
    quad.getPixels()[3] = 0x1E1E1E1E;
    std::unique_ptr<Image> one(quad.halfSize());
    EXPECT_EQ(pixelsOf(*one), std::vector<std::uint32_t>{0x5F5F5F5F});
}

// A texture's smaller levels go down to 1 x 1 on both sides: a side of 1 stays 1 and the
// other side is still halved, its pairs averaged (per channel: 200 / 2 + 100 / 2 = 150). Along
// the side of 1 nothing is halved: odd channels keep their low bit (e, f: channels 0x11, 0x33,
// 0x55, 0x77 and 0x0B, 0x0D, 0x0F, 0x09; 0x11 / 2 + 0x0B / 2 = 8 + 5 = 0x0D, 25 + 6 = 0x1F,
// 42 + 7 = 0x31, 59 + 4 = 0x3F).
TEST_F(ImageTest, AHalfKeepsASideOfOneAndHalvesTheOther)
{
    const std::uint32_t a = 0xC8C8C8C8u, b = 0x64646464u, c = 0x32323232u, d = 0x1E1E1E1Eu;
    const std::uint32_t e = 0x11335577u, f = 0x0B0D0F09u;
    struct Case {
        int w, h;
        std::vector<std::uint32_t> pixels;
        int halfW, halfH;
        std::vector<std::uint32_t> expected;
    } cases[] = {
        {2, 1, {a, b}, 1, 1, {0x96969696u}},
        {1, 2, {a, b}, 1, 1, {0x96969696u}},
        {4, 1, {a, b, c, d}, 2, 1, {0x96969696u, 0x28282828u}},
        {1, 3, {a, b, c}, 1, 1, {0x96969696u}}, // the odd last row is dropped
        {1, 1, {c}, 1, 1, {c}},
        {1, 1, {e}, 1, 1, {e}},
        {2, 1, {e, f}, 1, 1, {0x0D1F313Fu}},
        {1, 2, {e, f}, 1, 1, {0x0D1F313Fu}},
        {1, 3, {f, e, a}, 1, 1, {0x0D1F313Fu}},
    };
    for (const Case& k : cases) {
        Image image;
        image.allocate(k.w, k.h);
        std::copy(k.pixels.begin(), k.pixels.end(), image.getPixels());
        std::unique_ptr<Image> half(image.halfSize());
        EXPECT_EQ(half->getWidth(), k.halfW) << k.w << " x " << k.h;
        ASSERT_EQ(half->getHeight(), k.halfH) << k.w << " x " << k.h;
        EXPECT_EQ(pixelsOf(*half), k.expected) << k.w << " x " << k.h;
    }
}

TEST_F(ImageTest, BilinearBlendsRowsAfterColumns)
{
    // Source 2 x 2 onto 4 x 4: step 32768 both ways, so pixel (1, 1) has fx = fy = 32768 and
    // pixel (1, 0) has fy = 0. Only the top-right source pixel is white:
    // top = 0 + (255 * 32768 >> 16) = 127, bottom = 0,
    // result = 127 + ((0 - 127) * 32768 >> 16) = 127 - 64 = 63 (the shift rounds toward minus infinity).
    // Column 2 has x0 = 1: top = 255, bottom = 0; row 1: 255 + (-255 * 32768 >> 16) = 127.
    Image source;
    source.allocate(2, 2);
    source.getPixels()[0] = 0x00000000;
    source.getPixels()[1] = 0xFFFFFFFF;
    source.getPixels()[2] = 0x00000000;
    source.getPixels()[3] = 0x00000000;
    Image target;
    target.allocate(4, 4);
    target.blitBilinear(source, 0, 0);
    struct Case {
        int x, y;
        std::uint32_t expected;
    } cases[] = {{0, 0, 0x00000000}, {1, 0, 0x7F7F7F7F}, {2, 0, 0xFFFFFFFF}, {1, 1, 0x3F3F3F3F},
                 {2, 1, 0x7F7F7F7F}, {3, 1, 0x7F7F7F7F}, {2, 2, 0x00000000}, {0, 3, 0x00000000}};
    for (const Case& c : cases)
        EXPECT_EQ(target.getPixels()[c.y * 4 + c.x], c.expected) << c.x << "," << c.y;
}
