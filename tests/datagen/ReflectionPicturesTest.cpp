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
    // A bright grid on dark blue; light cyan lines on a mid blue (the tunnel's boxes, drawn at
    // half their colour on black, still show).
    SmartPtr<Image> tronic = load("tronic");
    const std::uint32_t cell = pixelAt(*tronic, 16, 16);
    EXPECT_LE(brightest(cell), 90);
    EXPECT_GT(channel(cell, 0), channel(cell, 16) + 30);
    EXPECT_GE(channel(pixelAt(*tronic, 1, 16), 8), 200);
    SmartPtr<Image> fine = load("tronic3");
    const std::uint32_t fineCell = pixelAt(*fine, 16, 16);
    EXPECT_GE(channel(fineCell, 0), 180);
    EXPECT_GT(channel(fineCell, 0), channel(fineCell, 16) + 100);
    EXPECT_GE(channel(pixelAt(*fine, 1, 16), 16), 170);
    EXPECT_GE(channel(pixelAt(*fine, 1, 16), 8), 240);
    // A colour checker inside a white border.
    SmartPtr<Image> tunnel = load("tunnel");
    EXPECT_GE(channel(pixelAt(*tunnel, 4, 128), 16), 230);
    EXPECT_GT(largestDifference(pixelAt(*tunnel, 40, 40), pixelAt(*tunnel, 96, 40)), 40);
    // The torus stripes tile: the top and bottom rows differ as neighbouring stripes, and the
    // pattern repeats after half the picture.
    SmartPtr<Image> torus = load("torus");
    EXPECT_LE(largestDifference(pixelAt(*torus, 10, 16), pixelAt(*torus, 10, 144)), 6);
    EXPECT_GT(largestDifference(pixelAt(*torus, 10, 16), pixelAt(*torus, 10, 48)), 40);
    // A ball on black for the sphere map; a bright highlight picture for the torus's cube.
    SmartPtr<Image> ball = load("spirals_envi");
    EXPECT_LE(brightest(pixelAt(*ball, 2, 2)), 10);
    EXPECT_GE(brightest(pixelAt(*ball, 128, 128)), 100);
    SmartPtr<Image> spec = load("torus_spec");
    EXPECT_GE(channel(pixelAt(*spec, 96, 80), 16), 245);
    EXPECT_GE(brightest(pixelAt(*spec, 200, 240)), 170);
    for (const SmartPtr<Image>& image : {ball, torus, spec, tronic, tunnel})
        EXPECT_EQ(image->getWidth(), 256);
    EXPECT_TRUE(capture.boxes().empty());
}
