#include "tests/support/DebugCapture.h"
#include "tests/textures/TextureFixture.h"

#include "platform/gfx/Device.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/Texture.h"
#include "render/CubeTexture.h"
#include "render/DepthTarget.h"
#include "render/Dot3Texture.h"
#include "render/RenderTarget.h"
#include "render/SphereTexture.h"
#include "render/Texture.h"
#include "render/UVBumpTexture.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using TextureTest = TextureFixture;

TextureFormat colorFormat(int bits, bool alpha)
{
    TextureFormat f;
    if (bits == 32)
        f.set32Bit(alpha);
    else if (bits == 16)
        f.set16Bit();
    else
        f.set15Bit(alpha);
    return f;
}

// Raw 16-bit words of level 0 as the device holds them.
std::vector<uint16_t> level0Words(Texture& texture)
{
    std::vector<uint16_t> words;
    auto* t = static_cast<platform::Texture*>(texture.getD3DTexture());
    platform::LockedRect locked{};
    if (!t || platform::failed(t->lockRect(0, &locked, nullptr, platform::LockReadOnly)))
        return words;
    platform::SurfaceDesc desc{};
    t->getLevelDesc(0, &desc);
    for (uint32_t y = 0; y < desc.height; ++y)
        for (uint32_t x = 0; x < desc.width; ++x)
            words.push_back(reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(locked.bits) +
                                                              y * uint32_t(locked.pitch))[x]);
    t->unlockRect(0);
    return words;
}

TEST_F(TextureTest, MipChainHasOneImagePerLevelAtTheDeviceSizes)
{
    SmartPtr<Texture> texture = renderer->createTexture();
    texture->create(256, 64, true, colorFormat(32, true));
    ASSERT_EQ(texture->getImageCount(), 9);
    for (int level = 0; level < 9; ++level) {
        SCOPED_TRACE(level);
        ASSERT_TRUE(texture->getImage(level));
        EXPECT_EQ(texture->getImage(level)->getWidth(), std::max(1, 256 >> level));
        EXPECT_EQ(texture->getImage(level)->getHeight(), std::max(1, 64 >> level));
    }
    EXPECT_FALSE(texture->getImage(9));

    texture->create(32, 16, false, colorFormat(32, true));
    EXPECT_EQ(texture->getImageCount(), 1);
    EXPECT_FALSE(texture->getImage(1));
}

TEST_F(TextureTest, MipLevelsAreHalvedFromTheTopLevel)
{
    SmartPtr<Texture> texture = renderer->createTexture();
    texture->create(4, 4, true, colorFormat(32, true));
    ASSERT_EQ(texture->getImageCount(), 3);
    // Red 1 everywhere halves to 0 (each halving truncates); blue 200 stays 200.
    texture->getImage(0)->fill(0xFF0100C8);
    texture->generateMipLevelsFromTop();
    EXPECT_EQ(texture->getImage(1)->getPixels()[0], 0xFE0000C8u); // alpha 255 halves to 254, then stays
    EXPECT_EQ(texture->getImage(2)->getPixels()[0], 0xFE0000C8u);
    EXPECT_EQ(texture->getImage(0)->getPixels()[0], 0xFF0100C8u);

    DebugCapture capture;
    SmartPtr<Texture> empty = renderer->createTexture();
    empty->generateMipLevelsFromTop();
    ASSERT_EQ(capture.boxes().size(), 1u);
    EXPECT_EQ(capture.boxes()[0].text, "Texture::generateMipLevelsFromTop - texture not initialized");
}

// A uniform image cannot tell an average from a single sample, nor a chain of halvings from one
// halving: every channel differs across the blocks here.
TEST_F(TextureTest, MipLevelsAverageEachTwoByTwoBlockOfTheLevelAbove)
{
    SmartPtr<Texture> texture = renderer->createTexture();
    texture->create(4, 4, true, colorFormat(32, true));
    ASSERT_EQ(texture->getImageCount(), 3);
    auto source = [](int x, int y) {
        return uint32_t(0x40 + 0x30 * x + 0x08 * y) << 24 | uint32_t(0x3D * x) << 16 | uint32_t(0x3D * y) << 8 |
               uint32_t(0x1F * (x + y) + 3);
    };
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            texture->getImage(0)->getPixels()[y * 4 + x] = source(x, y);
    texture->generateMipLevelsFromTop();
    // Per channel: halve each pair (truncating), add, and the same once more between the rows.
    auto average = [](uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            auto ch = [shift](uint32_t p) { return (p >> shift) & 255u; };
            const uint32_t top = (ch(a) >> 1) + (ch(b) >> 1), bottom = (ch(c) >> 1) + (ch(d) >> 1);
            out |= ((top >> 1) + (bottom >> 1)) << shift;
        }
        return out;
    };
    uint32_t level1[4];
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            level1[j * 2 + i] =
                average(source(2 * i, 2 * j), source(2 * i + 1, 2 * j), source(2 * i, 2 * j + 1), source(2 * i + 1, 2 * j + 1));
            EXPECT_EQ(texture->getImage(1)->getPixels()[j * 2 + i], level1[j * 2 + i]) << i << "," << j;
        }
    // Block x 2..3, y 0..1 worked by hand: alpha A0 D0 / A8 D8 -> B8, C0 -> BC; red 7A B7 -> 98;
    // green 00 00 / 3D 3D -> 00, 3C -> 1E; blue 41 60 / 60 7F -> 50, 6F -> 5F.
    EXPECT_EQ(level1[1], 0xBC981E5Fu);
    EXPECT_EQ(texture->getImage(2)->getPixels()[0], average(level1[0], level1[1], level1[2], level1[3]));
}

// A picture wider than high: its last levels are 1 high, the last 1 x 1. Each level comes from
// the picture whatever bytes its image held before (what the allocator handed over), on the
// device too, which samples the smallest ones where the picture is seen edge-on. The channels
// are even, so a uniform picture halves to itself.
TEST_F(TextureTest, EveryLevelOfAWidePictureComesFromItsTopLevel)
{
    for (const uint32_t held : {0xDEADBEEFu, 0x00000000u}) {
        SmartPtr<Texture> texture = renderer->createTexture();
        texture->create(8, 2, true, colorFormat(32, true));
        ASSERT_EQ(texture->getImageCount(), 4);
        for (int level = 0; level < 4; ++level)
            texture->getImage(level)->fill(held);
        texture->getImage(0)->fill(0x80402010u);
        texture->generateMipLevelsFromTop();
        texture->finalize();
        auto* t = static_cast<platform::Texture*>(texture->getD3DTexture());
        for (uint32_t level = 0; level < 4; ++level) {
            platform::SurfaceDesc desc{};
            t->getLevelDesc(level, &desc);
            EXPECT_EQ(desc.width, std::max(1u, 8u >> level));
            EXPECT_EQ(desc.height, 1u + (level == 0 ? 1u : 0u));
            platform::LockedRect locked{};
            ASSERT_TRUE(platform::succeeded(t->lockRect(level, &locked, nullptr, platform::LockReadOnly)));
            for (uint32_t x = 0; x < desc.width; ++x)
                EXPECT_EQ(static_cast<const uint32_t*>(locked.bits)[x], 0x80402010u)
                    << std::hex << "held " << held << std::dec << ", level " << level << ", x " << x;
            t->unlockRect(level);
        }
    }
}

TEST_F(TextureTest, FinalizeReportsALevelOfAnotherSizeAndUploadsTheRest)
{
    SmartPtr<Texture> texture = renderer->createTexture();
    texture->create(8, 8, true, colorFormat(32, true));
    texture->getImage(0)->fill(0xFF102030);
    texture->generateMipLevelsFromTop();
    SmartPtr<Image> wrong = new Image();
    wrong->allocate(3, 3);
    wrong->fill(0xFFFFFFFF);
    texture->setImage(1, wrong);

    DebugCapture capture;
    texture->finalize();
    ASSERT_EQ(capture.boxes().size(), 1u);
    EXPECT_EQ(capture.boxes()[0].text, "Texture::finalize - some problem with sizes");
    auto* t = static_cast<platform::Texture*>(texture->getD3DTexture());
    platform::LockedRect locked{};
    ASSERT_TRUE(platform::succeeded(t->lockRect(0, &locked, nullptr, platform::LockReadOnly)));
    EXPECT_EQ(*static_cast<const uint32_t*>(locked.bits), 0xFF102030u);
    t->unlockRect(0);
    ASSERT_TRUE(platform::succeeded(t->lockRect(2, &locked, nullptr, platform::LockReadOnly)));
    EXPECT_EQ(*static_cast<const uint32_t*>(locked.bits), 0xFE102030u);
    t->unlockRect(2);
}

// Failed device objects are reported and every step that needs them is skipped.
TEST_F(TextureTest, FailedCreationAndLockAreReportedAndSkipped)
{
    DebugCapture capture;
    SmartPtr<Texture> texture = renderer->createTexture();
    texture->create(0, 16, false, colorFormat(32, true));
    EXPECT_EQ(capture.count("Texture::create - create failed"), 1);
    EXPECT_EQ(texture->getImageCount(), 0);
    EXPECT_EQ(texture->getD3DTexture(), nullptr);
    texture->finalize();
    EXPECT_EQ(capture.boxes().size(), 1u);

    capture.clear();
    texture->create(4, 4, true, colorFormat(32, true));
    texture->getImage(0)->fill(0xFF00FF00);
    texture->generateMipLevelsFromTop();
    platform::Surface* held = nullptr;
    auto* t = static_cast<platform::Texture*>(texture->getD3DTexture());
    ASSERT_TRUE(platform::succeeded(t->getSurfaceLevel(0, &held)));
    platform::LockedRect locked{};
    ASSERT_TRUE(platform::succeeded(held->lockRect(&locked, nullptr, 0)));
    texture->finalize(); // level 0 is locked by someone else
    EXPECT_EQ(capture.count("Texture::finalize - couldn't lock"), 1);
    EXPECT_EQ(capture.boxes().size(), 1u);
    held->unlockRect();
    held->release();
    ASSERT_TRUE(platform::succeeded(t->lockRect(1, &locked, nullptr, platform::LockReadOnly)));
    EXPECT_EQ(*static_cast<const uint32_t*>(locked.bits), 0xFE00FE00u); // level 1 went up
    t->unlockRect(1);
}

TEST_F(TextureTest, OneBitAlphaKeepsOnlyTheTopBit)
{
    ASSERT_TRUE(TextureFormat::isSupported(1));
    SmartPtr<Texture> texture = renderer->createTexture();
    texture->create(2, 1, false, colorFormat(15, true));
    texture->getImage(0)->getPixels()[0] = 0x7FFFFFFF;
    texture->getImage(0)->getPixels()[1] = 0x80FF8040;
    texture->finalize();
    const std::vector<uint16_t> words = level0Words(*texture);
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0], 0x7FFF); // transparent
    EXPECT_EQ(words[1], 0x8000 | 31 << 10 | 16 << 5 | 8);

    Image back;
    back.allocate(2, 1);
    Texture::copyTextureDown(back, words.data(), 4, 1);
    EXPECT_EQ(back.getPixels()[0], 0x00F8F8F8u);
    EXPECT_EQ(back.getPixels()[1], 0x80F88040u);
}

// One pixel through each conversion, against the bit layouts of the formats.
TEST(TextureConversion, EachFormatPacksAndUnpacksItsFields)
{
    struct Case {
        int index;
        uint32_t pixel;
        std::vector<uint8_t> bytes;
        uint32_t readBack; // what copyTextureDown gives, for colour formats
    };
    const std::vector<Case> cases = {
        {0, 0x80FF8040, {0x08, 0xFE}, 0x80F88040},
        {2, 0x12FF8040, {0x08, 0xFC}, 0x00F88040},
        {3, 0x12AABBCC, {0xCC, 0xBB, 0xAA}, 0xFFAABBCC},
        {4, 0x12AABBCC, {0xCC, 0xBB, 0xAA, 0x12}, 0x12AABBCC},
        {5, 0x12AABBCC, {0xCC, 0xBB, 0xAA, 0x12}, 0x12AABBCC},
        {6, 0x00800180, {0x80, 0x01}, 0},                   // U = -128 (blue), V = +1 (green)
        {7, 0x00FF0880, {0x30, 0xFC}, 0},                   // U 16, V 1, L 63
        {8, 0x00800180, {0x00, 0x80, 0x00, 0x01}, 0},       // U = -32768, V = 256
        {9, 0xFF4301FF, {0xFF, 0x01, 0x43, 0x00}, 0},       // top byte 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        Image image;
        image.allocate(1, 1);
        image.getPixels()[0] = c.pixel;
        uint8_t bits[8] = {};
        Texture::copyTextureUp(image, bits, 8, c.index);
        EXPECT_EQ(std::vector<uint8_t>(bits, bits + c.bytes.size()), c.bytes);
        if (c.index <= 5) {
            Image back;
            back.allocate(1, 1);
            Texture::copyTextureDown(back, bits, 8, c.index);
            EXPECT_EQ(back.getPixels()[0], c.readBack);
        }
    }
    // V8U8 read as signed values.
    Image bump;
    bump.allocate(1, 1);
    bump.getPixels()[0] = 0x00800180;
    int8_t uv[2];
    Texture::copyTextureUp(bump, uv, 2, 6);
    EXPECT_EQ(uv[0], -128);
    EXPECT_EQ(uv[1], 1);
}

TEST(TextureConversion, BumpFormatsRefuseReadBack)
{
    for (int index = 6; index <= 9; ++index) {
        DebugCapture capture;
        Image image;
        image.allocate(1, 1);
        image.getPixels()[0] = 0x12345678;
        const uint8_t bits[4] = {1, 2, 3, 4};
        Texture::copyTextureDown(image, bits, 4, index);
        ASSERT_EQ(capture.boxes().size(), 1u);
        EXPECT_EQ(capture.boxes()[0].text, "copyTextureDown - format can't be download at the moment");
        EXPECT_EQ(image.getPixels()[0], 0x12345678u);
    }
    DebugCapture capture;
    Image depth;
    depth.allocate(1, 1);
    depth.getPixels()[0] = 0x12345678;
    const uint8_t bits[4] = {1, 2, 3, 4};
    Texture::copyTextureDown(depth, bits, 4, 13);
    EXPECT_TRUE(capture.boxes().empty());
    EXPECT_EQ(depth.getPixels()[0], 0x12345678u);
}

// Drawn 1:1 with point sampling, a texture shows its image: exactly in 32 bits, within the
// quantisation of 5 and 6 bits in 16.
TEST_F(TextureTest, DrawnOneToOneItReproducesItsImage)
{
    struct Case {
        int bits;
        bool alpha;
        int tolerance;
    };
    for (const Case c : {Case{32, true, 0}, Case{32, false, 0}, Case{16, false, 8}, Case{15, true, 8}}) {
        SCOPED_TRACE(c.bits);
        SmartPtr<Texture> texture = renderer->createTexture();
        texture->create(32, 16, false, colorFormat(c.bits, c.alpha));
        SmartPtr<Image> image = patternImage(32, 16);
        texture->getImage(0)->blit(*image, 0, 0);
        texture->finalize();

        startFrame();
        renderer->setTexture(0, texture.get());
        pointFilter(0);
        drawTexturedQuad(3, 5, 32, 16);
        const std::vector<uint32_t> pixels = endFrame();
        ASSERT_FALSE(pixels.empty());
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x)
                ASSERT_TRUE(near(pixel(pixels, x + 3, y + 5) | 0xFF000000, image->getPixels()[y * 32 + x], c.tolerance))
                    << x << "," << y;
        EXPECT_TRUE(near(pixel(pixels, 2, 5), 0xFF000000, 0));
        EXPECT_TRUE(near(pixel(pixels, 35, 5), 0xFF000000, 0));
    }
}

TEST_F(TextureTest, ManagedTextureKeepsItsTexelsThroughAReset)
{
    SmartPtr<Texture> texture = renderer->createTexture();
    texture->create(16, 16, false, colorFormat(32, false));
    SmartPtr<Image> image = patternImage(16, 16);
    texture->getImage(0)->blit(*image, 0, 0);
    texture->finalize();

    ASSERT_TRUE(renderer->reset());
    startFrame();
    renderer->setTexture(0, texture.get());
    pointFilter(0);
    drawTexturedQuad(0, 0, 16, 16);
    const std::vector<uint32_t> pixels = endFrame();
    ASSERT_FALSE(pixels.empty());
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_TRUE(near(pixel(pixels, x, y), image->getPixels()[y * 16 + x], 0)) << x << "," << y;
}

// Textures and targets held by managers that go after the Renderer (as at the end of the
// program) are let go without reaching the device or the Renderer that are gone.
TEST_F(TextureTest, TexturesAndTargetsOutlivingTheRendererGoQuietly)
{
    SmartPtr<Texture> plain = renderer->createTexture();
    plain->create(8, 8, true, colorFormat(32, true));
    plain->getImage(0)->fill(0xFF336699);
    plain->generateMipLevelsFromTop();
    plain->finalize();
    SmartPtr<SphereTexture> sphere = renderer->createSphereTexture();
    sphere->create(8, 8, false, colorFormat(32, true));
    sphere->finalize();
    SmartPtr<CubeTexture> cube = renderer->createCubeTexture();
    cube->create(4, true, colorFormat(32, true));
    cube->finalize();
    SmartPtr<Dot3Texture> dot3 = renderer->createDot3Texture();
    dot3->create(4, 4, false, colorFormat(32, true), false);
    dot3->generateLevels();
    SmartPtr<UVBumpTexture> uv = renderer->createUVBumpTexture();
    uv->create(4, 4, false);
    uv->generateLevels();
    SmartPtr<RenderTarget> target = renderer->createRenderTarget();
    target->create(16, 16);
    SmartPtr<DepthTarget> depth = renderer->createDepthTarget();
    depth->create(16, 16);
    // Bound at the end, as the last frame leaves them.
    renderer->beginScene();
    renderer->setTexture(0, sphere.get());
    renderer->setTexture(1, cube.get());
    renderer->setTexture(2, dot3.get());
    renderer->setTexture(3, uv.get());
    renderer->setTexture(4, target.get());
    renderer->endScene();

    DebugCapture capture;
    destroyRenderer();
    for (int stage = 0; stage < RenderTexture::STAGE_COUNT; ++stage)
        EXPECT_EQ(RenderTexture::getBound(stage), nullptr) << stage;
    // Changes that unbind find nothing bound any more.
    sphere->setViewRelative(true);
    dot3->setLightDirection(Vector(0.0f, 1.0f, 0.0f));
    plain.release();
    sphere.release();
    cube.release();
    dot3.release();
    uv.release();
    target.release();
    depth.release();
    EXPECT_TRUE(capture.boxes().empty());
}

} // namespace

// A texture that forgets its stages (a changed sphere or cube setting, or its destruction)
// leaves the device's binding in place; the next unbind request must still take it off the
// device, or later draws go on sampling it.
TEST_F(TextureTest, UnbindRequestReachesTheDeviceAfterTheTextureForgotItsStage)
{
    platform::Device* device = RendererTestAccess::device(renderer);
    const auto deviceHolds = [&](int stage) {
        platform::BaseTexture* held = nullptr;
        device->getTexture(uint32_t(stage), &held);
        if (held)
            held->release();
        return held != nullptr;
    };
    for (bool destroyed : {false, true}) {
        SCOPED_TRACE(destroyed ? "destroyed while bound" : "unbind()");
        SmartPtr<Texture> texture = renderer->createTexture();
        texture->create(4, 4, false, colorFormat(32, false));
        texture->getImage(0)->fill(0xFFFF0000);
        texture->finalize();

        startFrame();
        renderer->setTexture(0, texture.get());
        ASSERT_TRUE(deviceHolds(0));
        if (destroyed)
            texture.release();
        else
            texture->unbind();
        EXPECT_EQ(RenderTexture::getBound(0), nullptr);
        renderer->setTexture(0, nullptr);
        EXPECT_FALSE(deviceHolds(0));
        // An empty stage reads white: the quad shows its own diffuse colour, not the red texels.
        drawTexturedQuad(0, 0, 8, 8, 0xFF3366CC);
        const std::vector<uint32_t> pixels = endFrame();
        ASSERT_FALSE(pixels.empty());
        EXPECT_TRUE(near(pixel(pixels, 4, 4), 0xFF3366CC, 1));
    }
}
