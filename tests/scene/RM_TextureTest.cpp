/*
 * Tests for the texture manager that the fixture provides as `textures`. They cover lower-cased,
 * per-kind caching; power-of-two sizing clamped to device limits; "+" names that join a colour
 * picture with an alpha picture; the nomipmap rule; sphere and cube loading; black fallbacks for
 * missing files; and the global manager. Each test writes small JPEGs through the fixture, asks
 * the manager for a texture, then checks the images, the entry table and the captured log lines or
 * boxes.
 */
#include "tests/support/SceneFixture.h"

#include "platform/gfx/GfxProfile.h"
#include "render/Renderer.h"

namespace {

using RM_TextureTest = SceneFixture;

// A device whose textures are at most 256 x 128.
class SmallDeviceTextureTest : public SceneFixture {
protected:
    // Lowers the fixture's device caps before the manager is built, so a 300 x 200 picture that
    // would grow to 512 x 256 is cut down to 256 x 128 instead.
    void adjustProfile(platform::GfxProfile& profile) override
    {
        profile.caps.maxTextureWidth = 256;
        profile.caps.maxTextureHeight = 128;
    }
};

// Reads one 8-bit channel of a packed pixel: channel(0xFF2040C0, 0) is 0xC0, channel(0xFF2040C0,
// 16) is 0x20 and shift 24 gives the top byte, 0xFF.
int channel(std::uint32_t pixel, int shift) { return int((pixel >> shift) & 255); }

} // namespace

// Lookups fold case, so "Wall" and "wall" hit one entry, and the stored name is the lower-cased
// one.
TEST_F(RM_TextureTest, NamesAreLowerCasedAndCachedOncePerKind)
{
    writeJpeg("wall", 4, 4, 0xFF808080u);
    SmartPtr<Texture> a = textures.getTexture("Wall");
    SmartPtr<Texture> b = textures.getTexture("wall");
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    ASSERT_EQ(textures.getEntryCount(), 1);
    EXPECT_EQ(textures.getEntry(0).name, "wall");
    EXPECT_EQ(textures.getEntry(0).kind, TextureContainer::KIND_PLAIN);

    // The same name as another kind is an entry of its own.
    SmartPtr<SphereTexture> sphere = textures.getSphereTexture("WALL");
    ASSERT_EQ(textures.getEntryCount(), 2);
    EXPECT_EQ(textures.getEntry(1).kind, TextureContainer::KIND_SPHERE);
    EXPECT_NE(static_cast<Texture*>(sphere.get()), a.get());
    EXPECT_EQ(textures.getSphereTexture("wall"), sphere);
}

TEST_F(RM_TextureTest, PlainTexturesGrowToPowersOfTwo)
{
    struct Case {
        int w, h, textureW, textureH;
    };
    // Each side is rounded up on its own to the next power of two: 300 x 200 gives 512 x 256, 65 x
    // 33 gives 128 x 64, 1 x 3 gives 1 x 4, and 64 x 64 stays as it is.
    for (const Case& c : {Case{300, 200, 512, 256}, Case{64, 64, 64, 64}, Case{1, 3, 1, 4}, Case{65, 33, 128, 64}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const std::string name = "p" + std::to_string(c.w) + "x" + std::to_string(c.h);
        writeJpeg(name, c.w, c.h, 0xFF2040C0u);
        SmartPtr<Texture> t = textures.getTexture(name.c_str());
        ASSERT_TRUE(t && t->getImage(0));
        EXPECT_EQ(t->getImage(0)->getWidth(), c.textureW);
        EXPECT_EQ(t->getImage(0)->getHeight(), c.textureH);
        EXPECT_TRUE(t->hasMipmaps());
        // Scaled, not padded: the far corner has the picture's colour.
        const std::uint32_t corner = t->getImage(0)->getPixels()[c.textureW * c.textureH - 1];
        EXPECT_NEAR(channel(corner, 0), 0xC0, 6);
        const SmartPtr<Image> last = t->getImage(t->getImageCount() - 1);
        // The mip chain runs down to a single pixel even for non-square sizes such as 1 x 4.
        EXPECT_EQ(last->getWidth() * last->getHeight(), 1);
    }
}

TEST_F(SmallDeviceTextureTest, PlainTexturesAreClampedToTheDeviceLimits)
{
    writeJpeg("big", 300, 200, 0xFF808080u);
    SmartPtr<Texture> t = textures.getTexture("big");
    ASSERT_TRUE(t && t->getImage(0));
    EXPECT_EQ(t->getImage(0)->getWidth(), 256);
    EXPECT_EQ(t->getImage(0)->getHeight(), 128);
}

TEST_F(RM_TextureTest, PlusNamesAColorAndAnAlphaPicture)
{
    writeJpeg("glow", 8, 8, 0xFFFF0000u);
    writeJpeg("glowmask", 8, 8, 0xFF808080u);
    // The colour comes from glow (red) and the alpha from glowmask (grey 0x80), under the whole
    // string as one entry.
    SmartPtr<Texture> both = textures.getTexture("glow+glowmask");
    SmartPtr<Texture> color = textures.getTexture("glow");
    ASSERT_TRUE(both && color);
    EXPECT_NE(both, color);
    // Only two entries: loading the halves for the "+" name does not add entries of their own, so
    // "glow" is new here.
    ASSERT_EQ(textures.getEntryCount(), 2);
    EXPECT_EQ(textures.getEntry(0).name, "glow+glowmask");
    const std::uint32_t p = both->getImage(0)->getPixels()[0];
    EXPECT_NEAR(channel(p, 24), 0x80, 4);
    EXPECT_NEAR(channel(p, 16), 0xFF, 4);
    EXPECT_EQ(channel(color->getImage(0)->getPixels()[0], 24), 0xFF);
}

// A name with dots is its own picture, in either half of a "+" name: wall.v2.jpg, not wall.jpg.
TEST_F(RM_TextureTest, ANameWithDotsIsItsOwnPicture)
{
    writeJpeg("wall", 8, 8, 0xFF0000FFu);
    writeJpeg("wall.v2", 8, 8, 0xFFFF0000u);
    writeJpeg("mask.v2", 8, 8, 0xFF808080u);
    SmartPtr<Texture> plain = textures.getTexture("Wall.v2");
    SmartPtr<Texture> both = textures.getTexture("wall.v2+mask.v2");
    ASSERT_TRUE(plain && both);
    const std::uint32_t p = plain->getImage(0)->getPixels()[0];
    // Red 0xFF with no blue shows wall.v2 was read; plain "wall" is blue (0xFF0000FF).
    EXPECT_NEAR(channel(p, 16), 0xFF, 4);
    EXPECT_NEAR(channel(p, 0), 0x00, 4);
    const std::uint32_t q = both->getImage(0)->getPixels()[0];
    EXPECT_NEAR(channel(q, 16), 0xFF, 4);
    EXPECT_NEAR(channel(q, 24), 0x80, 4);
    // No box was raised, so every dotted file was found.
    EXPECT_TRUE(capture.boxes().empty());
}

TEST_F(RM_TextureTest, NomipmapInTheNameOrTheSwitchGivesOneLevel)
{
    writeJpeg("loadingscreen_bar_nomipmap", 16, 16, 0xFF808080u);
    writeJpeg("loadingscreen_bar_fade_nomipmap", 16, 16, 0xFF808080u);
    writeJpeg("plain", 16, 16, 0xFF808080u);
    writeJpeg("other", 16, 16, 0xFF808080u);
    // The nomipmap marker in either half of a "+" name is enough for a single level.
    EXPECT_EQ(textures.getTexture("LoadingScreen_bar_nomipmap+LoadingScreen_bar_fade_nomipmap")->getImageCount(), 1);
    EXPECT_EQ(textures.getTexture("plain+LoadingScreen_bar_fade_nomipmap")->getImageCount(), 1);
    // Without the marker a 16 x 16 picture keeps five levels: 16, 8, 4, 2 and 1.
    EXPECT_EQ(textures.getTexture("plain")->getImageCount(), 5);
    // The switch applies only to textures made while it is on.
    textures.setNoMipmap(true);
    EXPECT_EQ(textures.getTexture("other")->getImageCount(), 1);
    textures.setNoMipmap(false);
    // Cached as it was made.
    EXPECT_EQ(textures.getTexture("other")->getImageCount(), 1);
}

TEST_F(RM_TextureTest, SphereTexturesKeepTheirOwnSize)
{
    writeJpeg("ball", 48, 40, 0xFF808080u);
    SmartPtr<SphereTexture> ball = textures.getSphereTexture("ball");
    ASSERT_TRUE(ball && ball->getImage(0));
    // Sphere textures are neither rounded up nor scaled: 48 x 40 stays 48 x 40.
    EXPECT_EQ(ball->getImage(0)->getWidth(), 48);
    EXPECT_EQ(ball->getImage(0)->getHeight(), 40);
    EXPECT_TRUE(ball->hasMipmaps());
}

TEST_F(RM_TextureTest, CubeFacesComeFromSixFilesAtMost256Wide)
{
    const char* suffixes[6] = {"_lf", "_rt", "_tp", "_bm", "_fr", "_ba"};
    for (int i = 0; i < 6; ++i)
        writeJpeg(std::string("sky") + suffixes[i], 512, 512, 0xFF000000u | std::uint32_t(i * 40) << 16);
    SmartPtr<CubeTexture> sky = textures.getCubeTexture("Sky");
    ASSERT_TRUE(sky);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(sky->getImage(i));
        // 512-wide faces are scaled down to 256.
        EXPECT_EQ(sky->getImage(i)->getWidth(), 256);
        EXPECT_NEAR(channel(sky->getImage(i)->getPixels()[0], 16), i * 40, 4);
    }
    // Square power-of-two faces raise no size message.
    EXPECT_FALSE(capture.contains("RM_Texture::loadCubeTextureIntern - cubeTextureSize must be both powers of two best "
                                  "is 256:sky"));

    // The same name as a plain texture is another entry.
    writeJpeg("sky", 8, 8, 0xFF808080u);
    SmartPtr<Texture> plain = textures.getTexture("sky");
    ASSERT_EQ(textures.getEntryCount(), 2);
    EXPECT_EQ(textures.getEntry(0).kind, TextureContainer::KIND_CUBE);
    EXPECT_EQ(textures.getEntry(1).kind, TextureContainer::KIND_PLAIN);
    EXPECT_EQ(textures.getCubeTexture("sky"), sky);
}

TEST_F(RM_TextureTest, CubeFacesOfOtherSizesAreReportedAndScaled)
{
    const char* suffixes[6] = {"_LF", "_RT", "_TP", "_BM", "_FR", "_BA"};
    for (int i = 0; i < 6; ++i)
        writeJpeg(std::string("room") + suffixes[i], i == 2 ? 32 : 64, 64, 0xFF808080u);
    SmartPtr<CubeTexture> room = textures.getCubeTexture("room");
    ASSERT_TRUE(room);
    // Face 2 is not square, face 3 is not as wide as face 2.
    EXPECT_EQ(capture.count("RM_Texture::loadCubeTextureIntern - cubeTextureSize must be both powers of two best is "
                            "256:room"),
              2);
    // The odd face is scaled to the width of the others.
    EXPECT_EQ(room->getImage(2)->getWidth(), 64);
}

TEST_F(RM_TextureTest, MissingFileGivesAnOpaqueBlackTexture)
{
    SmartPtr<Texture> missing = textures.getTexture("nowhere");
    ASSERT_TRUE(missing && missing->getImage(0));
    // A fallback still gets a device texture, so callers can bind it like any other.
    EXPECT_NE(missing->getD3DTexture(), nullptr);
    const Image& top = *missing->getImage(0);
    for (int i = 0; i < top.getWidth() * top.getHeight(); ++i)
        EXPECT_EQ(top.getPixels()[i], 0xFF000000u);
    // The missing file is reported through a box.
    EXPECT_FALSE(capture.boxes().empty());

    SmartPtr<CubeTexture> cube = textures.getCubeTexture("nowhere");
    ASSERT_TRUE(cube && cube->getImage(5));
    EXPECT_EQ(cube->getImage(5)->getPixels()[0], 0xFF000000u);
    SmartPtr<SphereTexture> sphere = textures.getSphereTexture("nowhere+nothing");
    ASSERT_TRUE(sphere && sphere->getImage(0));
    // Only the colour bits are checked, because the alpha of a "+" pair with no mask picture is
    // not pinned down here.
    EXPECT_EQ(sphere->getImage(0)->getPixels()[0] & 0xFFFFFFu, 0u);
}

TEST_F(RM_TextureTest, WithoutARendererNothingIsMade)
{
    // A default-built manager has no renderer, so every getter returns null and nothing is cached.
    RM_Texture detached;
    EXPECT_FALSE(detached.getTexture("wall"));
    EXPECT_FALSE(detached.getCubeTexture("wall"));
    EXPECT_FALSE(detached.getSphereTexture("wall"));
    EXPECT_EQ(detached.getEntryCount(), 0);
}

TEST_F(RM_TextureTest, GlobalManagerIsTheInstalledOne)
{
    EXPECT_EQ(&RM_Texture::global(), &textures);
    RM_Texture other;
    // setGlobal returns the manager that was installed before it.
    EXPECT_EQ(RM_Texture::setGlobal(&other), &textures);
    EXPECT_EQ(&RM_Texture::global(), &other);
    EXPECT_EQ(RM_Texture::setGlobal(nullptr), &other);
    // None installed: the program's own, the same every time.
    RM_Texture& builtIn = RM_Texture::global();
    EXPECT_NE(&builtIn, &textures);
    EXPECT_EQ(&RM_Texture::global(), &builtIn);
    // Puts the fixture's manager back as the global one, so the state this test changed does not
    // outlive it.
    RM_Texture::setGlobal(&textures);
}
