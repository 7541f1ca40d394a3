/*
 * Checks how the renderer's dot-3 and du/dv bump textures turn grey height images into normals or
 * offsets, which texture-stage states binding them sets, that unbinding restores the stage's own
 * states, and the baked fallbacks on a device whose profile lacks the bump operations. Most tests
 * fill a texture's image, call generateLevels and read the pixels back; others bind in a scene and
 * read states or the rendered frame.
 */
#include "tests/support/DebugCapture.h"
#include "tests/textures/TextureFixture.h"

#include "platform/gfx/Device.h"
#include "platform/gfx/GfxProfile.h"
#include "platform/gfx/Texture.h"
#include "render/Dot3Texture.h"
#include "render/UVBumpTexture.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using BumpTest = TextureFixture;

// A device without dot-3 and without bump-environment mapping.
class PlainDeviceBumpTest : public TextureFixture {
protected:
    // Clearing these three operation bits makes the renderer report neither dot3 nor bumpMapping,
    // as the fallback test asserts.
    void adjustProfile(platform::GfxProfile& profile) override
    {
        profile.caps.textureOpCaps &= ~(platform::TexOpCapsDotProduct3 | platform::TexOpCapsBumpEnvMap |
                                        platform::TexOpCapsBumpEnvMapLuminance);
    }
};

// The byte is copied into red, green and blue: 90 gives 0xFF5A5A5A; values above 255 would spill
// into the next channel.
uint32_t grey(int value) { return 0xFF000000u | uint32_t(value) * 0x010101u; }

template <class T>
void fillHeights(T& texture, const std::vector<int>& greys, int w)
{
    // Pixels are written row by row from pixel 0; the image must hold at least greys.size()
    // pixels.
    Image& image = *texture.getImage(0);
    for (size_t i = 0; i < greys.size(); ++i)
        image.getPixels()[i] = grey(greys[i]);
    // An assertion failing in this helper returns from the helper only, not from the calling test.
    ASSERT_EQ(image.getWidth(), w);
}

SmartPtr<Dot3Texture> flatDot3(Renderer* renderer, int size)
{
    SmartPtr<Dot3Texture> dot3 = renderer->createDot3Texture();
    TextureFormat format;
    dot3->create(size, size, false, format, false);
    // One grey everywhere, so no slope anywhere in the map.
    dot3->getImage(0)->fill(grey(90));
    dot3->generateLevels();
    return dot3;
}

TEST_F(BumpTest, FlatHeightsGiveTheUpNormal)
{
    ASSERT_TRUE(renderer->getCaps().dot3);
    SmartPtr<Dot3Texture> dot3 = flatDot3(renderer, 4);
    // All 16 pixels of the 4 by 4 map hold the up normal: x and y at 127, z at 255.
    for (int i = 0; i < 16; ++i)
        ASSERT_EQ(dot3->getImage(0)->getPixels()[i], 0xFF7F7FFFu) << i;

    ASSERT_TRUE(renderer->getCaps().bumpMapping);
    SmartPtr<UVBumpTexture> uv = renderer->createUVBumpTexture();
    uv->create(4, 4, false);
    EXPECT_TRUE(uv->isBumpAvailable());
    uv->getImage(0)->fill(grey(200));
    uv->generateLevels();
    for (int i = 0; i < 16; ++i)
        ASSERT_EQ(uv->getImage(0)->getPixels()[i], 0x00800000u) << i;
    // On the device: a signed du/dv format holding zero offsets.
    auto* t = static_cast<platform::Texture*>(uv->getD3DTexture());
    ASSERT_TRUE(platform::isBumpFormat(t->format()));
    platform::LockedRect locked{};
    // A read-only lock of level 0; it must be unlocked before the texture is used again.
    ASSERT_TRUE(platform::succeeded(t->lockRect(0, &locked, nullptr, platform::LockReadOnly)));
    const auto* bytes = static_cast<const uint8_t*>(locked.bits);
    // Only the first row is checked: 4 pixels times the format's byte size.
    for (uint32_t i = 0; i < 4 * platform::bytesPerPixel(t->format()); ++i)
        EXPECT_EQ(bytes[i], 0) << i;
    t->unlockRect(0);
}

// Neighbours wrap around: a ramp across the image has a steep drop between its last and
// first columns, which shows as a line along the border.
TEST_F(BumpTest, OppositeEdgesThatDifferMakeABorderLine)
{
    SmartPtr<Dot3Texture> dot3 = renderer->createDot3Texture();
    dot3->create(8, 8, false, TextureFormat(), false);
    std::vector<int> ramp;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ramp.push_back(x * 30);
    // Every row is the same ramp 0, 30, ..., 210, so no vertical slope.
    fillHeights(*dot3, ramp, 8);
    dot3->generateLevels();
    const uint32_t* p = dot3->getImage(0)->getPixels();
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const int red = int((p[y * 8 + x] >> 16) & 255);
            // Columns 0 and 7 are the only ones whose central difference crosses the wrap, pairing
            // heights 210 and 0.
            if (x == 0 || x == 7)
                EXPECT_LT(red, 127) << x << "," << y; // slope down across the wrap
            else
                EXPECT_GT(red, 127) << x << "," << y;
            EXPECT_EQ((p[y * 8 + x] >> 8) & 255, 127u); // no vertical slope
        }
    }
    // Central differences over two pixels against a height scale of 0.2: inside, dx = 60/255 gives
    // n = (0.762, 0, 0.648) -> (224, 127, 210); across the wrap dx = -180/255 gives
    // n = (-0.962, 0, 0.273) -> (4, 127, 162). A one-sided difference would give 192 inside.
    for (int x = 0; x < 8; ++x)
        EXPECT_TRUE(near(p[3 * 8 + x], (x == 0 || x == 7) ? 0xFF047FA2u : 0xFFE07FD2u, 1)) << x;
}

TEST_F(BumpTest, ValleyTakesItsSlopeFromTheLeftWall)
{
    SmartPtr<UVBumpTexture> uv = renderer->createUVBumpTexture();
    // A single row, so only the horizontal slope is exercised.
    uv->create(4, 1, false);
    // Brightness 0.6, 0.2, 0.4, 0.4: pixel 1 lies in a valley, du = 0.6 - 0.2 = 0.4.
    fillHeights(*uv, {153, 51, 102, 102}, 4);
    uv->generateLevels();
    const uint32_t pixel = uv->getImage(0)->getPixels()[1];
    // n = (0.4, 0, 0.2) / |.|: U = trunc(0.894 x 127) = 113; the plain slope (-0.2) would be negative.
    EXPECT_EQ(pixel, 0x00800071u);
    // Pixel 2 is no valley: du = 0.4 - 0.2 = 0.2, n = (0.707, 0, 0.707), U = 89.
    EXPECT_EQ(uv->getImage(0)->getPixels()[2], 0x00800059u);
}

TEST_F(BumpTest, LightDirectionIsNormalisedIntoTheTextureFactor)
{
    SmartPtr<Dot3Texture> dot3 = flatDot3(renderer, 4);
    renderer->beginScene();
    renderer->setTexture(0, dot3.get());
    dot3->setLightDirection(Vector(0.0f, 0.0f, 5.0f));
    // Setting the light direction left stage 0 unbound, which is why the texture is bound again
    // below for the factor to take effect.
    EXPECT_EQ(RenderTexture::getBound(0), nullptr);
    // (0, 0, 5) is normalised to (0, 0, 1).
    EXPECT_FLOAT_EQ(dot3->getLightDirection().z, 1.0f);
    EXPECT_FLOAT_EQ(dot3->getLightDirection().x, 0.0f);

    renderer->setTexture(0, dot3.get());
    // The normalised light encoded as the up normal is in the map, with alpha 0.
    EXPECT_EQ(renderer->getRenderState(RS_TEXTUREFACTOR), 0x007F7FFFu);
    EXPECT_EQ(renderer->getTextureState(0, TSS_COLOROP), uint32_t(TOP_DOTPRODUCT3));
    EXPECT_EQ(renderer->getTextureState(0, TSS_COLORARG1), uint32_t(TA_TEXTURE));
    EXPECT_EQ(renderer->getTextureState(0, TSS_COLORARG2), uint32_t(TA_TFACTOR));
    // Unbound: the stage's own operation comes back.
    renderer->setTexture(0, nullptr);
    EXPECT_EQ(renderer->getTextureState(0, TSS_COLOROP), uint32_t(TOP_MODULATE));
    EXPECT_EQ(renderer->getTextureState(0, TSS_COLORARG1), uint32_t(TA_TEXTURE));
    EXPECT_EQ(renderer->getTextureState(0, TSS_COLORARG2), uint32_t(TA_CURRENT));
    renderer->endScene();
}

// Sphere-mapped: normals tilt towards the rim (a quarter turn at the left edge) and the stage
// takes camera-space normals through the sphere-map transform.
TEST_F(BumpTest, SphereMappedNormalsTiltTowardsTheRim)
{
    SmartPtr<Dot3Texture> dot3 = renderer->createDot3Texture();
    // The last flag set here selects the sphere-mapped normals this test describes.
    dot3->create(8, 8, false, TextureFormat(), true);
    dot3->getImage(0)->fill(grey(60));
    dot3->generateLevels();
    const uint32_t* p = dot3->getImage(0)->getPixels();
    // The 8 by 8 map's centre is pixel (4, 4).
    EXPECT_EQ(p[4 * 8 + 4], 0xFF7F7FFFu); // centre: straight up
    // Column 0: a = 1, the up normal turned a quarter about y becomes (1, 0, 0).
    EXPECT_EQ((p[4 * 8 + 0] >> 16) & 255, 255u);
    EXPECT_EQ((p[4 * 8 + 0] >> 8) & 255, 127u);
    // At the rim the z component is near zero, so blue stays at or below 128.
    EXPECT_LE(p[4 * 8 + 0] & 255, 128u);

    renderer->beginScene();
    renderer->setTexture(2, dot3.get());
    EXPECT_EQ(renderer->getTextureState(2, TSS_TEXCOORDINDEX), uint32_t(TCI_CAMERASPACENORMAL));
    EXPECT_EQ(renderer->getTextureState(2, TSS_TEXTURETRANSFORMFLAGS), uint32_t(TTFF_COUNT2));
    platform::Matrix m{};
    // The texture transform is read from the device itself, not from the renderer's pending state.
    RendererTestAccess::device(renderer)->getTransform(platform::transformTexture(2), &m);
    // These entries halve and flip y and shift x by half, taking a normal's -1 .. 1 into 0 .. 1
    // texture coordinates.
    EXPECT_FLOAT_EQ(m.m[1][1], -0.5f);
    EXPECT_FLOAT_EQ(m.m[3][0], 0.5f);
    renderer->setTexture(2, nullptr);
    // Unbinding returns the stage to pass-through coordinates without a transform.
    EXPECT_EQ(renderer->getTextureState(2, TSS_TEXCOORDINDEX), uint32_t(TCI_PASSTHRU));
    EXPECT_EQ(renderer->getTextureState(2, TSS_TEXTURETRANSFORMFLAGS), uint32_t(TTFF_DISABLE));
    renderer->endScene();
}

// Lit per pixel: the flat normal map under a light along its normal is white, under a light
// at right angles black.
TEST_F(BumpTest, DotThreeLightsTheNormalMapByPixels)
{
    SmartPtr<Dot3Texture> dot3 = flatDot3(renderer, 8);
    for (const auto& c : {std::pair<Vector, uint32_t>{Vector(0, 0, 1), 0xFFFFFFFF}, {Vector(1, 0, 0), 0xFF000000}}) {
        dot3->setLightDirection(c.first);
        // A coloured clear, distinct from both expected results, shows whether the quad covered
        // the pixel.
        startFrame(0xFF204060);
        renderer->setTexture(0, dot3.get());
        // Point filtering on stage 0 keeps neighbouring texels out of the sampled colour.
        pointFilter(0);
        drawTexturedQuad(4, 4, 8, 8);
        const std::vector<uint32_t> pixels = endFrame();
        ASSERT_FALSE(pixels.empty());
        EXPECT_TRUE(near(pixel(pixels, 8, 8), c.second, 4)) << c.first.x;
    }
}

TEST_F(BumpTest, UVBumpStageStatesAndActivation)
{
    SmartPtr<UVBumpTexture> uv = renderer->createUVBumpTexture();
    uv->create(4, 4, false);
    uv->getImage(0)->fill(grey(10));
    uv->generateLevels();
    SmartPtr<Texture> environment = renderer->createTexture();
    environment->create(4, 4, false, TextureFormat());
    environment->getImage(0)->fill(0xFFFFFFFF);
    environment->finalize();
    // Index 1 is the matrix entry read back as TSS_BUMPENVMAT01.
    uv->setBumpMatrix(1, 0.25f);

    renderer->beginScene();
    UVBumpTexture::activate(renderer, 0, uv.get(), environment.get());
    EXPECT_EQ(renderer->getTextureState(0, TSS_COLOROP), uint32_t(TOP_BUMPENVMAP));
    EXPECT_EQ(renderer->getTextureState(0, TSS_COLORARG2), uint32_t(TA_CURRENT));
    const float quarter = 0.25f;
    uint32_t bits;
    // The stage state carries the float's bits, so the expected value is the raw bit pattern.
    std::memcpy(&bits, &quarter, 4);
    EXPECT_EQ(renderer->getTextureState(0, TSS_BUMPENVMAT01), bits);
    // The environment texture goes to the next stage, modulated with the bumped result.
    EXPECT_EQ(renderer->getTextureState(1, TSS_COLOROP), uint32_t(TOP_MODULATE));
    EXPECT_EQ(renderer->getTextureState(1, TSS_COLORARG1), uint32_t(TA_TEXTURE));
    EXPECT_EQ(renderer->getTextureState(1, TSS_COLORARG2), uint32_t(TA_CURRENT));
    renderer->setTexture(0, nullptr);
    EXPECT_EQ(renderer->getTextureState(0, TSS_COLOROP), uint32_t(TOP_MODULATE));
    renderer->endScene();
}

// Whatever the stage did before a bump texture was bound comes back when it is unbound, on a
// device with the bump operations and on one without.
void checkStageRestored(Renderer* renderer)
{
    SmartPtr<Dot3Texture> dot3 = flatDot3(renderer, 4);
    SmartPtr<UVBumpTexture> uv = renderer->createUVBumpTexture();
    uv->create(4, 4, false);
    uv->getImage(0)->fill(grey(10));
    uv->generateLevels();
    // Both kinds are bound at stages 0 and 3, each stage with its own operation and arguments, so
    // a restore taken from the wrong stage would show.
    RenderTexture* const textures[2] = {dot3.get(), uv.get()};
    renderer->beginScene();
    for (RenderTexture* texture : textures) {
        for (int stage : {0, 3}) {
            SCOPED_TRACE(stage);
            const uint32_t op = stage == 0 ? uint32_t(TOP_ADD) : uint32_t(TOP_SELECTARG2);
            const uint32_t arg1 = stage == 0 ? uint32_t(TA_DIFFUSE) : uint32_t(TA_SPECULAR);
            const uint32_t arg2 = stage == 0 ? uint32_t(TA_SPECULAR) : uint32_t(TA_DIFFUSE);
            renderer->setTextureState(stage, TSS_COLOROP, op);
            renderer->setTextureState(stage, TSS_COLORARG1, arg1);
            renderer->setTextureState(stage, TSS_COLORARG2, arg2);
            renderer->setTexture(stage, texture);
            EXPECT_NE(renderer->getTextureState(stage, TSS_COLOROP), op);
            // While bound, the operation the texture needs on this device.
            const bool isDot3 = texture == textures[0];
            // Without dot3 the dot-3 texture falls back to selecting the texture; without
            // bumpMapping the du/dv texture is modulated.
            const uint32_t boundOp = isDot3 ? uint32_t(renderer->getCaps().dot3 ? TOP_DOTPRODUCT3 : TOP_SELECTARG1)
                                            : uint32_t(renderer->getCaps().bumpMapping ? TOP_BUMPENVMAP : TOP_MODULATE);
            EXPECT_EQ(renderer->getTextureState(stage, TSS_COLOROP), boundOp) << (isDot3 ? "dot-3" : "du/dv");
            renderer->setTexture(stage, nullptr);
            EXPECT_EQ(renderer->getTextureState(stage, TSS_COLOROP), op);
            EXPECT_EQ(renderer->getTextureState(stage, TSS_COLORARG1), arg1);
            EXPECT_EQ(renderer->getTextureState(stage, TSS_COLORARG2), arg2);
        }
    }
    renderer->endScene();
}

TEST_F(BumpTest, UnbindingRestoresTheStagesOwnColorOperation)
{
    // The default profile must offer both operations, so this run covers the bound operations and
    // the next covers the fallbacks.
    ASSERT_TRUE(renderer->getCaps().dot3 && renderer->getCaps().bumpMapping);
    checkStageRestored(renderer);
}

TEST_F(PlainDeviceBumpTest, UnbindingRestoresTheStagesOwnColorOperation)
{
    checkStageRestored(renderer);
}

// A bump matrix changed while the texture is bound takes effect at its next binding.
TEST_F(BumpTest, ChangedBumpMatrixIsAppliedAtTheNextBinding)
{
    SmartPtr<UVBumpTexture> uv = renderer->createUVBumpTexture();
    uv->create(4, 4, false);
    uv->getImage(0)->fill(grey(10));
    uv->generateLevels();
    auto bits = [](float f) {
        uint32_t b;
        std::memcpy(&b, &f, 4);
        return b;
    };
    renderer->beginScene();
    renderer->setTexture(0, uv.get());
    // At the first binding entry 00 is 1.0.
    EXPECT_EQ(renderer->getTextureState(0, TSS_BUMPENVMAT00), bits(1.0f));
    const float values[4] = {0.5f, -0.25f, 0.125f, 2.0f};
    for (int i = 0; i < 4; ++i)
        uv->setBumpMatrix(i, values[i]);
    // The values set while bound reach the stage only through this second binding.
    renderer->setTexture(0, uv.get());
    const TextureStageState states[4] = {TSS_BUMPENVMAT00, TSS_BUMPENVMAT01, TSS_BUMPENVMAT10, TSS_BUMPENVMAT11};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(renderer->getTextureState(0, states[i]), bits(values[i])) << i;
    renderer->setTexture(0, nullptr);
    renderer->endScene();
}

TEST_F(PlainDeviceBumpTest, WithoutTheCapabilitiesFixedLightingIsBakedIn)
{
    ASSERT_FALSE(renderer->getCaps().bumpMapping);
    ASSERT_FALSE(renderer->getCaps().dot3);
    SmartPtr<UVBumpTexture> uv = renderer->createUVBumpTexture();
    uv->create(4, 4, false);
    EXPECT_FALSE(uv->isBumpAvailable());
    ASSERT_NE(uv->getD3DTexture(), nullptr);
    // Without bump mapping the device texture is plain X8R8G8B8 instead of a du/dv format.
    EXPECT_EQ(static_cast<platform::Texture*>(uv->getD3DTexture())->format(), platform::Format::X8R8G8B8);
    uv->getImage(0)->fill(grey(77));
    uv->generateLevels();
    // Flat: V = 0, lit by (0, 1, 0) gives 0.5 -> 127.
    EXPECT_EQ(uv->getImage(0)->getPixels()[5], 0xFF7F7F7Fu);
    renderer->beginScene();
    renderer->setTexture(0, uv.get());
    EXPECT_EQ(renderer->getTextureState(0, TSS_COLOROP), uint32_t(TOP_MODULATE));
    EXPECT_EQ(renderer->getTextureState(0, TSS_COLORARG1), uint32_t(TA_TEXTURE));
    EXPECT_EQ(renderer->getTextureState(0, TSS_COLORARG2), uint32_t(TA_CURRENT));

    // Dot-3 falls back to the texture itself, baked: green 127 decodes to -1/128, 0.496 -> 126.
    SmartPtr<Dot3Texture> dot3 = flatDot3(renderer, 4);
    EXPECT_EQ(dot3->getImage(0)->getPixels()[0], 0xFF7E7E7Eu);
    renderer->setTexture(1, dot3.get());
    // Selecting the texture shows the baked lighting unchanged.
    EXPECT_EQ(renderer->getTextureState(1, TSS_COLOROP), uint32_t(TOP_SELECTARG1));
    renderer->endScene();
}

} // namespace
