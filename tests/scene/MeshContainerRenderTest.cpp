/*
 * Tests how a MeshContainer renders its nodes. They check the order of pre-render callbacks,
 * draws, post-render callbacks and shadow-caster records. They also check that bone nodes are
 * skipped, that world matrix slot 0 is restored, that the scene matrix moves both pixels and
 * lights, and that a missing name is reported. The free callback functions and the CasterJournal
 * all append to one Journal, which reaches them as an intptr_t. Each entry carries the x of world
 * matrix slot 0 at that moment, so the strings show both order and placement. The fixture installs
 * the CasterJournal as the global shadow recorder, and renderFrame wraps one container render in
 * startFrame/endFrame.
 */
#include "platform/gfx/Device.h"
#include "scene/MeshContainer.h"
#include "scene/nodes/OneOmni.h"
#include "scene/nodes/SceneLightMatrix.h"
#include "scene/passes/ShadowCasterRecorder.h"
#include "tests/scene/MeshShapes.h"
#include "tests/support/SceneFixture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Journal = std::vector<std::string>;

// Truncates to int so entries compare as exact strings, for example 11.0f gives "@11".
std::string at(float x) { return "@" + std::to_string(int(x)); }

// Records the casters it is given with the world matrix the renderer holds at that moment.
class CasterJournal : public ShadowCasterRecorder {
public:
    CasterJournal(Renderer* renderer, Journal& journal) : renderer(renderer), journal(journal) {}
    // The x read from slot 0 shows the matrix in force while the caster is recorded, not only the
    // node's own offset. lastLight and lastExtrusion keep just the latest call's arguments.
    void addCaster(const SmartPtr<Mesh>& mesh, const Vector& light, float extrusion) override
    {
        journal.push_back("cast:" + std::string(mesh->getName().getCString()) +
                          at(renderer->getObjectTransform(0).m[3][0]));
        lastLight = light;
        lastExtrusion = extrusion;
    }
    Renderer* renderer;
    Journal& journal;
    Vector lastLight;
    float lastExtrusion = 0.0f;
};

// result is the flag given to callbacks(). Returning false vetoes the draw, which is why
// "pre:vetoed" is followed directly by "post:vetoed".
bool journalPre(OneMesh* node, std::intptr_t journal, std::intptr_t result)
{
    reinterpret_cast<Journal*>(journal)->push_back("pre:" + std::string(node->getName().getCString()));
    return result != 0;
}

bool journalPost(OneMesh* node, std::intptr_t journal, std::intptr_t)
{
    reinterpret_cast<Journal*>(journal)->push_back("post:" + std::string(node->getName().getCString()));
    return false;
}

// Every draw of a mesh's display, with the world matrix it is drawn with.
bool journalDraw(Mesh* mesh, InternMaterial*, std::intptr_t journal, std::intptr_t renderer)
{
    // value1 carries the Journal and value2 the Renderer, both cast back from the intptr_t given
    // in add().
    reinterpret_cast<Journal*>(journal)->push_back(
        "draw:" + std::string(mesh->getName().getCString()) +
        at(reinterpret_cast<Renderer*>(renderer)->getObjectTransform(0).m[3][0]));
    return true;
}

Matrix translation(float x, float y, float z)
{
    Matrix m;
    m.setTranslation(Vector(x, y, z));
    return m;
}

class MeshContainerRenderTest : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        scene = new MeshContainer(renderer, "test");
        casters = new CasterJournal(renderer, journal);
        // Every caster the container records in this fixture goes through this journal.
        setGlobalShadow(casters);
    }
    void TearDown() override
    {
        // Clears the global recorder before dropping the fixture's references, so the global never
        // points at a released journal.
        setGlobalShadow(SmartPtr<ShadowCasterRecorder>());
        casters.release();
        scene.release();
        SceneFixture::TearDown();
    }

    // A node with unit scale at x; its geometry (when given) a journalled cube named geometry.
    OneMesh* add(const char* nodeName, const char* geometry, float x)
    {
        // Stays empty when geometry is null, so the node has no mesh and produces no draw entry.
        SmartPtr<Mesh> mesh;
        if (geometry) {
            mesh = new Mesh();
            meshShapes::cube(*mesh, true, false);
            mesh->setName(geometry);
            mesh->setRenderCallback(journalDraw, reinterpret_cast<std::intptr_t>(&journal),
                                    reinterpret_cast<std::intptr_t>(renderer));
        }
        // addOneMesh returns the node's index, which getOneMesh turns back into the node.
        OneMesh* node = scene->getOneMesh(scene->addOneMesh(mesh, nodeName, "none")).get();
        node->setScale(Vector(1, 1, 1));
        // With unit scale the world x is the scene x plus this x, for example 10 + 1 gives "@11".
        node->setTranslation(Vector(x, 0, 0));
        return node;
    }
    void callbacks(OneMesh* node, bool draw)
    {
        // The bool becomes the intptr_t that journalPre turns into its return value.
        node->setPreRenderCallback(journalPre, reinterpret_cast<std::intptr_t>(&journal), draw);
        node->setPostRenderCallback(journalPost, reinterpret_cast<std::intptr_t>(&journal), 0);
    }
    void renderFrame(const Matrix& sceneMatrix)
    {
        startFrame();
        scene->render(sceneMatrix);
        endFrame();
    }

    Journal journal;
    SmartPtr<MeshContainer> scene;
    SmartPtr<CasterJournal> casters;
};

TEST_F(MeshContainerRenderTest, MeshesAreDrawnBetweenTheirCallbacksAndCastWhetherDrawnOrNot)
{
    callbacks(add("a", "ga", 1), true);
    add("hidden", "gh", 2);
    // Index 1 is "hidden", the second node added. It is still cast, but neither drawn nor called
    // back.
    scene->setOneMeshDrawFlag(1, false);
    callbacks(add("vetoed", "gv", 3), false);
    OneMesh* empty = add("empty", nullptr, 4);
    // This mesh has no render callback, so the node leaves no journal entry even when drawn.
    empty->setMesh(new Mesh());
    add("pivot", nullptr, 5);
    // After link() this node shares ga's geometry, so ga is drawn and cast a second time at 10 +
    // 6.
    add("user", nullptr, 6)->setSourceName("ga");
    scene->link();
    // The light (1,2,3) and extrusion 40 reach addCaster unchanged, as the checks after the frame
    // show.
    scene->setShadowCasting(Vector(1, 2, 3), 40.0f, true);

    renderFrame(translation(10, 0, 0));
    EXPECT_EQ(journal, (Journal{"pre:a", "draw:ga@11", "post:a", "cast:ga@11",           //
                                "cast:gh@12",                                            // not drawn
                                "pre:vetoed", "post:vetoed", "cast:gv@13",               // vetoed
                                "draw:ga@16", "cast:ga@16"}));                           // shared
    EXPECT_EQ(casters->lastLight.y, 2.0f);
    EXPECT_EQ(casters->lastExtrusion, 40.0f);

    // Without casting, or without a shadow object, nothing is recorded.
    journal.clear();
    // Drawing is unchanged, so the six draw and callback entries stay, now at scene x 0.
    scene->disableShadowCasting(true);
    renderFrame(Matrix());
    EXPECT_EQ(journal, (Journal{"pre:a", "draw:ga@1", "post:a", "pre:vetoed", "post:vetoed", "draw:ga@6"}));
    journal.clear();
    scene->disableShadowCasting(false);
    // Casting is enabled again, but with no recorder only the six draw and callback entries
    // appear.
    setGlobalShadow(SmartPtr<ShadowCasterRecorder>());
    renderFrame(Matrix());
    EXPECT_EQ(journal.size(), 6u);
}

TEST_F(MeshContainerRenderTest, BonesAreNeitherDrawnNorCast)
{
    // Only the node name marks this as a bone; its geometry gb is neither drawn nor cast.
    add("Spine_BONE", "gb", 1);
    add("skin", "gs", 2);
    scene->link();
    scene->setShadowCasting(Vector(0, 10, 0), 5.0f, true);
    renderFrame(Matrix());
    EXPECT_EQ(journal, (Journal{"draw:gs@2", "cast:gs@2"}));
}

TEST_F(MeshContainerRenderTest, WorldMatrixZeroIsLeftExactlyAsItWasUnderAGlobalTransform)
{
    add("a", "ga", 1);
    scene->link();
    MeshContainer empty(renderer);
    empty.link();
    startFrame();
    // Global z of 100 and slot-0 x of 7 make any leftover from the render show up in the
    // element-by-element check.
    renderer->setGlobalObjectTransform(translation(0, 0, 100));
    renderer->setObjectTransform(translation(7, 0, 0), 0);
    const Matrix before = renderer->getObjectTransform(0);
    // The empty container and the one with a node must both leave slot 0 exactly as set.
    for (MeshContainer* s : {&empty, scene.get()}) {
        s->render(translation(10, 0, 0));
        const Matrix after = renderer->getObjectTransform(0);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(after.m[r][c], before.m[r][c]) << r << "," << c;
    }
    renderer->setGlobalObjectTransform(Matrix());
    endFrame();
    // The global transform comes after the scene matrix.
    EXPECT_EQ(journal, (Journal{"draw:ga@11"}));
}

TEST_F(MeshContainerRenderTest, SceneMatrixMovesWhatIsSeen)
{
    SmartPtr<Mesh> square = new Mesh();
    meshShapes::grid(*square, 1, 1, -0.1f, -0.1f, 0.1f, 0.1f, 0.0f);
    square->setColorCount(4);
    square->setNormalCount(4);
    for (int i = 0; i < 4; ++i) {
        square->colors[i] = Color(1, 1, 1, 1);
        square->normals[i].set(0, 0, -1);
    }
    OneMesh* node = scene->getOneMesh(scene->addOneMesh(square, "square", "none")).get();
    node->setScale(Vector(1, 1, 1));
    // The scene matrix adds 0.5, so the square is centred at x 0.25: white there and black at
    // -0.25.
    node->setTranslation(Vector(-0.25f, 0, 50));
    scene->link();

    startFrame();
    scene->render(translation(0.5f, 0, 0));
    std::vector<std::uint32_t> pixels = endFrame();
    EXPECT_EQ(pixel(pixels, screenX(0.25f), height / 2), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(pixels, screenX(-0.25f), height / 2), 0xFF000000u);

    // With its draw flag off the node leaves the frame black where it stood.
    scene->setOneMeshDrawFlag(0, false);
    startFrame();
    scene->render(translation(0.5f, 0, 0));
    pixels = endFrame();
    EXPECT_EQ(pixel(pixels, screenX(0.25f), height / 2), 0xFF000000u);
}

TEST_F(MeshContainerRenderTest, LightsAreReappliedWithTheSceneMatrixAndStayOffWhenSwitchedOff)
{
    SmartPtr<OneOmni> lamp = new OneOmni("lamp", renderer);
    lamp->setRadius(1.0f);
    lamp->setLocation(Vector(1, 2, 3));
    scene->addLight(lamp, "none");
    scene->link();
    scene->setLights(true);
    // The slot is read back from the device to see what the render actually sent.
    const uint32_t slot = uint32_t(lamp->getLight()->getSlot());
    platform::Device* device = RendererTestAccess::device(renderer);

    renderFrame(translation(10, 0, 0));
    platform::Light sent{};
    device->getLight(slot, &sent);
    // The lamp at (1,2,3) is moved by the scene translation of 10 to x 11, while z stays 3.
    EXPECT_FLOAT_EQ(sent.position.x, 11.0f);
    EXPECT_FLOAT_EQ(sent.position.z, 3.0f);
    bool on = false;
    device->getLightEnable(slot, &on);
    EXPECT_TRUE(on);
    // After the render the scene light matrix holds no translation.
    EXPECT_EQ(getSceneLightMatrix().m[3][0], 0.0f);

    // Switched off, the light stays disabled on the next frame instead of being reapplied.
    scene->setLights(false);
    renderFrame(translation(10, 0, 0));
    device->getLightEnable(slot, &on);
    EXPECT_FALSE(on);
}

TEST_F(MeshContainerRenderTest, MissingNameIsFatalAndTheSceneRunsOn)
{
    add("a", "ga", 1);
    scene->link();
    // Each failed lookup raises one box (two in all), and the scene still renders its node.
    EXPECT_FALSE(scene->getOneMeshByName("ghost"));
    EXPECT_FALSE(scene->getMeshByName("ghost"));
    ASSERT_EQ(capture.boxes().size(), 2u);
    EXPECT_EQ(capture.boxes()[0].text, "MeshContainer::getOneMeshByName - mesh:ghost not found");
    renderFrame(Matrix());
    EXPECT_EQ(journal, (Journal{"draw:ga@1"}));
}

} // namespace
