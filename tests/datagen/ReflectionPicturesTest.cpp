#include "tests/datagen/DataSetFixture.h"
#include "tests/support/PixelRegion.h"

#include "core/Image.h"

#include <algorithm>
#include <cstdlib>
#include <string>

using pixels::channel;

class ReflectionPictures : public DataSetFixture {};

// Six faces of 128 x 128, each of its own hue, darker downwards; the star's pulse cube is the
// dimmer one.
TEST_F(ReflectionPictures, EveryCubeHasSixDistinctFacesBrightestAtTheTop)
{
    static const char* const suffixes[6] = {"_LF", "_RT", "_TP", "_BM", "_FR", "_BA"};
    int brightness[3] = {0, 0, 0};
    int set = 0;
    for (const std::string cube : {"spirals_cube", "cubomat", "cubomat2"}) {
        SCOPED_TRACE(cube);
        std::uint32_t tops[6];
        for (int f = 0; f < 6; ++f) {
            SmartPtr<Image> face = loadImage((cube + suffixes[f]).c_str(), nullptr);
            ASSERT_EQ(face->getWidth(), 128);
            ASSERT_EQ(face->getHeight(), 128);
            tops[f] = pixelAt(*face, 64, 4);
            EXPECT_GT(brightest(tops[f]), brightest(pixelAt(*face, 64, 123)) + 30) << suffixes[f];
            brightness[set] = std::max(brightness[set], brightest(tops[f]));
        }
        for (int a = 0; a < 6; ++a)
            for (int b = a + 1; b < 6; ++b)
                EXPECT_GT(largestDifference(tops[a], tops[b]), 60) << suffixes[a] << suffixes[b];
        ++set;
    }
    EXPECT_LE(brightness[2] * 2, brightness[1] + 10);
    EXPECT_TRUE(capture.boxes().empty());
}

TEST_F(ReflectionPictures, ThePicturesShowWhatTheirOwnersRelyOn)
{
    const auto load = [](const char* name) { return loadImage(name, nullptr); };
    // The cube set's dark picture with its light border.
    SmartPtr<Image> ufo = load("ufonew");
    EXPECT_LE(brightest(pixelAt(*ufo, 64, 64)), 40);
    EXPECT_GE(channel(pixelAt(*ufo, 3, 64), 8), 180);
    // An azure sky over a dark navy ground, under a cyan grid. The sky, light enough that
    // Part11's unlit object reads lit where it reflects it, reaches down past the middle
    // (every row to row 148 at a luma of 120 or more), with a light band along the top and a
    // light streak across it; the ground is dark and its grid lines light. Red, the darkest
    // channel, stays at 70 or less everywhere: the bench draws the object under the glow,
    // which adds it again some two and a half times, and so keeps every pixel of it short of
    // white (red short of 250) while green and blue run full.
    SmartPtr<Image> tronic = load("tronic");
    const std::uint32_t band = pixelAt(*tronic, 16, 4), streak = pixelAt(*tronic, 16, 80),
                        azure = pixelAt(*tronic, 16, 100), navy = pixelAt(*tronic, 16, 200);
    for (int y = 2; y <= 148; y += 2)
        EXPECT_GE(pixels::luma(pixelAt(*tronic, 16, y)), 120.0) << y;
    for (const std::uint32_t light : {band, streak})
        EXPECT_GE(pixels::luma(light), pixels::luma(azure) + 25.0);
    EXPECT_GT(channel(azure, 0), channel(azure, 16) + 150);
    EXPECT_LE(brightest(navy), 80);
    EXPECT_GT(channel(pixelAt(*tronic, 0, 200), 8), channel(navy, 8) + 50);
    int reddest = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            reddest = std::max(reddest, channel(pixelAt(*tronic, x, y), 16));
    EXPECT_LE(reddest, 70);
    SmartPtr<Image> fine = load("tronic3");
    const std::uint32_t fineCell = pixelAt(*fine, 16, 16);
    EXPECT_GE(channel(fineCell, 0), 180);
    EXPECT_GT(channel(fineCell, 0), channel(fineCell, 16) + 100);
    EXPECT_GE(channel(pixelAt(*fine, 1, 16), 16), 170);
    EXPECT_GE(channel(pixelAt(*fine, 1, 16), 8), 240);
    // A colour checker inside a white border, perforated: between the holes the patches keep
    // their colours.
    SmartPtr<Image> tunnel = load("tunnel");
    EXPECT_GE(channel(pixelAt(*tunnel, 4, 128), 16), 230);
    EXPECT_GT(largestDifference(pixelAt(*tunnel, 44, 44), pixelAt(*tunnel, 100, 44)), 40);
    EXPECT_GE(brightest(pixelAt(*tunnel, 44, 44)), 150);
    EXPECT_LE(brightest(pixelAt(*tunnel, 48, 48)), 20) << "a hole";
    // The torus stripes tile: the top and bottom rows differ as neighbouring stripes, and the
    // pattern repeats after half the picture.
    SmartPtr<Image> torus = load("torus");
    EXPECT_LE(largestDifference(pixelAt(*torus, 10, 16), pixelAt(*torus, 10, 144)), 6);
    EXPECT_GT(largestDifference(pixelAt(*torus, 10, 16), pixelAt(*torus, 10, 48)), 40);
    // The stripes are dark: the glow adds them again about two and a half times.
    for (int y = 0; y < 256; y += 8)
        EXPECT_LE(brightest(pixelAt(*torus, 10, y)), 100) << y;
    // A ball on black for the sphere map; for the torus's cube, which its light shows as it
    // stands, mid-tones: a blue sky, dark ground below, a highlight short of white.
    SmartPtr<Image> ball = load("spirals_envi");
    EXPECT_LE(brightest(pixelAt(*ball, 2, 2)), 10);
    EXPECT_GE(brightest(pixelAt(*ball, 128, 128)), 100);
    SmartPtr<Image> spec = load("torus_spec");
    const std::uint32_t sky = pixelAt(*spec, 200, 20), ground = pixelAt(*spec, 200, 240), glint = pixelAt(*spec, 96, 70);
    EXPECT_GT(channel(sky, 0), channel(sky, 16) + 40);
    EXPECT_LE(brightest(ground), 70);
    EXPECT_GE(brightest(glint), 200);
    int whitest = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            whitest = std::max(whitest, brightest(pixelAt(*spec, x, y)));
    EXPECT_LE(whitest, 240);
    for (const SmartPtr<Image>& image : {ball, torus, spec, tronic, tunnel})
        EXPECT_EQ(image->getWidth(), 256);
    EXPECT_TRUE(capture.boxes().empty());
}

// The test bench's relief reads "TUNNEL" at 32 x 32 (one pixel in eight each way) and lights
// its boxes thirteen times white: every pixel it takes lies in a hole of the perforation, dark
// enough that a box's face stays below white, and still of its patch's hue.
TEST_F(ReflectionPictures, TheReliefReadsTheTunnelCheckerInItsHoles)
{
    const String alpha("QV-LOGO1U");
    SmartPtr<Image> relief = loadImage("TUNNEL", &alpha, 32, 32);
    ASSERT_EQ(relief->getWidth(), 32);
    int darkest = 255, lightest = 0, reddish = 0, bluish = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const std::uint32_t p = pixelAt(*relief, x, y);
            darkest = std::min(darkest, brightest(p));
            lightest = std::max(lightest, brightest(p));
            reddish += channel(p, 16) > channel(p, 0) + 2;
            bluish += channel(p, 0) > channel(p, 16) + 2;
        }
    EXPECT_LE(lightest, 255 / 13);
    EXPECT_GE(darkest, 1);
    EXPECT_GE(reddish, 32);
    EXPECT_GE(bluish, 32);
    EXPECT_TRUE(capture.boxes().empty());
}
