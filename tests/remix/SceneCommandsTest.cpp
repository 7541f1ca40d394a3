// The commands on scenes, faders, matrix routers, scene time, text lines and textures.
// Sections: the fixture (scene 0, routers); switches and windows; faders; routers; scene time;
// text lines, the old screen, textures.
#include "remix/RemixSceneCommands.h"
#include "core/Image.h"
#include "render/EngineContext.h"
#include "scene/mesh/InternMaterial.h"
#include "scene/mesh/InternMeshBuffer.h"
#include "scene/mesh/InternTexture.h"
#include "scene/MeshContainer.h"
#include "scene/mesh/MeshDisplay.h"
#include "scene/nodes/OneCamera.h"
#include "scene/nodes/OneMesh.h"
#include "tests/support/MatrixCompare.h"
#include "tests/remix/CommandFixture.h"
#include "tests/support/RendererSpy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class SceneCommands : public CommandFixture {
protected:
    // Scene 0 holds one node "Node01".
    std::string sceneLoader()
    {
        writeScene("sceneA", "Node01");
        return "= loadScene ( 0 , &sceneA )\n";
    }
    // Scene 0 is the data set's stage: box "Box01" (textured solidRed), "Emitter01", "Camera01".
    std::string stageLoader()
    {
        useBuiltPicturesAndScenes("");
        return "= loadScene ( 0 , &fxStage )\n";
    }

    static Matrix translation(float x, float y, float z) { return Matrix(Vector(x, y, z)); }
    static Matrix turn(float angle)
    {
        Matrix m;
        m.rotationY(angle);
        return m;
    }
};

RemixScene& scene0(Remix& r)
{
    return *r.getScene(0);
}

} // namespace

// ---- switches and windows

// Switches hold their value only while their command runs; start and end give the default
// back, even over a command that set it before.
TEST_F(SceneCommands, SwitchesHoldOnlyWhileTheirCommandRuns)
{
    const StateCase cases[] = {
        {"displayScene 2 s to 5 s over an updateScene from 0 s", "0 10 updateScene ( 0 )\n2 3 displayScene ( 0 )",
         [](Remix& r) { return stateText(scene0(r).visible, scene0(r).running); },
         {{1.0f, "0 1"}, {3.0f, "1 1"}, {4.9f, "1 1"}, {6.0f, "0 0"}, {9.0f, "0 0"}}},
        {"updateScene", "2 3 updateScene ( 0 )", [](Remix& r) { return stateText(scene0(r).running); },
         {{1.0f, "0"}, {3.0f, "1"}, {6.0f, "0"}}},
        {"setTimeScale", "2 3 setTimeScale ( 0 , 2.5 )", [](Remix& r) { return stateText(scene0(r).timeScale); },
         {{1.0f, "1"}, {3.0f, "2.5"}, {6.0f, "1"}}},
        {"setCamera with router -1 takes router 0", "2 3 setCamera ( 0 , -1 )",
         [](Remix& r) { return stateText(scene0(r).camera); }, {{1.0f, "-1"}, {3.0f, "0"}, {6.0f, "-1"}}},
        {"setCamera 3", "2 3 setCamera ( 0 , 3.4 )", [](Remix& r) { return stateText(scene0(r).camera); },
         {{3.0f, "3"}, {6.0f, "-1"}}},
        {"setCamera with a router beyond the ten is skipped", "2 3 setCamera ( 0 , 10 )",
         [](Remix& r) { return stateText(scene0(r).camera); }, {{3.0f, "-1"}}},
        {"disableFogForScene", "2 3 disableFogForScene ( 0 )", [](Remix& r) { return stateText(scene0(r).fogDisabled); },
         {{1.0f, "0"}, {3.0f, "1"}, {6.0f, "0"}}},
        {"setAddMatrix", "2 3 setAddMatrix ( 4 , 7 )", [](Remix& r) { return stateText(r.matrixRouters[4]->addRouter); },
         {{1.0f, "-1"}, {3.0f, "7"}, {6.0f, "-1"}}},
        {"setAddMatrix naming a router beyond the ten is skipped", "2 3 setAddMatrix ( 4 , 11 )",
         [](Remix& r) { return stateText(r.matrixRouters[4]->addRouter); }, {{3.0f, "-1"}}},
    };
    runCases(sceneLoader(), cases);
}

// The update-only commands act inside their window and take their else branch at its start and
// end. Each runs from 2 s to 4 s: 3 s is t = 0.5.
TEST_F(SceneCommands, WindowCommandsApplyInsideTheirWindow)
{
    const StateCase cases[] = {
        {"animateCameraFov ends at 0, the scene's own angle", "2 2 animateCameraFov ( 0 , 40 , 80 )",
         [](Remix& r) { return stateText(scene0(r).cameraFov); }, {{1.0f, "0"}, {3.0f, "60"}, {3.5f, "70"}, {5.0f, "0"}}},
        {"animateTimeStretch truncates its counts first", "2 2 animateTimeStretch ( 0 , 1.7 , 5.0 , 0.1 , 0.3 )",
         [](Remix& r) { return stateText(scene0(r).timeStretch, scene0(r).timeStretchAmount); },
         {{1.0f, "0 0"}, {3.0f, "3 0.2"}, {5.0f, "0 0"}}},
        {"animateInstancer", "2 2 animateInstancer ( 0 , 0 , 10 , 0.5 , 1.5 , 3 )",
         [](Remix& r) { return stateText(scene0(r).instanceCount, scene0(r).instanceTimeStep, scene0(r).instanceRouter); },
         {{1.0f, "0 0 -1"}, {3.0f, "5 1 3"}, {5.0f, "0 0 -1"}}},
        {"animateAlphaCompare truncates the reference", "2 2 animateAlphaCompare ( 0 , 0.5 , 1.0 )",
         [](Remix& r) { return stateText(scene0(r).alphaCompare, scene0(r).alphaReference); },
         {{1.0f, "0 0"}, {3.0f, "1 191"}, {5.0f, "0 0"}}},
        {"sceneZTestOff", "2 2 sceneZTestOff ( 0 )", [](Remix& r) { return stateText(scene0(r).zTestOff); },
         {{1.0f, "0"}, {3.0f, "1"}, {5.0f, "0"}}},
        {"setSceneWireFrame", "2 2 setSceneWireFrame ( 0 )", [](Remix& r) { return stateText(scene0(r).wireFrame); },
         {{1.0f, "0"}, {3.0f, "1"}, {5.0f, "0"}}},
        {"animateSceneFogColorNearFar: the colour and distances stay, the switch goes",
         "2 2 animateSceneFogColorNearFar ( 0 , 0 , 0 , 0 , 1 , 0.5 , 0.25 , 10 , 20 , 100 , 300 )",
         [](Remix& r) {
             const RemixScene& s = scene0(r);
             return stateText(s.ownFog, s.fogColor.r, s.fogColor.g, s.fogColor.b, s.fogColor.a, s.fogNear, s.fogFar);
         },
         {{1.0f, "0 0 0 0 1 10000 10000"}, {3.0f, "1 0.5 0.25 0.125 1 15 200"}, {5.0f, "0 0.5 0.25 0.125 1 15 200"}}},
        {"enableObjectBlender runs its scene", "2 2 enableObjectBlender ( 0 )",
         [](Remix& r) { return stateText(r.objectBlender, r.objectBlenderScene, scene0(r).running); },
         {{1.0f, "0 -1 0"}, {3.0f, "1 0 1"}, {5.0f, "0 0 1"}}},
    };
    runCases(sceneLoader(), cases);
}

// ---- faders

TEST_F(SceneCommands, FadersGrowTheArrayAndFaderToIsTheSameCommand)
{
    for (const char* name : {"faderTp", "faderTo"}) {
        stage(std::string("2 2 ") + name + " ( 20 , 0.5 , 1.0 )");
        faders.fill(12, 0.0f);
        at(1.0f);
        // Every frame starts every command: the start writes from.
        ASSERT_EQ(engineContext.getFaders().getSize(), 21) << name;
        EXPECT_EQ(engineContext.getFader(20), 0.5f) << name;
        at(3.0f);
        EXPECT_EQ(engineContext.getFader(20), 0.75f) << name;
        at(5.0f);
        EXPECT_EQ(engineContext.getFader(20), 1.0f) << name;
    }
    EXPECT_TRUE(capture.boxes().empty());
}

TEST_F(SceneCommands, AFaderNumberRoundingBelowZeroIsIgnored)
{
    // int(-1.5 + 0.5) is -1: no element before the array is written.
    stage("2 2 faderTp ( -1.5 , 0.5 , 1.0 )");
    faders.fill(12, 0.0f);
    for (float now : {1.0f, 3.0f, 5.0f})
        at(now);
    EXPECT_EQ(engineContext.getFaders().getSize(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(engineContext.getFader(i), 0.0f) << i;
    EXPECT_EQ(linesWith("faderTp: no fader -1"), 1);
}

// ---- routers

TEST_F(SceneCommands, ADisplayMatrixFollowsItsRouterOwnTimesAdded)
{
    stage(sceneLoader() + "0 10 setAddMatrix ( 1 , 2 )\n0 10 setDisplayMatrix ( 0 , 1 )");
    router(1).matrix = translation(1.0f, 2.0f, 3.0f);
    router(2).matrix = turn(0.5f);
    at(1.0f);
    EXPECT_TRUE(sameMatrix(scene(0).displayMatrix, translation(1.0f, 2.0f, 3.0f) * turn(0.5f)));
    EXPECT_FALSE(sameMatrix(scene(0).displayMatrix, turn(0.5f) * translation(1.0f, 2.0f, 3.0f)));
    at(11.0f);
    EXPECT_TRUE(sameMatrix(scene(0).displayMatrix, Matrix()));
}

TEST_F(SceneCommands, RouterCommandsHoldTheirValueAndLeaveTheZeroMatrix)
{
    const Matrix zero = RemixMatrixRouter::zeroMatrix();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(zero.m[r][c], r == 3 && c == 3 ? 1.0f : 0.0f) << r << c;

    stage(sceneLoader() + "2 2 setMatrixIdentity ( 1 )\n2 2 setMatrixZero ( 2 )\n2 2 setDisplayMatrix ( 0 , 1 )");
    at(3.0f);
    EXPECT_TRUE(sameMatrix(router(1).getMatrix(), Matrix()));
    EXPECT_TRUE(sameMatrix(router(2).getMatrix(), zero));
    at(5.0f);
    EXPECT_TRUE(sameMatrix(router(1).getMatrix(), zero));
    EXPECT_EQ(router(1).source, RemixMatrixRouter::OWN_MATRIX);
    // The display matrix ended with its own command.
    EXPECT_TRUE(sameMatrix(scene(0).displayMatrix, Matrix()));
}

TEST_F(SceneCommands, AZeroedRouterCollapsesADisplayMatrixOntoTheAddedTranslation)
{
    // Router 1 runs out at 4 s and is zero from then on; its added router still moves it.
    stage(sceneLoader() + "0 4 setMatrixIdentity ( 1 )\n0 10 setAddMatrix ( 1 , 2 )\n0 10 setDisplayMatrix ( 0 , 1 )");
    router(2).matrix = translation(5.0f, 0.0f, 0.0f);
    at(5.0f);
    Matrix expected = RemixMatrixRouter::zeroMatrix();
    expected.setTranslation(5.0f, 0.0f, 0.0f);
    EXPECT_TRUE(sameMatrix(scene(0).displayMatrix, expected));
}

TEST_F(SceneCommands, DisableMatrixElementMultipliesByTheAddedRouterOncePerFrame)
{
    // Revision 1 starts it once (zero matrix); each frame takes own x added as the new own.
    stage(sceneLoader() + "0 10 setAddMatrix ( 1 , 2 )\n0 10 disableMatrixElement ( 1 )", 1);
    router(2).matrix = translation(1.0f, 0.0f, 0.0f);
    for (int frame = 1; frame <= 3; ++frame) {
        at(float(frame));
        EXPECT_EQ(router(1).matrix.getTranslation().x, float(frame)) << frame;
        EXPECT_EQ(router(1).source, RemixMatrixRouter::OWN_MATRIX);
    }
    // Revision 2 starts it again every frame: one product, whatever the frame.
    stage(sceneLoader() + "0 10 setAddMatrix ( 1 , 2 )\n0 10 disableMatrixElement ( 1 )", 2);
    router(2).matrix = translation(1.0f, 0.0f, 0.0f);
    for (int frame = 1; frame <= 3; ++frame) {
        at(float(frame));
        EXPECT_EQ(router(1).matrix.getTranslation().x, 1.0f) << frame;
    }
}

TEST_F(SceneCommands, ANodeAndACameraOfTheStageAsSources)
{
    stage(stageLoader() + "0 10 setMatrixFromScene ( 1 , 0 , &Box01 )\n"
                          "0 10 setMatrixFromSceneCamera ( 2 , 0 , &Camera01 )\n"
                          "0 10 setDisplayMatrix ( 0 , 1 )");
    MeshContainer* stageScene = remix->getSceneContainer(0);
    ASSERT_NE(stageScene, nullptr);
    // A turned box, so that its world matrix is not the identity.
    stageScene->update(1.0);
    at(1.0f);
    EXPECT_EQ(router(1).source, RemixMatrixRouter::SCENE_NODE);
    EXPECT_EQ(router(2).source, RemixMatrixRouter::SCENE_CAMERA);
    const Matrix world = stageScene->getOneMeshByName("Box01")->getWorldMatrix();
    EXPECT_FALSE(sameMatrix(world, Matrix()));
    EXPECT_TRUE(sameMatrix(router(1).getMatrix(), world));
    EXPECT_TRUE(sameMatrix(scene(0).displayMatrix, world));
    const Matrix camera = stageScene->getOneCameraByName("Camera01")->getMatrix();
    EXPECT_FALSE(sameMatrix(camera, Matrix()));
    EXPECT_TRUE(sameMatrix(router(2).getMatrix(), camera));
    EXPECT_TRUE(capture.boxes().empty());
}

TEST_F(SceneCommands, AnUnknownNodeIsTheLookUpsFatalAndTheIdentity)
{
    stage(sceneLoader() + "0 10 setMatrixFromScene ( 1 , 0 , &NoSuchNode )\n"
                          "0 10 setMatrixFromSceneCamera ( 2 , 0 , &NoSuchCamera )\n"
                          "0 10 setMatrixFromScene ( 3 , 7 , &Node01 )");
    at(1.0f);
    EXPECT_TRUE(sameMatrix(router(1).getMatrix(), Matrix()));
    EXPECT_TRUE(sameMatrix(router(2).getMatrix(), Matrix()));
    ASSERT_EQ(capture.boxes().size(), 2u);
    EXPECT_NE(capture.boxes()[0].text.find("NoSuchNode not found"), std::string::npos);
    EXPECT_NE(capture.boxes()[1].text.find("NoSuchCamera not found"), std::string::npos);
    // A scene number naming no scene: the identity, nothing looked up.
    EXPECT_TRUE(sameMatrix(router(3).getMatrix(), Matrix()));
    EXPECT_EQ(capture.boxes().size(), 2u);
}

TEST_F(SceneCommands, ARouterChainBackToItselfStopsAfterTenWithOneLine)
{
    stage(sceneLoader() + "0 10 setAddMatrix ( 4 , 4 )");
    router(4).matrix = translation(1.0f, 0.0f, 0.0f);
    at(1.0f);
    // Its own matrix and ten followed routers.
    EXPECT_EQ(router(4).getMatrix().getTranslation().x, 11.0f);
    EXPECT_EQ(router(4).getMatrix().getTranslation().x, 11.0f);
    EXPECT_EQ(linesWith("RemixMatrixRouter::getMatrix"), 1);
    // A chain of two routers is followed to its end.
    stage(sceneLoader() + "0 10 setAddMatrix ( 4 , 5 )\n0 10 setAddMatrix ( 5 , 6 )");
    router(4).matrix = translation(1.0f, 0.0f, 0.0f);
    router(5).matrix = translation(0.0f, 2.0f, 0.0f);
    router(6).matrix = translation(0.0f, 0.0f, 3.0f);
    at(1.0f);
    const Vector moved = router(4).getMatrix().getTranslation();
    EXPECT_EQ(stateText(moved.x, moved.y, moved.z), "1 2 3");
}

TEST_F(SceneCommands, NumbersNamingNoSceneOrRouterAreSkippedWithOneLineEach)
{
    stage(sceneLoader() + "0 10 displayScene ( 7 )\n0 10 setDisplayMatrix ( 0 , 12 )\n0 10 setMatrixIdentity ( -3 )\n"
                          "0 10 animateTimeStretch ( 4 , 1 , 2 , 0 , 1 )");
    for (float now : {1.0f, 2.0f, 3.0f, 11.0f})
        at(now);
    EXPECT_EQ(linesWith("displayScene: no scene 7"), 1);
    EXPECT_EQ(linesWith("setDisplayMatrix: no matrix router 12"), 1);
    EXPECT_EQ(linesWith("setMatrixIdentity: no matrix router -2"), 1);
    EXPECT_EQ(linesWith("animateTimeStretch: no scene 4"), 1);
    EXPECT_TRUE(sameMatrix(scene(0).displayMatrix, Matrix()));
    EXPECT_TRUE(capture.boxes().empty());
    // A script loaded again reports its misses again.
    remix->loadScript();
    at(1.0f);
    EXPECT_EQ(linesWith("displayScene: no scene 7"), 2);
}

TEST_F(SceneCommands, SetLookAtPointAimsBothEffectsAtTheRoutersTranslation)
{
    stage(sceneLoader() + "2 2 setLookAtPoint ( 3 )");
    remix->effect41 = new Effect41(renderer);
    remix->effect42 = new Effect42(renderer);
    router(3).matrix = translation(4.0f, 5.0f, 6.0f);
    at(1.0f);
    EXPECT_EQ(remix->effect41->target.x, 0.0f);
    at(3.0f);
    for (const AimedCopies* effect : {static_cast<AimedCopies*>(remix->effect41.get()),
                                      static_cast<AimedCopies*>(remix->effect42.get())})
        EXPECT_EQ(stateText(effect->target.x, effect->target.y, effect->target.z), "4 5 6");
    // No else branch: the point stays.
    router(3).matrix = translation(0.0f, 0.0f, 0.0f);
    at(5.0f);
    EXPECT_EQ(remix->effect42->target.x, 4.0f);
}

// ---- scene time

TEST_F(SceneCommands, SetStartTimeHoldsTheClockThenRunsOnOrIsSetBack)
{
    // Frames of 0.1 s; the command holds the clock at 1.0 from 1 s to 2 s.
    const char* script = "0 10 updateScene ( 0 )\n1 1 setStartTime ( 0 , 1.0 , 1.0 )";
    struct {
        int revision;
        double afterEnd; // the clock two frames after the end
    } runs[] = {{1, 1.2}, {2, 1.1}};
    for (const auto& run : runs) {
        stage(sceneLoader() + script, run.revision);
        for (double now : {0.5, 1.1, 1.5, 1.9}) {
            frame(now, 0.1);
            if (now > 1.0) {
                EXPECT_NEAR(scene(0).time, 1.1, 1e-6) << run.revision << " at " << now;
            }
        }
        frame(2.1, 0.1);
        EXPECT_NEAR(scene(0).time, 1.1, 1e-6) << run.revision;
        frame(2.2, 0.1);
        EXPECT_NEAR(scene(0).time, run.afterEnd, 1e-6) << run.revision;
    }
}

TEST_F(SceneCommands, AnimateSceneTimeSetsTheClockAndLeavesItStill)
{
    stage(sceneLoader() + "2 4 animateSceneTime ( 0 , 0 , 2 )");
    frame(3.0, 0.1);
    EXPECT_TRUE(scene(0).running);
    EXPECT_EQ(scene(0).timeScale, 0.0);
    EXPECT_NEAR(scene(0).time, 0.5, 1e-6);
    frame(5.0, 0.1);
    EXPECT_NEAR(scene(0).time, 1.5, 1e-6);
    // After the end: the last value, not advancing.
    frame(7.0, 0.1);
    frame(9.0, 0.1);
    EXPECT_NEAR(scene(0).time, 1.5, 1e-6);
}

// ---- text lines, the old screen, textures

TEST_F(SceneCommands, TextIsSplitAtTheSectionSignWithBlanksForUnderscores)
{
    const struct {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"X_Y\xA7Z", {"X Y", "Z"}},
        {"", {""}},
        {"A\xA7", {"A", ""}},
        {"\xA7\xA7", {"", "", ""}},
        {"__", {"  "}},
    };
    for (const auto& c : cases) {
        Array<String> lines;
        remixSceneCommands::splitTextLines(c.text, lines);
        std::vector<std::string> got;
        for (const String& line : lines)
            got.push_back(line.getCString());
        EXPECT_EQ(got, c.lines) << c.text;
    }
}

TEST_F(SceneCommands, DrawTextFillsTheLinesInItsWindowOnly)
{
    stage("2 2 drawText ( &X_Y\xA7Z )");
    at(3.0f);
    ASSERT_EQ(remix->texts.getSize(), 2);
    EXPECT_STREQ(remix->texts[0].getCString(), "X Y");
    EXPECT_STREQ(remix->texts[1].getCString(), "Z");
    // Every call empties the list first: never appended twice.
    at(3.5f);
    EXPECT_EQ(remix->texts.getSize(), 2);
    at(5.0f);
    EXPECT_EQ(remix->texts.getSize(), 0);
}

TEST_F(SceneCommands, ReloadTextureActsOnlyWhenItsStartIsCrossed)
{
    for (const char* duration : {"0", "5"}) {
        stage(stageLoader() + "2 " + duration + " reloadTexture ( 0 , &solidRed , &solidGreen )", 1);
        MeshContainer* stageScene = remix->getSceneContainer(0);
        ASSERT_NE(stageScene, nullptr);
        const SmartPtr<Mesh> box = stageScene->getOneMeshByName("Box01")->getMesh();
        ASSERT_TRUE(box && box->getMeshDisplay());
        auto boxTexture = [&]() -> RenderTexture* {
            for (const SmartPtr<InternMeshBuffer>& buffer : box->getMeshDisplay()->buffers)
                if (buffer && buffer->material && buffer->material->textures.getSize() > 0)
                    return buffer->material->textures[0]->getRenderTexture();
            return nullptr;
        };
        RenderTexture* red = boxTexture();
        ASSERT_NE(red, nullptr);
        const InternTexture green("solidGreen");
        ASSERT_NE(green.getRenderTexture(), red);

        at(1.0f);
        EXPECT_EQ(boxTexture(), red) << duration;
        at(2.5f);
        EXPECT_EQ(boxTexture(), green.getRenderTexture()) << duration;
        // Put back by hand: a later call that does not cross its start leaves it.
        box->replaceTexture("solidRed", "solidRed");
        at(2.6f);
        EXPECT_EQ(boxTexture(), red) << duration;
    }
    EXPECT_TRUE(capture.boxes().empty());
}

namespace {

// Every pixel of a target, 0xAARRGGBB, as one value when they all agree (else 1).
std::uint32_t onlyColor(RenderTarget& target)
{
    SmartPtr<Image> image = target.getImage(0);
    if (!image || image->isEmpty())
        return 1;
    const std::uint32_t first = image->getPixels()[0];
    for (int i = 0; i < image->getWidth() * image->getHeight(); ++i)
        if (image->getPixels()[i] != first)
            return 1;
    return first;
}

} // namespace

TEST_F(SceneCommands, ClearOldScreenClearsTargetThreeAndGivesTheTargetBack)
{
    stage("2 2 clearOldScreen ( )\n10 0 clearOldScreen ( )", 1);
    SmartPtr<RenderTarget> oldScreen = renderer->createRenderTarget();
    oldScreen->create(64, 64);
    remix->renderTargets[3] = oldScreen;
    auto paintOldScreen = [&]() {
        SmartPtr<RenderTarget> kept = renderer->getTarget();
        renderer->setTarget(oldScreen.get());
        renderer->clear(Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER, Color(1.0f, 0.0f, 0.0f, 1.0f), 0, 1.0f);
        renderer->setTarget(kept.get());
    };
    RendererSpy spy(renderer);
    spy.name(oldScreen.get(), "old");
    // Each getTarget wraps the frame's buffers anew: the one handed out is the one given back.
    auto clearedOldScreen = [&](int from) {
        const std::vector<RendererSpy::Call> got = spy.find(RendererRequest::GET_TARGET, from);
        if (got.size() != 1)
            return false;
        spy.name(got[0].object, "frame");
        return spy.targetSequence(from) ==
               std::vector<std::string>{"getTarget frame", "setTarget old", "clear 3", "setTarget frame"};
    };
    // The old screen keeps no alpha: black, whatever the clear colour's alpha.
    const std::uint32_t black = 0xFF000000u;

    paintOldScreen();
    at(1.0f);
    EXPECT_EQ(onlyColor(*oldScreen), 0xFFFF0000u);
    int from = spy.mark();
    at(3.0f);
    EXPECT_TRUE(clearedOldScreen(from));
    // Cleared to the program's clear colour.
    EXPECT_EQ(onlyColor(*oldScreen), black);
    // Its end (t = 1) is outside the window and does not cross its start.
    paintOldScreen();
    from = spy.mark();
    at(5.0f);
    EXPECT_TRUE(spy.targetSequence(from).empty());
    EXPECT_EQ(onlyColor(*oldScreen), 0xFFFF0000u);
    // A command of no duration acts in the frame that crosses its start.
    from = spy.mark();
    at(10.5f);
    EXPECT_TRUE(clearedOldScreen(from));
    EXPECT_EQ(onlyColor(*oldScreen), black);
}
