#include "app/ProgramState.h"
#include "scene/MeshContainer.h"
#include "scene/nodes/OneLight.h"
#include "tests/remix/RecordingTable.h"
#include "tests/remix/StandInFixture.h"

#include <set>
#include <string>

TEST_F(RemixOnStandInData, LoadsTheScenesAndImagesOfItsScript)
{
    Remix& r = start("revision 1\n", remixCommandTable);
    EXPECT_TRUE(capture.boxes().empty());

    ASSERT_EQ(r.scenes.getSize(), 2);
    MeshContainer* stage = r.getSceneContainer(0);
    MeshContainer* prop = r.getSceneContainer(1);
    ASSERT_NE(stage, nullptr);
    ASSERT_NE(prop, nullptr);
    EXPECT_TRUE(stage->getOneMeshByName("Box01"));
    EXPECT_TRUE(stage->getOneMeshByName("Emitter01"));
    EXPECT_TRUE(stage->getOneCameraByName("Camera01"));
    EXPECT_TRUE(prop->getOneMeshByName("Prop01"));
    ASSERT_TRUE(prop->getOneLightByName("Omni01"));
    ASSERT_TRUE(prop->getOneLightByName("Spot01"));
    EXPECT_EQ(prop->getOneLightByName("Omni01")->getType(), OneLight::TYPE_OMNI);
    EXPECT_EQ(prop->getOneLightByName("Spot01")->getType(), OneLight::TYPE_SPOT);

    ASSERT_EQ(r.imageContainers.getSize(), 2);
    const RemixImageContainer& titles = *r.imageContainers[0];
    ASSERT_EQ(titles.images.getSize(), 2);
    // The script names "title_en"; its language pair loads "title_de".
    EXPECT_EQ(titles.images[0], textures.getTexture("title_de"));
    EXPECT_EQ(titles.images[1], textures.getTexture("checker"));
    const RemixImageContainer& colors = *r.imageContainers[1];
    ASSERT_EQ(colors.images.getSize(), 2);
    EXPECT_EQ(colors.images[0], textures.getTexture("solidRed"));
    EXPECT_EQ(colors.images[1], textures.getTexture("solidGreen"));

    // Four markers in turn, then a fifth set by number, which counts the four.
    EXPECT_EQ(r.markerCount, 4);
    EXPECT_EQ(r.markers[1], 2 * 44100 + 22050);
    EXPECT_EQ(r.markers[3], 7 * 44100 + 22050);
    EXPECT_EQ(r.markers[4], 9 * 44100);
    EXPECT_EQ(r.lastMarker, 4);
}

TEST_F(RemixOnStandInData, DispatchesItsScriptInBothRevisions)
{
    // displayScene 3, animateFov 19, ISetEnabled 27, IAnimateTransparency 28, faderTo as row 1.
    for (int revision : {1, 2}) {
        start("revision " + std::to_string(revision) + "\n", recording::table());
        const std::set<int> rows = play({0.0f, 0.4f, 0.8f});
        for (int row : {1, 3, 19, 27, 28})
            EXPECT_TRUE(rows.count(row)) << "row " << row << " revision " << revision;
        // Layer 1's picture number is set from 5 s, the emitter from 4 s (revision 2 puts
        // the emitter's starting state on every frame).
        EXPECT_FALSE(rows.count(26)) << "revision " << revision;
        EXPECT_EQ(rows.count(78), revision == 2 ? 1u : 0u) << "revision " << revision;
        const std::set<int> later = play({4.2f, 4.6f, 5.4f});
        EXPECT_TRUE(later.count(26)) << "revision " << revision;
        EXPECT_TRUE(later.count(78)) << "revision " << revision;
        EXPECT_TRUE(capture.boxes().empty()) << "revision " << revision;
    }
    // Without a revision nothing is dispatched.
    start("revision 0\n", recording::table());
    EXPECT_TRUE(play({0.0f, 5.0f, 25.0f}).empty());
}

// The sample runs frame by frame at 25 a second in both dispatches: nothing fatal, and its
// "end" quits exactly at 10 s, on frame 250.
TEST_F(RemixOnStandInData, TheSampleRunsToItsEndInBothRevisions)
{
    for (int revision : {1, 2}) {
        capture.clear();
        Remix& r = start("revision " + std::to_string(revision) + "\n", remixCommandTable);
        // The names binding reports as unknown: the loader words and the five other names.
        const std::set<std::string> allowed = {"deutsch", "seed", "loadScene", "loadImages", "setNextMarker",
                                               "setMarker", "faderTo", "animateMaxDistance", "animateScale",
                                               "IAnimateImageAlphaCompare", "animateSphereFadeIn"};
        std::set<std::string> names;
        for (const ASCommand& c : r.script->commands)
            names.insert(c.name.getCString());
        for (const std::string& line : capture.lines())
            if (!line.empty() && names.count(line)) {
                EXPECT_TRUE(allowed.count(line)) << line;
            }
        int quitAt = -1;
        for (int frame = 0; frame <= 260 && quitAt < 0; ++frame) {
            r.time = double(frame) / 25.0 - 0.04;
            r.update(0.04);
            if (programState.quit)
                quitAt = frame;
        }
        programState.quit = false;
        EXPECT_EQ(quitAt, 250) << "revision " << revision;
        EXPECT_TRUE(capture.boxes().empty()) << "revision " << revision;
    }
}
