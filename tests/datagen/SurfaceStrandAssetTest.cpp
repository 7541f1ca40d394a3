#include "tests/datagen/DataSetFixture.h"
#include "tests/support/PixelRegion.h"

#include "core/Image.h"
#include "scene/MeshContainer.h"
#include "scene/vrml/VrmlImport.h"
#include "tools/datagen/SurfaceStrandAssets.h"

#include <algorithm>
#include <map>
#include <string>

namespace {

using pixels::channel;

} // namespace

class SurfaceStrandAssets : public DataSetFixture {};

// The flags read only v 0..0.25 (rows 0..63 of the 256 rows): each of the four stripes
// there holds its colour in its middle row.
TEST_F(SurfaceStrandAssets, TheFlagStripesLieInTheRowsTheFlagsUse)
{
    SmartPtr<Image> kStripes = loadImage("bflag", nullptr);
    ASSERT_EQ(kStripes->getWidth(), 256);
    ASSERT_EQ(kStripes->getHeight(), 256);
    ASSERT_LE(FlagStripeBands::kStripes * FlagStripeBands::kStripeRows, 64);
    for (int s = 0; s < FlagStripeBands::kStripes; ++s) {
        const int row = s * FlagStripeBands::kStripeRows + FlagStripeBands::kStripeRows / 2;
        const std::uint32_t want = FlagStripeBands::kColors[s];
        for (int x : {8, 128, 247}) {
            const std::uint32_t got = kStripes->getPixels()[row * 256 + x];
            for (int shift : {16, 8, 0})
                EXPECT_NEAR(channel(got, shift), channel(want, shift), 12) << "stripe " << s << " x " << x;
        }
    }
    EXPECT_TRUE(capture.boxes().empty());
}

// A round picture: black outside the disc, lit inside it, a blue sky above an orange horizon,
// and green low everywhere (the bench adds the fuzzy ball again for its glow: with all three
// channels high its tangle of strands was a white blob); the chrome has bright streaks on grey.
TEST_F(SurfaceStrandAssets, TheReflectionIsRoundAndTheChromeStreaked)
{
    SmartPtr<Image> ball = loadImage("fuzzyobj_envi", nullptr);
    ASSERT_EQ(ball->getWidth(), 256);
    const std::uint32_t* p = ball->getPixels();
    for (int corner : {0, 255, 255 * 256, 255 * 256 + 255})
        EXPECT_LE(channel(p[corner], 8), 8) << corner;
    EXPECT_GE(channel(p[128 * 256 + 128], 16), 120) << "the horizon";
    EXPECT_GE(channel(p[40 * 256 + 128], 0), 100) << "the sky";
    int mostGreen = 0;
    for (int i = 0; i < 256 * 256; ++i)
        mostGreen = std::max(mostGreen, channel(p[i], 8));
    EXPECT_LE(mostGreen, 74);

    SmartPtr<Image> chrome = loadImage("chrome1", nullptr);
    ASSERT_EQ(chrome->getWidth(), 256);
    int brightest = 0, darkest = 255;
    for (int i = 0; i < 256 * 256; ++i) {
        const std::uint32_t c = chrome->getPixels()[i];
        brightest = std::max(brightest, channel(c, 8));
        darkest = std::min(darkest, channel(c, 8));
        ASSERT_NEAR(channel(c, 16), channel(c, 0), 24) << "grey (a cool tint) at " << i;
    }
    EXPECT_GE(brightest, 240);
    EXPECT_LE(darkest, 100);
}

// The flag scene as the engine builds it: the pole has triangles, and the four markers are
// spheres below it, in pairs one above the other.
TEST_F(SurfaceStrandAssets, TheFlagSceneCarriesFourMarkerSpheresOnItsPole)
{
    VrmlImport reader(nullptr);
    reader.loadVrml("flag");
    SmartPtr<MeshContainer> scene(reader.createMeshContainer());
    ASSERT_TRUE(capture.boxes().empty());
    scene->link();
    scene->update(0.0);
    std::map<std::string, Vector> spheres;
    int triangles = 0;
    for (int i = 0; i < scene->getOneMeshCount(); ++i) {
        SmartPtr<OneMesh> node = scene->getOneMesh(i);
        if (node->isSphere()) {
            spheres[node->getName().getCString()] = node->getWorldMatrix().getTranslation();
            EXPECT_EQ(node->getParent(), scene->getOneMeshByName("FlagPole").get());
        }
        if (node->getMesh())
            triangles += node->getMesh()->getTriangleCount();
    }
    EXPECT_EQ(triangles, 12);
    ASSERT_EQ(spheres.size(), 4u);
    for (const char* flag : {"flag1", "flag2"}) {
        const Vector top = spheres[std::string(flag) + "Point0"];
        const Vector bottom = spheres[std::string(flag) + "Point1"];
        EXPECT_GT(top.y - bottom.y, 100.0f) << flag;
        EXPECT_NEAR(top.x, bottom.x, 1.0f) << flag;
    }
}
