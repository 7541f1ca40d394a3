#include "scene/MeshContainer.h"
#include "scene/OneLight.h"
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
    const RemixImageContainer& colours = *r.imageContainers[1];
    ASSERT_EQ(colours.images.getSize(), 2);
    EXPECT_EQ(colours.images[0], textures.getTexture("solidRed"));
    EXPECT_EQ(colours.images[1], textures.getTexture("solidGreen"));

    EXPECT_EQ(r.markerCount, 3);
    EXPECT_EQ(r.markers[1], 16 * 44100);
    EXPECT_EQ(r.markers[2], 32 * 44100);
    EXPECT_EQ(r.lastMarker, 3);
}

TEST_F(RemixOnStandInData, DispatchesItsScriptInBothRevisions)
{
    // displayScene 3, ISetEnabled 27, IAnimateTransparency 28, animateFov 19, faderTo as row 1.
    for (int revision : {1, 2}) {
        start("revision " + std::to_string(revision) + "\n", recording::table());
        const std::set<int> rows = play({0.0f, 1.0f, 3.0f, 5.0f});
        for (int row : {1, 3, 19, 27, 28})
            EXPECT_TRUE(rows.count(row)) << "row " << row << " revision " << revision;
        // Scene 1 and layer 1 start at 16 s.
        EXPECT_FALSE(rows.count(26)) << "revision " << revision;
        const std::set<int> later = play({17.0f, 21.0f, 25.0f});
        EXPECT_TRUE(later.count(26)) << "revision " << revision;
        EXPECT_TRUE(later.count(78)) << "revision " << revision;
        EXPECT_TRUE(capture.boxes().empty()) << "revision " << revision;
    }
    // Without a revision nothing is dispatched.
    start("revision 0\n", recording::table());
    EXPECT_TRUE(play({0.0f, 5.0f, 25.0f}).empty());
}
