#include "tests/datagen/DataSetFixture.h"

#include "core/Image.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

int channel(std::uint32_t c, int shift) { return int((c >> shift) & 255); }
int largestDifference(std::uint32_t a, std::uint32_t b)
{
    int d = 0;
    for (int shift : {16, 8, 0})
        d = std::max(d, std::abs(channel(a, shift) - channel(b, shift)));
    return d;
}
int brightest(std::uint32_t c) { return std::max({channel(c, 16), channel(c, 8), channel(c, 0)}); }
std::uint32_t at(const Image& image, int x, int y) { return image.getPixels()[y * image.getWidth() + x]; }

} // namespace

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
            tops[f] = at(*face, 64, 4);
            EXPECT_GT(brightest(tops[f]), brightest(at(*face, 64, 123)) + 30) << suffixes[f];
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
    EXPECT_LE(brightest(at(*ufo, 64, 64)), 40);
    EXPECT_GE(channel(at(*ufo, 3, 64), 8), 180);
    // A bright grid on dark blue; light cyan lines on a mid blue (the tunnel's boxes, drawn at
    // half their colour on black, still show).
    SmartPtr<Image> tronic = load("tronic");
    const std::uint32_t cell = at(*tronic, 16, 16);
    EXPECT_LE(brightest(cell), 90);
    EXPECT_GT(channel(cell, 0), channel(cell, 16) + 30);
    EXPECT_GE(channel(at(*tronic, 1, 16), 8), 200);
    SmartPtr<Image> fine = load("tronic3");
    const std::uint32_t fineCell = at(*fine, 16, 16);
    EXPECT_GE(channel(fineCell, 0), 180);
    EXPECT_GT(channel(fineCell, 0), channel(fineCell, 16) + 100);
    EXPECT_GE(channel(at(*fine, 1, 16), 16), 170);
    EXPECT_GE(channel(at(*fine, 1, 16), 8), 240);
    // A colour checker inside a white border.
    SmartPtr<Image> tunnel = load("tunnel");
    EXPECT_GE(channel(at(*tunnel, 4, 128), 16), 230);
    EXPECT_GT(largestDifference(at(*tunnel, 40, 40), at(*tunnel, 96, 40)), 40);
    // The torus stripes tile: the top and bottom rows differ as neighbouring stripes, and the
    // pattern repeats after half the picture.
    SmartPtr<Image> torus = load("torus");
    EXPECT_LE(largestDifference(at(*torus, 10, 16), at(*torus, 10, 144)), 6);
    EXPECT_GT(largestDifference(at(*torus, 10, 16), at(*torus, 10, 48)), 40);
    // A ball on black for the sphere map; a bright highlight picture for the torus's cube.
    SmartPtr<Image> ball = load("spirals_envi");
    EXPECT_LE(brightest(at(*ball, 2, 2)), 10);
    EXPECT_GE(brightest(at(*ball, 128, 128)), 100);
    SmartPtr<Image> spec = load("torus_spec");
    EXPECT_GE(channel(at(*spec, 96, 80), 16), 245);
    EXPECT_GE(brightest(at(*spec, 200, 240)), 170);
    for (const SmartPtr<Image>& image : {ball, torus, spec, tronic, tunnel})
        EXPECT_EQ(image->getWidth(), 256);
    EXPECT_TRUE(capture.boxes().empty());
}
