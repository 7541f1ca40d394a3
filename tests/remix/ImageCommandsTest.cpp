/*
 * Runs image-layer commands through CommandFixture on layer 0, loaded with three small
 * solid-colour JPEG pictures, and an empty layer 1, then reads that layer's fields after frames at
 * given times. The cases group the commands by what their values do outside their time window:
 * switches that hold only inside it, animations whose last value stays, and window commands that
 * put a default back after their end. Separate tests cover setIPPTexture, the one-line reports for
 * layers that were never loaded or hold no pictures, and animateImageByObject following a scene
 * node.
 */
#include "scene/MeshContainer.h"
#include "scene/nodes/OneMesh.h"
#include "tests/remix/CommandFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ImageCommands : public CommandFixture {
protected:
    // Layer 0 holds the pictures a, b and c; layer 1 none.
    std::string layerLoader()
    {
        // Three 8×8 pictures, each a different colour; the tests use their order through imageNr
        // and images[0].
        writeJpeg("a", 8, 8, 0xFFFF0000u);
        writeJpeg("b", 8, 8, 0xFF00FF00u);
        writeJpeg("c", 8, 8, 0xFF0000FFu);
        // Both loads are immediate; layer 1 is loaded with no pictures so commands on it can be
        // shown to be skipped.
        return "= loadImages ( 0 , &a , &b , &c )\n= loadImages ( 1 )\n";
    }
};

RemixImageContainer& layer0(Remix& r)
{
    // Dereferenced without a check; valid only once a script that loads layer 0 has been started.
    return *r.getImageContainer(0);
}

} // namespace

TEST_F(ImageCommands, SwitchesAndTheirKeptValues)
{
    // In the first case alpha climbs from 0 to 1 over 10 s whatever ISetEnabled does, so at 3 s it
    // is 0.3 while enabled is 1 only inside 2 s to 4 s. ISetCurTechnique's 1.6 is kept as 2, so
    // the fraction is not simply cut off. ISetImageNr's index 2 is the third picture and stays
    // after its end at 6 s.
    const StateCase cases[] = {
        {"ISetEnabled 2 s to 4 s while IAnimateTransparency runs on",
         "0 10 IAnimateTransparency ( 0 , 0 , 1 )\n2 2 ISetEnabled ( 0 )",
         [](Remix& r) { return stateText(layer0(r).enabled, layer0(r).alpha); },
         {{1.0f, "0 0.1"}, {3.0f, "1 0.3"}, {5.0f, "0 0.5"}, {9.0f, "0 0.9"}}},
        {"ISetInFront", "2 2 ISetInFront ( 0 )", [](Remix& r) { return stateText(layer0(r).inFront); },
         {{1.0f, "0"}, {3.0f, "1"}, {5.0f, "0"}}},
        // Its start runs on every frame of the full dispatch, so the value stands from the first.
        {"ISetCurTechnique keeps its value", "2 2 ISetCurTechnique ( 0 , 1.6 )",
         [](Remix& r) { return stateText(layer0(r).technique); }, {{1.0f, "2"}, {3.0f, "2"}, {5.0f, "2"}}},
        {"ISetImageNr: the first picture before, the third from its start and after its end",
         "5 1 ISetImageNr ( 0 , 2 )", [](Remix& r) { return stateText(layer0(r).imageNr); },
         {{4.0f, "0"}, {5.0f, "2"}, {5.5f, "2"}, {7.0f, "2"}}},
    };
    runCases(layerLoader(), cases);
}

// Animations from 0 s to 4 s: no window, the last value stays.
TEST_F(ImageCommands, AnimationsKeepTheirLastValue)
{
    // At 1 s of 4, t is 0.25, so IAnimatePosition from (0, 0) to (1, 1) gives 0.25 0.25 and
    // transparency from 1 to 0 gives 0.75; at 2 s IAnimateSize from 1 2 to 3 4 is halfway, 2 3.
    const StateCase cases[] = {
        {"IAnimatePosition", "0 4 IAnimatePosition ( 0 , 0 , 0 , 1 , 1 )",
         [](Remix& r) { return stateText(layer0(r).x, layer0(r).y); },
         {{1.0f, "0.25 0.25"}, {5.0f, "1 1"}, {9.0f, "1 1"}}},
        {"IAnimateSize", "0 4 IAnimateSize ( 0 , 1 , 2 , 3 , 4 )",
         [](Remix& r) { return stateText(layer0(r).width, layer0(r).height); }, {{2.0f, "2 3"}, {5.0f, "3 4"}}},
        {"IAnimateTransparency", "0 4 IAnimateTransparency ( 0 , 1 , 0 )",
         [](Remix& r) { return stateText(layer0(r).alpha); }, {{1.0f, "0.75"}, {5.0f, "0"}}},
    };
    runCases(layerLoader(), cases);
}

// Window commands from 0 s to 4 s: 2 s is t = 0.5; after the end the default is back.
TEST_F(ImageCommands, WindowCommandsGiveTheDefaultBack)
{
    // The alias case must read the same fields as animateImageAlphaCompare: at t 0.5 the reference
    // reads 127, and after 4 s every field is back at its default (0, or white for ISetRGB).
    const StateCase cases[] = {
        {"IAnimateXBlur", "0 4 IAnimateXBlur ( 0 , 2.5 , 0 , 1 , 2 , 3 )",
         [](Remix& r) { return stateText(layer0(r).xBlurCount, layer0(r).xBlurMin, layer0(r).xBlurMax); },
         {{2.0f, "3 1 2"}, {5.0f, "0 0 0"}}},
        {"ISetRGB: white after its end", "0 4 ISetRGB ( 0 , 0.2 , 0.4 , 0.6 )",
         [](Remix& r) { return stateText(layer0(r).red, layer0(r).green, layer0(r).blue); },
         {{2.0f, "0.2 0.4 0.6"}, {5.0f, "1 1 1"}}},
        {"ISetBeforeGlow", "0 4 ISetBeforeGlow ( 0 )", [](Remix& r) { return stateText(layer0(r).beforeGlow); },
         {{2.0f, "1"}, {5.0f, "0"}}},
        {"IAnimateRandom, not interpolated", "0 4 IAnimateRandom ( 0 , 0.1 , 0.2 )",
         [](Remix& r) { return stateText(layer0(r).jitter, layer0(r).jitterX, layer0(r).jitterY); },
         {{1.0f, "1 0.1 0.2"}, {5.0f, "0 0 0"}}},
        {"animateImageAlphaCompare truncates the reference", "0 4 animateImageAlphaCompare ( 0 , 0 , 1 )",
         [](Remix& r) { return stateText(layer0(r).alphaCompare, layer0(r).alphaReference); },
         {{2.0f, "1 127"}, {5.0f, "0 0"}}},
        {"IAnimateImageAlphaCompare is the same command", "0 4 IAnimateImageAlphaCompare ( 0 , 0 , 1 )",
         [](Remix& r) { return stateText(layer0(r).alphaCompare, layer0(r).alphaReference); },
         {{2.0f, "1 127"}, {5.0f, "0 0"}}},
    };
    runCases(layerLoader(), cases);
}

TEST_F(ImageCommands, SetIPPTextureHandsTheFirstPictureWhateverIsShown)
{
    // setIPPTexture runs from 2 s to 4 s while the layer shows its second picture (index 1).
    stage(layerLoader() + "0 10 ISetImageNr ( 0 , 1 )\n2 2 setIPPTexture ( 0 )");
    // The shader is created after staging and before the first frame, so it exists when the
    // command runs.
    remix->shaderIpp = new ShaderIpp(renderer);
    at(1.0f);
    EXPECT_EQ(layer0(*remix).imageNr, 1);
    // Before the window nothing has been handed to the shader.
    EXPECT_EQ(remix->shaderIpp->getTexture(), nullptr);
    at(3.0f);
    // The first picture is handed over even though the layer shows index 1.
    EXPECT_EQ(remix->shaderIpp->getTexture(), layer0(*remix).images[0].get());
    // Outside the window the texture stays.
    at(5.0f);
    EXPECT_EQ(remix->shaderIpp->getTexture(), layer0(*remix).images[0].get());
}

TEST_F(ImageCommands, LayersWithoutPicturesOrNeverLoadedAreSkipped)
{
    // Each command names a bad layer: 3 and 7 were never loaded, layer 1 holds no pictures, and
    // animateImageByObject names layer 5.
    stage(layerLoader() + "0 10 ISetEnabled ( 3 )\n0 10 IAnimatePosition ( 7 , 0 , 0 , 1 , 1 )\n"
                          "2 2 setIPPTexture ( 1 )\n2 2 animateImageByObject ( 0 , &Node01 , 5 )");
    remix->shaderIpp = new ShaderIpp(renderer);
    for (float now : {1.0f, 3.0f, 3.5f, 5.0f})
        at(now);
    // Four frames run, yet each report appears exactly once, and none of them opens a fatal box.
    EXPECT_EQ(linesWith("ISetEnabled: no image layer 3"), 1);
    EXPECT_EQ(linesWith("IAnimatePosition: no image layer 7"), 1);
    EXPECT_EQ(linesWith("setIPPTexture: the image layer holds no pictures"), 1);
    EXPECT_EQ(linesWith("animateImageByObject: no image layer 5"), 1);
    // The only setIPPTexture was skipped, so the shader never gets a texture.
    EXPECT_EQ(remix->shaderIpp->getTexture(), nullptr);
    EXPECT_TRUE(capture.boxes().empty());
}

TEST_F(ImageCommands, AnimateImageByObjectFollowsTheNodeInItsWindow)
{
    // Writes a scene file holding a node named Node01 for loadScene to read.
    writeScene("sceneA", "Node01");
    stage(layerLoader() + "= loadScene ( 2 , &sceneA )\n2 2 animateImageByObject ( 2 , &Node01 , 0 )\n"
                          "6 2 animateImageByObject ( 2 , &NoSuchNode , 0 )");
    at(1.0f);
    EXPECT_FALSE(layer0(*remix).trackedObject);
    at(3.0f);
    ASSERT_TRUE(layer0(*remix).trackedObject);
    // The layer tracks the very mesh the scene container returns for that name.
    EXPECT_EQ(layer0(*remix).trackedObject, remix->getSceneContainer(2)->getOneMeshByName("Node01"));
    at(5.0f);
    // After the window ends at 4 s the layer tracks nothing again.
    EXPECT_FALSE(layer0(*remix).trackedObject);
    EXPECT_TRUE(capture.boxes().empty());
    // A name the scene does not hold: the look-up's fatal report, and nothing followed.
    at(7.0f);
    EXPECT_FALSE(layer0(*remix).trackedObject);
    // Unlike the skipped commands above, a missing node ends in a fatal report box rather than a
    // one-line skip.
    ASSERT_FALSE(capture.boxes().empty());
    EXPECT_NE(capture.boxes()[0].text.find("NoSuchNode not found"), std::string::npos);
}
