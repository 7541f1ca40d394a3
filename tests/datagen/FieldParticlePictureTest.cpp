#include "tests/datagen/DataSetFixture.h"

#include "core/Image.h"

class FieldParticlePictures : public DataSetFixture {};

// The dust dot and the glow sprite are bright in the middle and black at the rim; white is
// white all over; the cyclotron's pair gives white with a disc of alpha, opaque in the middle
// and below its alpha test's reference (3) at the rim.
TEST_F(FieldParticlePictures, DotsSpriteWhiteAndTheDiscAlpha)
{
    for (const char* name : {"particle_dust", "particle_alpha"}) {
        SCOPED_TRACE(name);
        SmartPtr<Image> dot = loadImage(name, nullptr);
        ASSERT_EQ(dot->getWidth(), 64);
        ASSERT_EQ(dot->getHeight(), 64);
        EXPECT_GE(greyAt(*dot, 32, 32), 235);
        EXPECT_LE(greyAt(*dot, 0, 0), 4);
        EXPECT_LE(greyAt(*dot, 63, 32), 8);
        EXPECT_EQ(alphaAt(*dot, 32, 32), 255) << "a JPEG is opaque";
    }
    // The sprite has a sharper core than the dust dot and a faint halo reaching farther.
    SmartPtr<Image> dust = loadImage("particle_dust", nullptr);
    SmartPtr<Image> sprite = loadImage("particle_alpha", nullptr);
    EXPECT_LT(greyAt(*sprite, 32 + 13, 32) + 20, greyAt(*dust, 32 + 13, 32));
    EXPECT_GT(greyAt(*sprite, 32 + 27, 32), greyAt(*dust, 32 + 27, 32) + 3);

    SmartPtr<Image> white = loadImage("solid_white", nullptr);
    ASSERT_EQ(white->getWidth(), 64);
    for (int y : {0, 31, 63})
        for (int x : {0, 31, 63})
            EXPECT_GE(greyAt(*white, x, y), 250);

    const String alphaName("particleAbove");
    SmartPtr<Image> disc = loadImage("solid_white", &alphaName);
    ASSERT_EQ(disc->getWidth(), 64);
    EXPECT_GE(greyAt(*disc, 32, 32), 250);
    EXPECT_GE(alphaAt(*disc, 32, 32), 240);
    EXPECT_NEAR(alphaAt(*disc, 32 + 16, 32), 128, 12) << "half way out, half the alpha";
    EXPECT_LE(alphaAt(*disc, 63, 32), 8);
    EXPECT_LE(alphaAt(*disc, 1, 1), 3);
    EXPECT_TRUE(capture.boxes().empty());
}
