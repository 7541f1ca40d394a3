#include "tests/datagen/DataSetFixture.h"

#include "core/Image.h"

namespace {

int greyAt(const Image& image, int x, int y)
{
    return static_cast<int>((image.getPixels()[y * image.getWidth() + x] >> 8) & 0xFF);
}

int channelAt(const Image& image, int x, int y, int shift)
{
    return static_cast<int>((image.getPixels()[y * image.getWidth() + x] >> shift) & 0xFF);
}

} // namespace

class ParticlePictures : public DataSetFixture {};

// The fountain's glow is brightest in the middle and falls to black at the rim; the bubble is
// a ring brighter than its middle and than the corners, amber and dim: Part7 lays 600 boxes of
// it over one another, so a ring near white washed that section out. Both are read by the
// names the effects ask for, "bubble" in lower case too.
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

    for (const char* name : {"Bubble", "bubble"}) {
        SCOPED_TRACE(name);
        SmartPtr<Image> bubble = loadImage(name, nullptr);
        ASSERT_EQ(bubble->getWidth(), 64);
        // 0.8 of the half side: red above green above blue, the red at most a third of white.
        const int red = channelAt(*bubble, 32 + 26, 32, 16), green = channelAt(*bubble, 32 + 26, 32, 8),
                  blue = channelAt(*bubble, 32 + 26, 32, 0);
        EXPECT_GE(red, 70);
        EXPECT_LE(red, 95);
        EXPECT_GT(red, green + 15);
        EXPECT_GT(green, blue + 15);
        EXPECT_LE(channelAt(*bubble, 32, 32, 16), red / 4);
        EXPECT_LE(channelAt(*bubble, 1, 1, 16), 8);
    }
    EXPECT_TRUE(capture.boxes().empty());
}
