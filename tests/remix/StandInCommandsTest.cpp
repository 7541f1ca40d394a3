#include "scene/mesh/InternMaterial.h"
#include "scene/mesh/InternMeshBuffer.h"
#include "scene/mesh/InternTexture.h"
#include "scene/MeshContainer.h"
#include "scene/mesh/MeshDisplay.h"
#include "scene/nodes/OneMesh.h"
#include "tests/remix/StandInFixture.h"
#include "tests/remix/StateText.h"
#include "tests/support/PixelRegion.h"

#include <gtest/gtest.h>

#include <string>

namespace {

RenderTexture* firstTexture(const Mesh& mesh)
{
    for (const SmartPtr<InternMeshBuffer>& buffer : mesh.getMeshDisplay()->buffers)
        if (buffer && buffer->material && buffer->material->textures.getSize() > 0)
            return buffer->material->textures[0]->getRenderTexture();
    return nullptr;
}

} // namespace

// What the staging script sets along the music, in both dispatches: the scenes through the
// stage's camera, the prop on the emitter, the layers placed, faded and tinted, the text.
TEST_F(RemixOnStandInData, ItsCommandsStageScenesCamerasRoutersLayersAndText)
{
    for (int revision : {1, 2}) {
        Remix& r = start(stagingKeys() + "revision " + std::to_string(revision) + "\n", remixCommandTable);
        MeshContainer* stage = r.getSceneContainer(0);
        ASSERT_NE(stage, nullptr);
        const SmartPtr<Mesh> box = stage->getOneMeshByName("Box01")->getMesh();
        ASSERT_TRUE(box && box->getMeshDisplay());
        RenderTexture* red = firstTexture(*box);

        play({0.0f, 1.0f, 3.0f});
        EXPECT_TRUE(r.scenes[0]->visible) << revision;
        EXPECT_EQ(r.scenes[0]->camera, 1) << revision;
        EXPECT_EQ(r.matrixRouters[1]->source, RemixMatrixRouter::SCENE_CAMERA) << revision;
        const RemixImageContainer& title = *r.imageContainers[0];
        EXPECT_TRUE(title.enabled && title.inFront) << revision;
        EXPECT_NEAR(title.alpha, 0.75f, 1e-6f) << revision;
        EXPECT_NEAR(title.x, 0.2f, 1e-6f) << revision;
        EXPECT_EQ(title.width, 0.5f) << revision;
        ASSERT_EQ(r.texts.getSize(), 2) << revision;
        EXPECT_STREQ(r.texts[0].getCString(), "STAGE ONE");
        EXPECT_STREQ(r.texts[1].getCString(), "LAYERS AND CAMERA");

        // The box's picture changes once its reload is passed.
        EXPECT_EQ(firstTexture(*box), red) << revision;
        play({11.0f, 13.0f});
        EXPECT_EQ(firstTexture(*box), InternTexture("solidGreen").getRenderTexture()) << revision;
        EXPECT_EQ(r.scenes[0]->timeStretch, 1) << revision;

        play({17.0f});
        const RemixScene& prop = *r.scenes[1];
        EXPECT_TRUE(prop.visible) << revision;
        EXPECT_EQ(prop.camera, 1) << revision;
        const Matrix emitter = stage->getOneMeshByName("Emitter01")->getWorldMatrix();
        EXPECT_GT(emitter.getTranslation().y, 1.0f) << revision;
        EXPECT_TRUE(prop.displayMatrix.equals(emitter)) << revision;
        const RemixImageContainer& colors = *r.imageContainers[1];
        EXPECT_TRUE(colors.enabled && colors.inFront) << revision;
        EXPECT_EQ(colors.x, 0.7f) << revision;
        EXPECT_EQ(stateText(colors.red, colors.green, colors.blue), "1 0.6 0.2") << revision;
        EXPECT_TRUE(r.texts.getSize() == 0) << revision;

        // After its commands: the prop hidden, its display matrix back, the router zeroed.
        play({40.0f});
        EXPECT_FALSE(prop.visible) << revision;
        EXPECT_TRUE(prop.displayMatrix.equals(Matrix())) << revision;
        EXPECT_TRUE(r.matrixRouters[2]->matrix.equals(RemixMatrixRouter::zeroMatrix())) << revision;
        EXPECT_FALSE(colors.enabled) << revision;
        EXPECT_EQ(stateText(colors.red, colors.green, colors.blue), "1 1 1") << revision;
        EXPECT_TRUE(capture.boxes().empty()) << revision;

        // The reload holds for the cached scene: put the picture back for the next run.
        box->replaceTexture("solidRed", "solidRed");
    }
}

// The frames of a mode-8 run on the staging script show what the commands set: the stage's box through the stage's
// camera (red, green once its picture is reloaded), the prop riding above it on the emitter
// while it is shown, the title fading in along the top and the colour layer in the bottom
// right, tinted red, then green once its index moves on and half faded.
TEST_F(RemixOnStandInData, ItsFramesShowTheScenesAndLayersTheCommandsPlace)
{
    start(stagingKeys() + "revision 2\n", remixCommandTable);
    auto region = [&](float x0, float y0, float x1, float y1) { return pixels::fromFractions(x0, y0, x1, y1, width, height); };
    // The title's left half, clear of the prop that later rises over the box's middle.
    const pixels::Rect titleBand = region(0.22f, 0.08f, 0.40f, 0.22f);
    const pixels::Rect leftOfTitle = region(0.0f, 0.08f, 0.18f, 0.22f);
    const pixels::Rect corner = region(0.72f, 0.72f, 0.88f, 0.88f);
    const pixels::Rect boxTop = region(0.42f, 0.42f, 0.6f, 0.46f);
    const pixels::Rect aboveBox = region(0.44f, 0.12f, 0.56f, 0.24f);
    auto frameAt = [&](float time) {
        play({time});
        return readBack();
    };
    auto litPixels = [&](const std::vector<std::uint32_t>& picture, const pixels::Rect& rect) {
        int lit = 0;
        for (int y = rect.y0; y < rect.y1; ++y)
            for (int x = rect.x0; x < rect.x1; ++x)
                lit += pixels::brightest(picture, width, pixels::Rect{x, y, x + 1, y + 1}) > 30;
        return lit;
    };

    // 3 s: the title at x = 0.05 + 0.4 * 3 / 8 = 0.2, half a screen wide, three quarters opaque.
    std::vector<std::uint32_t> picture = frameAt(3.0f);
    EXPECT_GT(pixels::brightest(picture, width, titleBand), 100);
    EXPECT_EQ(pixels::brightest(picture, width, leftOfTitle), 0);
    EXPECT_EQ(pixels::brightest(picture, width, corner), 0);
    pixels::Means box = pixels::mean(picture, width, boxTop);
    EXPECT_GT(box.r, 60.0);
    EXPECT_LT(box.g + box.b, 10.0);
    // 13 s: the title gone, the prop not shown yet: nothing above the box.
    picture = frameAt(13.0f);
    EXPECT_EQ(pixels::brightest(picture, width, aboveBox), 0);
    // 17 s: the title is off; solidRed through the tint (1, 0.6, 0.2) at alpha 1 - 0.6 / 8; the
    // box green, the prop above it.
    picture = frameAt(17.0f);
    EXPECT_EQ(pixels::brightest(picture, width, titleBand), 0);
    EXPECT_TRUE(pixels::meanNear(picture, width, corner, 255.0 * 0.925, 0.0, 0.0, 4.0));
    box = pixels::mean(picture, width, boxTop);
    // The prop's lights reach the stage too: green well above the others.
    EXPECT_GT(box.g, 60.0);
    EXPECT_GT(box.g, 2.0 * (box.r + box.b));
    EXPECT_GT(pixels::brightest(picture, width, aboveBox), 60);
    EXPECT_GT(litPixels(picture, aboveBox), aboveBox.width() * aboveBox.height() / 2);
    // 21 s: solidGreen through the same tint at alpha 1 - 0.6 * 5 / 8.
    picture = frameAt(21.0f);
    EXPECT_TRUE(pixels::meanNear(picture, width, corner, 0.0, 255.0 * 0.6 * 0.625, 0.0, 4.0));
    // 40 s: the prop's command is over; only the small emitter ball it rode on is left there.
    picture = frameAt(40.0f);
    EXPECT_LT(litPixels(picture, aboveBox), aboveBox.width() * aboveBox.height() / 4);
    EXPECT_TRUE(capture.boxes().empty());
}
