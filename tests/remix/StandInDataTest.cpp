#include "app/DemoClock.h"
#include "core/FileIO.h"
#include "scene/MeshContainer.h"
#include "scene/OneLight.h"
#include "tests/remix/RecordingTable.h"
#include "tests/remix/RemixFixture.h"

#include <set>
#include <string>

namespace {

// Mode 8 on the data set the build wrote, with the bundled configuration as the program reads
// it beside itself (the keys given first win over it).
class RemixOnStandInData : public RemixFixture {
protected:
    Remix& start(const std::string& keys, const RemixCommandEntry* table)
    {
        baseDirectory = builtTree().c_str();
        const std::string bundled = readWholeFile(builtTree() + "demo.cfg");
        EXPECT_FALSE(bundled.empty());
        config(keys + "mode 8\ngenerateQVN false\n" + bundled);
        remix = new Remix(renderer);
        remix->commandTable = table;
        remix->init();
        remix->setGlow(true);
        remix->precache();
        return *remix;
    }

    // Frames at the pinned times, each updated and rendered as the application frame does;
    // the rows the dispatch ran.
    std::set<int> play(std::initializer_list<float> times)
    {
        std::set<int> rows;
        for (float t : times) {
            recording::calls().clear();
            remix->time = t;
            remix->update(0.0);
            for (const recording::Call& c : recording::calls())
                rows.insert(c.row);
            renderer->beginScene();
            remix->render(nullptr, 1);
            renderer->endScene();
        }
        return rows;
    }

    void SetUp() override
    {
        RemixFixture::SetUp();
        setFixedTime(0.0);
    }
    void TearDown() override
    {
        resetTime();
        RemixFixture::TearDown();
    }
};

} // namespace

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
