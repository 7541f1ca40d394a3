/*
 * Reads the presentation's generated data the way the presentation does and checks what it depends
 * on: the text blocks with their roll characters and timing, one event of each kind in the timing
 * script, the named nodes, sign scale and camera distance of the scene, and the shape of the
 * BumpGlow spot. The reading tests also require capture.boxes() to stay empty.
 */
#include "tests/datagen/DataSetFixture.h"

#include "core/Image.h"
#include "modes/TextObjects.h"
#include "modes/TextRoll.h"
#include "modes/TimingScriptFile.h"
#include "scene/MeshContainer.h"
#include "scene/nodes/OneCamera.h"
#include "scene/nodes/OneMesh.h"
#include "scene/vrml/VrmlImport.h"
#include "tools/datagen/PresentationAssets.h"

#include <cmath>
#include <set>

class PresentationAssets : public DataSetFixture {};

// The texts as the presentation reads them: two blocks named like the scene's signs, every
// character one the texts can roll through.
TEST_F(PresentationAssets, TheTextsStandOnTheSignsInTheRollAlphabet)
{
    SmartPtr<TextObjects> texts = new TextObjects();
    texts->read("texte");
    ASSERT_TRUE(capture.boxes().empty());
    ASSERT_EQ(texts->getBlockCount(), 2);
    EXPECT_EQ(texts->getBlock(0).name, "Sign01");
    EXPECT_EQ(texts->getBlock(1).name, "Sign02");
    for (int b = 0; b < 2; ++b) {
        const TextDescriptor& block = texts->getBlock(b);
        // At least two entries per block, so the start-time ordering check below always compares
        // something.
        ASSERT_GE(block.getEntryCount(), 2);
        for (int e = 0; e < block.getEntryCount(); ++e) {
            const TextDescriptorEntry& entry = block.getEntry(e);
            EXPECT_FALSE(entry.text.isEmpty());
            for (int k = 0; k < entry.text.getLength(); ++k) {
                // A negative alphabetIndex means the character has no place in the roll's
                // alphabet.
                EXPECT_GE(TextRoll::alphabetIndex(entry.text[k]), 0) << entry.text.getCString();
            }
            if (e > 0) {
                // Start times must rise strictly within a block; two entries with equal times
                // fail.
                EXPECT_GT(entry.startTime, block.getEntry(e - 1).startTime);
            }
        }
    }
    // The first sign's second text rolls in from 5 s for 1.5 s.
    EXPECT_EQ(texts->getBlock(0).getEntry(1).text, "WORLD 2");
    EXPECT_EQ(texts->getBlock(0).getEntry(1).startTime, 5.0f);
    EXPECT_EQ(texts->getBlock(0).getEntry(1).rollDuration, 1.5f);
}

TEST_F(PresentationAssets, TheTimingScriptHoldsEveryKindOfEventOnce)
{
    SmartPtr<TimingScriptFile> script = new TimingScriptFile();
    script->read("script");
    ASSERT_TRUE(capture.boxes().empty());
    std::multiset<int> kinds;
    for (int i = 0; i < script->getEventCount(); ++i)
        kinds.insert(script->getEvent(i).kind);
    // A count of exactly one per kind from CAMERA through END catches both missing and repeated
    // kinds; the loop relies on those kinds being consecutive values.
    for (int kind = TimeStamp::CAMERA; kind <= TimeStamp::END; ++kind)
        EXPECT_EQ(kinds.count(kind), 1u) << kind;
    EXPECT_EQ(script->getEventCount(), 8);
    EXPECT_EQ(script->getEvent(script->getEventCount() - 1).kind, TimeStamp::END);
}

TEST_F(PresentationAssets, TheSceneHoldsTheNamedObjectsAndTheCameraTwoUnitsAway)
{
    VrmlImport reader(nullptr);
    reader.loadVrml("presentScene");
    SmartPtr<MeshContainer> scene(reader.createMeshContainer());
    scene->link();
    ASSERT_TRUE(capture.boxes().empty());
    for (const char* name : {"Sign01", "Sign02", "rotes_bar", "billboard01", "alpha01", "Box01"}) {
        SmartPtr<OneMesh> node = scene->getOneMeshByName(name);
        ASSERT_TRUE(node) << name;
        ASSERT_TRUE(node->getMesh()) << name;
        EXPECT_GT(node->getMesh()->getTriangleCount(), 0) << name;
    }
    // The signs carry their scale, which the texts take on.
    const Matrix sign = scene->getOneMeshByName("Sign01")->getWorldMatrix();
    // The length of the first matrix row is the scale along x whatever the rotation: a uniform
    // scale s combined with any rotation still gives s.
    EXPECT_NEAR(std::sqrt(sign.m[0][0] * sign.m[0][0] + sign.m[0][1] * sign.m[0][1] + sign.m[0][2] * sign.m[0][2]),
                PresentSceneLayout::kSignScale, 1e-5f);
    SmartPtr<OneCamera> camera = scene->getOneCameraByName("Camera01");
    ASSERT_TRUE(camera);
    EXPECT_NEAR(camera->getPosition().length(), 2.0f, 0.05f);
    EXPECT_TRUE(capture.boxes().empty());
}

TEST_F(PresentationAssets, BumpGlowIsASoftRoundSpot)
{
    SmartPtr<Image> picture = loadImage("BumpGlow", nullptr);
    ASSERT_EQ(picture->getWidth(), 64);
    ASSERT_EQ(picture->getHeight(), 64);
    // Only the lowest byte of each pixel is read.
    const auto level = [&](int x, int y) { return int(picture->getPixels()[y * 64 + x] & 0xFFu); };
    EXPECT_GT(level(32, 32), 230);
    // Falling off alike in every direction, without an edge, to black at the rim.
    EXPECT_NEAR(level(32 + 12, 32), level(32, 32 + 12), 6);
    EXPECT_LT(level(32 + 12, 32), level(32 + 6, 32));
    // Lower at 12 than at 6 but still above 30 there: the fall-off is gradual, not a hard disc
    // edge.
    EXPECT_GT(level(32 + 12, 32), 30);
    // The corners (0,0) and (63,63) and the right edge's midpoint must be near black.
    for (int corner : {0, 63})
        EXPECT_LT(level(corner, corner), 6);
    EXPECT_LT(level(63, 32), 6);
}
