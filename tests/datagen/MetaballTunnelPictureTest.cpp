#include "tests/datagen/DataSetFixture.h"

#include "core/Image.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

class MetaballTunnelPictures : public DataSetFixture {};

// Grey heights that vary (so the dot-3 normals do) and tile without a seam.
TEST_F(MetaballTunnelPictures, TheBumpPictureIsGreyVariedAndTiles)
{
    SmartPtr<Image> bumps = loadImage("metaballs_bump", nullptr);
    ASSERT_EQ(bumps->getWidth(), 256);
    ASSERT_EQ(bumps->getHeight(), 256);
    int lowest = 255, highest = 0, seam = 0, inner = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const Rgb p = rgbAt(*bumps, x, y);
            ASSERT_LE(std::abs(p.r - p.g) + std::abs(p.g - p.b), 6) << x << ", " << y;
            lowest = std::min(lowest, p.g);
            highest = std::max(highest, p.g);
        }
    for (int i = 0; i < 256; ++i) {
        seam = std::max({seam, std::abs(rgbAt(*bumps, 255, i).g - rgbAt(*bumps, 0, i).g),
                         std::abs(rgbAt(*bumps, i, 255).g - rgbAt(*bumps, i, 0).g)});
        inner = std::max(inner, std::abs(rgbAt(*bumps, 127, i).g - rgbAt(*bumps, 128, i).g));
    }
    EXPECT_LT(lowest, 110);
    EXPECT_GT(highest, 180);
    EXPECT_LE(seam, inner + 4) << "the edges meet like neighbouring pixels";
    EXPECT_TRUE(capture.boxes().empty());
}

// A round picture: black beyond the circle, a bright highlight at the upper left, a cyan sky
// over a darker ground. Red stays low everywhere: the test bench hangs the whole picture on
// its flag and adds the flag again for its glow, which made a sky-white ball a white flag.
TEST_F(MetaballTunnelPictures, TheSpikeSphereMapIsARoundShinyBall)
{
    SmartPtr<Image> ball = loadImage("spikes", nullptr);
    ASSERT_EQ(ball->getWidth(), 256);
    ASSERT_EQ(ball->getHeight(), 256);
    for (const auto& corner : {std::pair<int, int>{2, 2}, {253, 2}, {2, 253}, {253, 253}}) {
        const Rgb p = rgbAt(*ball, corner.first, corner.second);
        EXPECT_LT(p.r + p.g + p.b, 20) << corner.first << ", " << corner.second;
    }
    const Rgb highlight = rgbAt(*ball, 128 - 45, 128 - 51);
    const Rgb lowerRight = rgbAt(*ball, 128 + 45, 128 + 51);
    EXPECT_GT(highlight.g + highlight.b, 2 * 200);
    EXPECT_LT(lowerRight.r + lowerRight.g + lowerRight.b, 3 * 60);
    const Rgb middle = rgbAt(*ball, 128, 128);
    EXPECT_GT(middle.r + middle.g + middle.b, 3 * 60);
    const Rgb sky = rgbAt(*ball, 128, 40);
    EXPECT_GT(sky.g, 2 * sky.r);
    EXPECT_GT(sky.b, 2 * sky.r);
    int mostRed = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            mostRed = std::max(mostRed, rgbAt(*ball, x, y).r);
    EXPECT_LE(mostRed, 52);
}
