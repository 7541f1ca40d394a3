#include "tests/datagen/DataSetFixture.h"
#include "tests/support/PixelRegion.h"

#include "core/Image.h"
#include "scene/MeshContainer.h"
#include "scene/nodes/OneCamera.h"
#include "scene/nodes/OneMesh.h"
#include "scene/vrml/VrmlImport.h"
#include "tools/datagen/PicturePainter.h"
#include "tools/datagen/PixelFont.h"
#include "tools/datagen/SectionAssets.h"

#include <cmath>

namespace {

class SectionAssets : public DataSetFixture {};

using pixels::channel;

} // namespace

// Each logo letter is its glyph of the pixel font, four pixels a dot, centred, grey on black:
// the relief reads its alpha, a low grey (low boxes).
TEST_F(SectionAssets, TheLogoLettersAreTheirGlyphs)
{
    for (char letter : {'Q', 'U', 'I', 'L', 'N', 'E', 'S', 'T'}) {
        const String name = String("QV-LOGO1") + letter;
        SmartPtr<Image> image = loadImage(name + "C", &name, 32, 32);
        ASSERT_EQ(image->getWidth(), 32) << letter;
        constexpr int kDot = 4, kLeft = (32 - PixelFont::kWidth * kDot) / 2, kTop = (32 - PixelFont::kTallHeight * kDot) / 2;
        for (int y = 0; y < PixelFont::kTallHeight; ++y)
            for (int x = 0; x < PixelFont::kWidth; ++x) {
                const int a = int(image->getPixels()[(kTop + y * kDot + 2) * 32 + kLeft + x * kDot + 2] >> 24);
                EXPECT_NEAR(a, PixelFont::tallPixel(letter, x, y) ? kLogoLetterGrey : 0, 12)
                    << letter << " " << x << "," << y;
            }
        EXPECT_LT(int(image->getPixels()[0] >> 24), 12) << letter;
    }
    EXPECT_TRUE(capture.boxes().empty());
}

// The colour pictures: on the letter's dots a diagonal ramp, each letter its own, dark enough
// that the relief's light (three times white) over Part1's flashing background leaves it a
// colour; black off the letter, so the flat boxes around it add nothing.
TEST_F(SectionAssets, TheLetterColorsAreDarkRampsOnTheLetter)
{
    const char* const letters = "QUILLNEST";
    constexpr int kDot = 4, kLeft = (32 - PixelFont::kWidth * kDot) / 2, kTop = (32 - PixelFont::kTallHeight * kDot) / 2;
    for (int place = 0; place < 9; ++place) {
        if (place == 4)
            continue; // the second L shares the first one's picture
        const char letter = letters[place];
        SmartPtr<Image> image = loadImage(String("QV-LOGO1") + letter + "C", nullptr);
        ASSERT_EQ(image->getWidth(), 32);
        const LetterRamp ramp = logoLetterRamp(place);
        for (int shift : {0, 8, 16}) {
            EXPECT_LE(channel(ramp.from, shift), 48) << letter;
            EXPECT_LE(channel(ramp.to, shift), 48) << letter;
        }
        for (int y = 0; y < PixelFont::kTallHeight; ++y)
            for (int x = 0; x < PixelFont::kWidth; ++x) {
                const int px = kLeft + x * kDot + 2, py = kTop + y * kDot + 2;
                const std::uint32_t color = image->getPixels()[py * 32 + px];
                const std::uint32_t expected = PicturePainter::mix(ramp.from, ramp.to, double(px + py) / 62.0);
                for (int shift : {0, 8, 16})
                    EXPECT_NEAR(channel(color, shift), PixelFont::tallPixel(letter, x, y) ? channel(expected, shift) : 0, 12)
                        << letter << " " << x << "," << y;
            }
    }
    EXPECT_NE(logoLetterRamp(0).from, logoLetterRamp(8).from);
}

// The arch: nine boxes below one swinging node, a camera, a looping timer that turns the arch.
TEST_F(SectionAssets, TheArchSwingsOnItsTimer)
{
    VrmlImport reader(nullptr);
    reader.loadVrml("hakenbogen");
    SmartPtr<MeshContainer> scene(reader.createMeshContainer());
    scene->link();
    EXPECT_TRUE(capture.boxes().empty());
    ASSERT_GE(scene->getOneMeshCount(), 9);
    ASSERT_EQ(scene->getOneCameraCount(), 1);
    ASSERT_EQ(scene->getOneTimerCount(), 1);
    ASSERT_EQ(scene->getRotationInterPolatorCount(), 1);
    SmartPtr<OneMesh> box = scene->getOneMeshByName("Box0");
    ASSERT_TRUE(box);
    scene->startTimers(0.0);
    scene->update(0.0);
    const Vector rest = box->getWorldMatrix().getTranslation();
    scene->update(1.5);
    const Vector swung = box->getWorldMatrix().getTranslation();
    EXPECT_GT(std::fabs(rest.z - swung.z), 0.5f) << "a quarter cycle turns the arch";
    scene->update(6.0);
    const Vector back = box->getWorldMatrix().getTranslation();
    EXPECT_NEAR(back.z, rest.z, 1e-3f);
    // The camera stands in front of the arch, within the fog's reach (16 engine units).
    const Vector eye = scene->getOneCamera(0)->getMatrix().getTranslation();
    EXPECT_GT(eye.length(), 4.0f);
    EXPECT_LT(eye.length(), 12.0f);
}
