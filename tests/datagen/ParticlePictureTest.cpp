#include "tests/datagen/DataSetFixture.h"

#include "core/Image.h"

#include <cmath>

class ParticlePictures : public DataSetFixture {};

// The fountain's glow is brightest in the middle and falls to black at the rim, its light held
// in the middle: a tenth of the peak at most from half the half side out and black from 0.8
// (a spark drawn 20 units wide is then a point of light, not a disc); the bubble is a ring
// brighter than its middle and than the corners, amber and dim: Part7 lays 600 boxes of it
// over one another, so a ring near white washed that section out. Both are read by the names
// the effects ask for, "bubble" in lower case too.
TEST_F(ParticlePictures, GlowFallsFromTheMiddleAndTheBubbleIsARing)
{
    SmartPtr<Image> glowy = loadImage("Glowy", nullptr);
    ASSERT_EQ(glowy->getWidth(), 64);
    ASSERT_EQ(glowy->getHeight(), 64);
    int previous = 256;
    for (int x = 32; x < 64; x += 4) {
        const int level = greyAt(*glowy, x, 32);
        EXPECT_LE(level, previous + 2) << x;
        previous = level;
    }
    EXPECT_GE(greyAt(*glowy, 32, 32), 240);
    EXPECT_LE(greyAt(*glowy, 0, 0), 4);
    EXPECT_LE(greyAt(*glowy, 63, 32), 12);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const double r = std::hypot(x + 0.5 - 32.0, y + 0.5 - 32.0) / 32.0;
            if (r >= 0.5) {
                ASSERT_LE(greyAt(*glowy, x, y), r >= 0.8 ? 0 : 25) << x << ", " << y;
            }
        }

    for (const char* name : {"Bubble", "bubble"}) {
        SCOPED_TRACE(name);
        SmartPtr<Image> bubble = loadImage(name, nullptr);
        ASSERT_EQ(bubble->getWidth(), 64);
        // 0.8 of the half side: red above green above blue, the red at most a third of white.
        const int red = pixels::channel(pixelAt(*bubble, 32 + 26, 32), 16), green = pixels::channel(pixelAt(*bubble, 32 + 26, 32), 8),
                  blue = pixels::channel(pixelAt(*bubble, 32 + 26, 32), 0);
        EXPECT_GE(red, 70);
        EXPECT_LE(red, 95);
        EXPECT_GT(red, green + 15);
        EXPECT_GT(green, blue + 15);
        EXPECT_LE(pixels::channel(pixelAt(*bubble, 32, 32), 16), red / 4);
        EXPECT_LE(pixels::channel(pixelAt(*bubble, 1, 1), 16), 8);
    }
    EXPECT_TRUE(capture.boxes().empty());
}
