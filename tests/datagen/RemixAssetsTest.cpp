#include "tests/datagen/DataSetFixture.h"
#include "tests/support/PixelRegion.h"

#include "core/Image.h"
#include "remix/AktionsSkript.h"
#include "remix/RemixLoaderWords.h"
#include "scene/MeshContainer.h"
#include "scene/nodes/OneLight.h"
#include "scene/vrml/VrmlImport.h"
#include "tools/datagen/RemixAssets.h"

#include <cmath>
#include <set>
#include <string>

namespace {

using pixels::channel;

} // namespace

class RemixAssets : public DataSetFixture {};

// The script as the remix reads it: loader words naming files of the data set, every other
// command a name the dispatch runs, starts ascending, the end last.
TEST_F(RemixAssets, TheScriptLoadsWhatTheDataSetHoldsAndEndsInOrder)
{
    SmartPtr<AktionsSkript> script = new AktionsSkript();
    script->read();
    ASSERT_TRUE(capture.boxes().empty());
    // Read clean: no "(" missing, nothing cut off; the line break that ends the file adds nothing.
    ASSERT_GT(script->getCommandCount(), 2);
    EXPECT_EQ(capture.count("AktionsSkript::readNextCommand - error"), 0);
    for (const std::string& line : capture.userLines())
        ADD_FAILURE() << line;
    const int count = script->getCommandCount();
    EXPECT_STREQ(script->getCommand(count - 1).name.getCString(), "end");

    std::set<std::string> pairsFrom;
    float previousStart = -1000.0f;
    for (int i = 0; i < count; ++i) {
        const ASCommand& c = script->getCommand(i);
        const std::string name = c.name.getCString();
        EXPECT_GE(c.start, previousStart) << i << " " << name;
        previousStart = c.start;
        if (findRemixLoaderWord(name.c_str())) {
            EXPECT_TRUE(c.immediate) << name;
        } else {
            EXPECT_TRUE(findCommandRow(remixCommandTable, name.c_str()) || findAliasRow(remixCommandTable, name.c_str()))
                << name;
        }
        if (name == "deutsch")
            pairsFrom.insert(AktionsSkript::getParameterString(c, 0).getCString());
        if (name == "loadScene") {
            const std::string scene = AktionsSkript::getParameterString(c, 1).getCString();
            EXPECT_NE(AssetManifest::find("vrml", scene, "wrl"), nullptr) << scene;
        }
        if (name == "loadImages") {
            for (int k = 1; k < c.getParameterCount(); ++k) {
                const std::string image = AktionsSkript::getParameterString(c, k).getCString();
                EXPECT_TRUE(pairsFrom.count(image) || AssetManifest::find("textures", image, "jpg")) << image;
            }
        }
    }
    EXPECT_TRUE(pairsFrom.count("title_en"));
    EXPECT_TRUE(capture.boxes().empty());
}

// The sample reaches every row but "setMode2" (an empty slot) and the repeated
// "animateFogNearFar", and every other name; the commands that act when their start is crossed
// last no time and start between frames; the start time is held from 6 s, the picture fades
// out from 8.5 s and the performance ends at 10 s.
TEST_F(RemixAssets, TheSampleReachesEveryCommandAndEndsAtTenSeconds)
{
    SmartPtr<AktionsSkript> script = new AktionsSkript();
    script->read();
    std::set<std::string> names;
    bool sectionSign = false;
    for (int i = 0; i < script->getCommandCount(); ++i) {
        const ASCommand& c = script->getCommand(i);
        const std::string name = c.name.getCString();
        names.insert(name);
        if (name == "drawText")
            sectionSign |= std::string(AktionsSkript::getParameterString(c, 0).getCString()).find('\xA7') !=
                           std::string::npos;
        if (name == "clearCyclotron" || name == "clearParticles" || name == "reloadTexture" ||
            name == "setEffectTime" || name == "clearOldScreen") {
            EXPECT_EQ(c.duration, 0.0f) << name;
            // Never on a frame of 25 a second.
            const float frames = c.start * 25.0f;
            EXPECT_GT(std::abs(frames - std::round(frames)), 0.1f) << name << " at " << c.start;
        }
        if (name == "setEffectTime") {
            EXPECT_EQ(AktionsSkript::getParameterFloat(c, 0), 20.0f);
        }
        if (name == "setStartTime") {
            EXPECT_EQ(c.start, 6.0f);
        }
        if (name == "animateSphereFadeInd") {
            EXPECT_EQ(c.start, 8.5f);
            EXPECT_GE(AktionsSkript::getParameterFloat(c, 1), 1.0f);
        }
    }
    for (int row = 0; row < kRemixCommandCount; ++row) {
        const std::string name = remixCommandTable[row].name;
        if (name != "setMode2") {
            EXPECT_TRUE(names.count(name)) << "row " << row << " " << name;
        }
    }
    EXPECT_FALSE(names.count("setMode2"));
    for (const RemixCommandAlias& alias : remixCommandAliases)
        EXPECT_TRUE(names.count(alias.name)) << alias.name;
    EXPECT_TRUE(sectionSign);

    const ASCommand& last = script->getCommand(script->getCommandCount() - 1);
    EXPECT_STREQ(last.name.getCString(), "end");
    EXPECT_EQ(last.start, 9.5f);
    EXPECT_EQ(last.duration, 0.5f);
    EXPECT_TRUE(capture.boxes().empty());
}

TEST_F(RemixAssets, TheStageHasItsRedBoxTurningItsEmitterAndItsCamera)
{
    SmartPtr<MeshContainer> stage = builtScene("fxStage");
    ASSERT_TRUE(capture.boxes().empty());
    SmartPtr<OneMesh> box = stage->getOneMeshByName("Box01");
    ASSERT_TRUE(box);
    ASSERT_TRUE(box->getMesh());
    EXPECT_EQ(box->getMesh()->getTriangleCount(), 12);
    ASSERT_GT(box->getMesh()->getMaterial(0).textureNames.getSize(), 0);
    // The reader keeps the texture's name without its extension.
    EXPECT_STREQ(box->getMesh()->getMaterial(0).textureNames[0].toLower().getCString(), "solidred");
    EXPECT_TRUE(stage->getOneCameraByName("Camera01"));

    // The emitter is a ball of faces with a normal at every corner pointing out of it: the
    // particles leave from the corners along their normals (a Sphere node would be a marker
    // without any).
    SmartPtr<OneMesh> emitter = stage->getOneMeshByName("Emitter01");
    ASSERT_TRUE(emitter);
    ASSERT_TRUE(emitter->getMesh());
    Mesh& ball = *emitter->getMesh();
    EXPECT_GE(ball.getTriangleCount(), 20);
    ASSERT_EQ(ball.getNormalCount(), ball.getVertexCount());
    Vector centre(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < ball.getVertexCount(); ++i)
        centre = centre + ball.getVertex(i) * (1.0f / float(ball.getVertexCount()));
    for (int i = 0; i < ball.getVertexCount(); ++i) {
        const Vector out = ball.getVertex(i) - centre;
        EXPECT_NEAR(out.length(), 0.5f, 0.01f) << i;
        EXPECT_GT(out.dot(ball.getNormal(i)), 0.49f) << i;
    }

    // A quarter turn of its four-second clock apart, the box stands turned.
    stage->startTimers(0.0);
    stage->update(0.0);
    const Matrix at0 = box->getWorldMatrix();
    stage->update(1.0);
    const Matrix at1 = box->getWorldMatrix();
    EXPECT_GT(std::abs(at0.m[0][0] - at1.m[0][0]) + std::abs(at0.m[0][2] - at1.m[0][2]), 0.5f);
    // The emitter bobs from 6 to 8 units above the box and back in the same four seconds.
    EXPECT_NEAR(emitter->getWorldMatrix().getTranslation().y, 7.0f, 1e-3f);
    stage->update(2.0);
    EXPECT_NEAR(emitter->getWorldMatrix().getTranslation().y, 8.0f, 1e-3f);
}

TEST_F(RemixAssets, ThePropHasItsPyramidAndBothLights)
{
    SmartPtr<MeshContainer> prop = builtScene("fxProp");
    ASSERT_TRUE(capture.boxes().empty());
    SmartPtr<OneMesh> pyramid = prop->getOneMeshByName("Prop01");
    ASSERT_TRUE(pyramid);
    ASSERT_TRUE(pyramid->getMesh());
    EXPECT_EQ(pyramid->getMesh()->getTriangleCount(), 6);
    ASSERT_TRUE(prop->getOneLightByName("Omni01"));
    ASSERT_TRUE(prop->getOneLightByName("Spot01"));
    EXPECT_EQ(prop->getOneLightByName("Omni01")->getType(), OneLight::TYPE_OMNI);
    EXPECT_EQ(prop->getOneLightByName("Spot01")->getType(), OneLight::TYPE_SPOT);
}

TEST_F(RemixAssets, ThePicturesOfTheImageLayers)
{
    const struct {
        const char* name;
        std::uint32_t color;
    } solids[] = {{"solidRed", 0xFFFF0000u}, {"solidGreen", 0xFF00FF00u}};
    for (const auto& solid : solids) {
        SmartPtr<Image> picture = loadImage(solid.name, nullptr);
        ASSERT_EQ(picture->getWidth(), 64) << solid.name;
        for (int i : {0, 31 * 64 + 31, 64 * 64 - 1})
            for (int shift : {16, 8, 0})
                EXPECT_NEAR(channel(picture->getPixels()[i], shift), channel(solid.color, shift), 6) << solid.name;
    }

    SmartPtr<Image> checker = loadImage("checker", nullptr);
    ASSERT_EQ(checker->getWidth(), 256);
    const std::uint32_t* p = checker->getPixels();
    EXPECT_NEAR(channel(p[16 * 256 + 16], 8), 200, 8);
    EXPECT_NEAR(channel(p[16 * 256 + 48], 8), 60, 8);
    EXPECT_NEAR(channel(p[48 * 256 + 48], 8), 200, 8);

    SmartPtr<Image> title = loadImage("title_de", nullptr);
    ASSERT_EQ(title->getWidth(), RemixTitleLayout::kWidth);
    ASSERT_EQ(title->getHeight(), RemixTitleLayout::kHeight);
    const std::uint32_t* t = title->getPixels();
    int white = 0;
    for (int i = 0; i < title->getWidth() * title->getHeight(); ++i)
        white += channel(t[i], 0) > 230 && channel(t[i], 16) > 230;
    // Five letters of 5 x 7 font pixels, 8 x 8 each: a good part of 35 x 5 x 64 pixels.
    EXPECT_GT(white, 2000);
    EXPECT_LT(white, 35 * 5 * 64);
    for (int shift : {16, 8, 0})
        EXPECT_NEAR(channel(t[2 * RemixTitleLayout::kWidth + 2], shift), channel(RemixTitleLayout::kField, shift), 8);
    EXPECT_TRUE(capture.boxes().empty());
}
