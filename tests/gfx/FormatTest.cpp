/*
 * Writes textures in several colour, signed bump and mipmapped layouts through lockRect, then
 * draws each one texel for pixel over a 16 x 16 target and compares the read-back pixels with what
 * the texels should widen to. packPixel fills the texels the way the engine packs colours, and
 * FormatTest::show does the drawing and read-back. SetUp makes stage 0 pass the texture's colour
 * and alpha unchanged with point filtering, so each pixel is a single texel; tests that change the
 * stage or filters do so after SetUp.
 */
#include "tests/support/GfxFixture.h"

#include <cmath>
#include <cstring>

using namespace platform;

namespace {

// The engine's own packing of 0xAARRGGBB into each layout.
void packPixel(Format f, uint32_t c, uint8_t* d)
{
    // Splits 0xAARRGGBB into 8-bit channels; the 5- and 6-bit layouts keep only each channel's top
    // bits, and A1R5G5B5 keeps only the top bit of alpha (0x80 and above is 1).
    const uint32_t a = c >> 24, r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
    uint32_t v = 0;
    switch (f) {
    case Format::X1R5G5B5:
    case Format::A1R5G5B5:
        v = ((a >> 7) << 15) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
        d[0] = static_cast<uint8_t>(v);
        d[1] = static_cast<uint8_t>(v >> 8);
        break;
    case Format::R5G6B5:
        v = ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
        d[0] = static_cast<uint8_t>(v);
        d[1] = static_cast<uint8_t>(v >> 8);
        break;
    case Format::R8G8B8:
        d[0] = static_cast<uint8_t>(b);
        d[1] = static_cast<uint8_t>(g);
        d[2] = static_cast<uint8_t>(r);
        break;
    default:
        // Four-byte layouts take the 32-bit value as it stands, which on a little-endian host puts
        // the bytes in memory as B, G, R, A.
        std::memcpy(d, &c, 4);
    }
}

class FormatTest : public GfxFixture {
protected:
    void SetUp() override
    {
        GfxFixture::SetUp();
        // A 16 x 16 target matches the 16 x 16 textures, so drawRect maps texel (x, y) to pixel
        // (x, y).
        ASSERT_TRUE(createDevice(16, 16, Format::A8R8G8B8, Format::D24S8));
        device->setTextureStageState(0, TextureStageStateType::ColorOp, TopSelectArg1);
        device->setTextureStageState(0, TextureStageStateType::ColorArg1, TaTexture);
        device->setTextureStageState(0, TextureStageStateType::AlphaOp, TopSelectArg1);
        device->setTextureStageState(0, TextureStageStateType::AlphaArg1, TaTexture);
        device->setTextureStageState(0, TextureStageStateType::MinFilter, FilterPoint);
        device->setTextureStageState(0, TextureStageStateType::MagFilter, FilterPoint);
    }
    // Draws the texture 1:1 over the 16 x 16 target.
    std::vector<uint32_t> show(BaseTexture* t)
    {
        device->setTexture(0, t);
        // The clear colour is one the textures never hold, so a pixel the rectangle misses cannot
        // pass for a sampled texel.
        device->clear(0, nullptr, ClearTarget, 0x12345678u, 1, 0);
        drawRect(0, 0, 16, 16, 0.5f, 0xFFFFFFFFu);
        return readBack();
    }
};

} // namespace

// Every colour format: written in its own layout, sampled as the GPU widens it.
TEST_F(FormatTest, ColorFormatsRoundTrip)
{
    const uint32_t samples[4] = {0x7F10E0F0u, 0x80F00810u, 0xFF8C4A21u, 0x00FFFFFFu};
    struct Case {
        Format format;
        uint32_t bpp;
        int tolerance;
    } cases[] = {{Format::X1R5G5B5, 2, 8}, {Format::A1R5G5B5, 2, 8}, {Format::R5G6B5, 2, 8},
                 {Format::R8G8B8, 3, 0},   {Format::X8R8G8B8, 4, 0}, {Format::A8R8G8B8, 4, 0}};
    for (const Case& c : cases) {
        Texture* t = nullptr;
        ASSERT_TRUE(succeeded(device->createTexture(16, 16, 1, 0, c.format, Pool::Managed, &t)));
        LockedRect lr{};
        ASSERT_TRUE(succeeded(t->lockRect(0, &lr, nullptr, 0)));
        // Rows have no padding: a 16-wide R8G8B8 texture has a pitch of 48 bytes.
        EXPECT_EQ(lr.pitch, static_cast<int32_t>(16 * c.bpp));
        // The sample at (x, y) is samples[(x + y) % 4], so on row 0 columns 0 to 3 hold samples 0
        // to 3 in order; the check below reads only those four pixels.
        for (uint32_t y = 0; y < 16; ++y)
            for (uint32_t x = 0; x < 16; ++x)
                packPixel(c.format, samples[(x + y) % 4], static_cast<uint8_t*>(lr.bits) + y * lr.pitch + x * c.bpp);
        t->unlockRect(0);
        auto px = show(t);
        for (uint32_t i = 0; i < 4; ++i) {
            const uint32_t s = samples[i];
            uint32_t alpha = s >> 24;
            // Only A8R8G8B8 keeps the stored alpha. A1R5G5B5 widens its single bit to 0 or 255,
            // and every layout without alpha reads as opaque 255.
            if (c.format == Format::A1R5G5B5)
                alpha = (s & 0x80000000u) ? 255 : 0; // 0x7F -> 0, 0x80 -> 255
            else if (c.format != Format::A8R8G8B8)
                alpha = 255;
            uint32_t expect = (alpha << 24) | (s & 0xFFFFFF);
            if (c.tolerance) // 5- and 6-bit fields lose their low bits
                expect = (alpha << 24) | (s & (c.format == Format::R5G6B5 ? 0xF8FCF8u : 0xF8F8F8u));
            EXPECT_TRUE(near(at(px, i, 0), expect, c.tolerance)) << "format " << static_cast<int>(c.format) << " sample " << i;
        }
        t->release();
    }
}

// Signed du/dv formats read as signed values (red = du, green = dv, blue = luminance).
TEST_F(FormatTest, BumpFormatsAreSigned)
{
    device->setTextureStageState(0, TextureStageStateType::ColorOp, TopAdd);
    device->setTextureStageState(0, TextureStageStateType::ColorArg2, TaTFactor);
    // Adding 128/255 to each channel moves signed -1..1 values into range: -1 and below reads as
    // 0, 0 as about 128, and about 0.5 and above as 255.
    device->setRenderState(RenderStateType::TextureFactor, 0xFF808080u); // + 0.502
    // Worked: expect(-0.25) = round((-0.25 + 0.502) * 255) = 64.
    auto expect = [](float s) { return static_cast<int>(std::lround(std::min(1.0f, std::max(0.0f, s + 128 / 255.0f)) * 255)); };
    {
        Texture* t = nullptr;
        ASSERT_TRUE(succeeded(device->createTexture(1, 1, 1, 0, Format::V8U8, Pool::Managed, &t)));
        LockedRect lr{};
        t->lockRect(0, &lr, nullptr, 0);
        // -64 / 127 plus 0.502 is about 0, and 64 / 127 plus 0.502 clamps to 1, so red is about 0
        // and green 255.
        static_cast<int8_t*>(lr.bits)[0] = -64; // U
        static_cast<int8_t*>(lr.bits)[1] = 64;  // V
        t->unlockRect(0);
        const uint32_t c = at(show(t), 4, 4);
        EXPECT_NEAR(static_cast<int>((c >> 16) & 255), expect(-64 / 127.0f), 2);
        EXPECT_NEAR(static_cast<int>((c >> 8) & 255), expect(64 / 127.0f), 2);
        t->release();
    }
    {
        Texture* t = nullptr;
        ASSERT_TRUE(succeeded(device->createTexture(1, 1, 1, 0, Format::V16U16, Pool::Managed, &t)));
        LockedRect lr{};
        t->lockRect(0, &lr, nullptr, 0);
        static_cast<int16_t*>(lr.bits)[0] = -8192; // U = -0.25
        static_cast<int16_t*>(lr.bits)[1] = -32768; // V = -1
        t->unlockRect(0);
        const uint32_t c = at(show(t), 4, 4);
        EXPECT_NEAR(static_cast<int>((c >> 16) & 255), expect(-0.25f), 2);
        EXPECT_NEAR(static_cast<int>((c >> 8) & 255), expect(-1.0f), 2);
        t->release();
    }
    {
        Texture* t = nullptr;
        ASSERT_TRUE(succeeded(device->createTexture(1, 1, 1, 0, Format::X8L8V8U8, Pool::Managed, &t)));
        LockedRect lr{};
        t->lockRect(0, &lr, nullptr, 0);
        uint8_t* p = static_cast<uint8_t*>(lr.bits);
        p[0] = static_cast<uint8_t>(-32); // U
        p[1] = 32;                        // V
        // The luminance byte is unsigned and shows in blue: 51 / 255 = 0.2, plus 0.502, gives
        // about 179.
        p[2] = 51;                        // L = 0.2
        t->unlockRect(0);
        const uint32_t c = at(show(t), 4, 4);
        EXPECT_NEAR(static_cast<int>((c >> 16) & 255), expect(-32 / 127.0f), 2);
        EXPECT_NEAR(static_cast<int>(c & 255), expect(0.2f), 2);
        t->release();
    }
    {
        Texture* t = nullptr;
        ASSERT_TRUE(succeeded(device->createTexture(1, 1, 1, 0, Format::L6V5U5, Pool::Managed, &t)));
        LockedRect lr{};
        t->lockRect(0, &lr, nullptr, 0);
        // U sits in the low five bits and V in the next five, both as two's complement, so 24
        // stands for -8; the top six bits are luminance, and 63 is full, so blue saturates to
        // exactly 255.
        const uint16_t v = static_cast<uint16_t>((63u << 10) | (8u << 5) | 24u); // U = -8, V = 8, L = 1
        std::memcpy(lr.bits, &v, 2);
        t->unlockRect(0);
        const uint32_t c = at(show(t), 4, 4);
        EXPECT_NEAR(static_cast<int>((c >> 16) & 255), expect(-8 / 15.0f), 3);
        EXPECT_NEAR(static_cast<int>((c >> 8) & 255), expect(8 / 15.0f), 3);
        EXPECT_EQ(c & 255, 255u);
        t->release();
    }
}

TEST_F(FormatTest, MipChains)
{
    Texture* t = nullptr;
    // A level count of 0 asks for the whole chain: each side halves and stops at 1, so 256 x 64
    // ends at 1 x 1 after 9 levels.
    ASSERT_TRUE(succeeded(device->createTexture(256, 64, 0, 0, Format::A8R8G8B8, Pool::Managed, &t)));
    ASSERT_EQ(t->getLevelCount(), 9u);
    const uint32_t sizes[9][2] = {{256, 64}, {128, 32}, {64, 16}, {32, 8}, {16, 4}, {8, 2}, {4, 1}, {2, 1}, {1, 1}};
    for (uint32_t l = 0; l < 9; ++l) {
        SurfaceDesc d{};
        t->getLevelDesc(l, &d);
        EXPECT_EQ(d.width, sizes[l][0]);
        EXPECT_EQ(d.height, sizes[l][1]);
    }
    t->release();

    // One level, sampled with a linear mip filter while minified, is complete (not black).
    Texture* one = makeTexture(64, 64, Format::A8R8G8B8, std::vector<uint32_t>(64 * 64, 0xFFFFFFFFu));
    device->setTextureStageState(0, TextureStageStateType::MipFilter, FilterLinear);
    device->setTextureStageState(0, TextureStageStateType::MinFilter, FilterLinear);
    // Drawn 64 x 64 into 16 x 16, the texture is minified. Its only level must still sample as
    // white under a linear mip filter.
    EXPECT_EQ(at(show(one), 8, 8), 0xFFFFFFFFu);
    one->release();

    // Minified by two, the point mip filter reads level 1.
    Texture* two = nullptr;
    ASSERT_TRUE(succeeded(device->createTexture(32, 32, 2, 0, Format::A8R8G8B8, Pool::Managed, &two)));
    for (uint32_t l = 0; l < 2; ++l) {
        LockedRect lr{};
        two->lockRect(l, &lr, nullptr, 0);
        // Level l is (32 >> l) pixels on a side, filled as one run with no row padding; level 0 is
        // red and level 1 is green.
        const uint32_t n = (32 >> l) * (32 >> l);
        for (uint32_t i = 0; i < n; ++i)
            static_cast<uint32_t*>(lr.bits)[i] = l == 0 ? 0xFFFF0000u : 0xFF00FF00u;
        two->unlockRect(l);
    }
    device->setTextureStageState(0, TextureStageStateType::MipFilter, FilterPoint);
    device->setTextureStageState(0, TextureStageStateType::MinFilter, FilterPoint);
    // 32 texels drawn over 16 pixels is a minification by two, so green proves level 1 was read.
    EXPECT_EQ(at(show(two), 8, 8), 0xFF00FF00u);
    two->release();
}
