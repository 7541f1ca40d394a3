/*
 * Tests MeshContainer's builder calls and link() on scenes built as a reader would build them.
 * Builders append nodes with their parent names and draw flags and return the new index. link then
 * resolves parent names, shares geometry by source name, refuses parent cycles, marks bones and
 * skins the other meshes, connects morphs routed to a mesh's point field, merges equal key stores,
 * builds mesh displays and computes the scene bounding box. The fixture makes one container per
 * test on the headless renderer, and DebugCapture records its messages.
 */
#include "scene/MeshContainer.h"
#include "scene/mesh/MeshDisplay.h"
#include "scene/nodes/OneOmni.h"
#include "tests/support/MatrixCompare.h"
#include "tests/scene/MeshShapes.h"
#include "tests/support/DebugCapture.h"
#include "tests/support/RenderFixture.h"

#include <cmath>
#include <string>

namespace {

// Scenes built through the builder calls, as the scene reader does, on a headless renderer.
class MeshContainerLinkTest : public RenderFixture {
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        // Each test gets a fresh container named "test" on the fixture's renderer.
        scene = new MeshContainer(renderer, "test");
    }
    void TearDown() override
    {
        // The scene is let go before the fixture's own teardown runs.
        scene.release();
        RenderFixture::TearDown();
    }

    // A cube geometry of the given name (its mesh name, which sharing looks for).
    static SmartPtr<Mesh> cube(const char* geometryName)
    {
        SmartPtr<Mesh> mesh = new Mesh();
        meshShapes::cube(*mesh, true, false);
        mesh->setName(geometryName);
        return mesh;
    }
    // A node with unit scale, placed at x.
    OneMesh* add(const char* nodeName, const char* parent, SmartPtr<Mesh> geometry = SmartPtr<Mesh>(), float x = 0)
    {
        // An empty geometry pointer gives a node without geometry of its own, which may later take
        // one by source name.
        const int i = scene->addOneMesh(geometry, nodeName, parent);
        OneMesh* node = scene->getOneMesh(i).get();
        node->setScale(Vector(1, 1, 1));
        node->setTranslation(Vector(x, 0, 0));
        return node;
    }
    // True only when every buffer of the mesh's display is dynamic; a missing or bufferless
    // display fails the expectation.
    static bool dynamicDisplay(Mesh* mesh)
    {
        EXPECT_TRUE(mesh->getMeshDisplay() && mesh->getMeshDisplay()->buffers.getSize() > 0);
        for (SmartPtr<InternMeshBuffer>& buffer : mesh->getMeshDisplay()->buffers)
            if (!buffer->isDynamic())
                return false;
        return true;
    }

    DebugCapture capture;
    SmartPtr<MeshContainer> scene;
};

TEST_F(MeshContainerLinkTest, BuilderCallsAppendWithTheirSideListsAndReturnTheNewIndex)
{
    MeshContainer fresh(renderer);
    // A container built without a name reports "none".
    EXPECT_EQ(fresh.getName(), "none");

    EXPECT_EQ(scene->addOneMesh(cube("g"), "a", "none"), 0);
    EXPECT_EQ(scene->appendOneMesh(new OneMesh(SmartPtr<Mesh>(), "b"), "a"), 1);
    EXPECT_EQ(scene->getOneMesh(0)->getName(), "a");
    EXPECT_EQ(scene->getMesh(0)->getName(), "g");
    EXPECT_EQ(scene->getOneMeshParentName(1), "a");
    // Nodes added by either builder start out drawn.
    EXPECT_TRUE(scene->getOneMeshDrawFlag(0));
    EXPECT_TRUE(scene->getOneMeshDrawFlag(1));

    EXPECT_EQ(scene->addLight(new OneOmni("lamp", renderer), "b"), 0);
    EXPECT_EQ(scene->getOneLightParentName(0), "b");
    EXPECT_EQ(scene->addCamera(new OneCamera("eye")), 0);
    EXPECT_EQ(scene->addTimer(new OneTimer("clock")), 0);
    EXPECT_EQ(scene->addTimer(new OneTimer("clock2")), 1);
    EXPECT_EQ(scene->addPositionInterPolator(new OnePositionInterPolator("p")), 0);
    EXPECT_EQ(scene->addRotationInterPolator(new OneRotationInterPolator("r")), 0);

    SmartPtr<OneCoordInterPolator> first = new OneCoordInterPolator("m1");
    SmartPtr<OneCoordInterPolator> second = new OneCoordInterPolator("m2");
    // Each coord interpolator also appends a key-value source, and before link source index i
    // names source i.
    EXPECT_EQ(scene->addCoordInterPolator(first), 0);
    EXPECT_EQ(scene->addCoordInterPolator(second), 1);
    EXPECT_EQ(scene->getKeyValueSourceCount(), 2);
    EXPECT_EQ(scene->getKeyValueSource(1), second->getSource());
    EXPECT_EQ(scene->getKeyValueSourceIndex(0), 0);
    EXPECT_EQ(scene->getKeyValueSourceIndex(1), 1);

    EXPECT_EQ(scene->addRoute("clock", "fraction_changed", "p", "set_fraction"), 0);
    EXPECT_EQ(scene->getOneRoute(0)->getToNode(), "p");
    EXPECT_EQ(scene->getOneRoute(0)->getFromField(), "fraction_changed");

    // Outside the lists: empty answers, no crash.
    EXPECT_FALSE(scene->getOneMesh(2));
    EXPECT_FALSE(scene->getMesh(-1));
    EXPECT_FALSE(scene->getOneCamera(1));
    EXPECT_EQ(scene->getOneMeshParentName(5), "");
    EXPECT_EQ(scene->getKeyValueSourceIndex(2), -1);
}

// Two nodes share the name "twin", and the child resolves to the later one. The child at x 10
// under the node at x 2 sits at world x 12.
TEST_F(MeshContainerLinkTest, LinkResolvesParentsByTheLastNodeOfTheNameAndLeavesUnknownNamesAlone)
{
    OneMesh* early = add("twin", "none", SmartPtr<Mesh>(), 1);
    OneMesh* late = add("twin", "none", SmartPtr<Mesh>(), 2);
    OneMesh* child = add("child", "twin", cube("g"), 10);
    OneMesh* orphan = add("orphan", "nobody", cube("h"));
    // A light created without a renderer takes the scene's renderer when linked.
    const int lamp = scene->addLight(new OneOmni("lamp", nullptr), "twin");
    scene->link();

    EXPECT_EQ(child->getParent(), late);
    EXPECT_NE(child->getParent(), early);
    EXPECT_EQ(orphan->getParent(), nullptr);
    EXPECT_EQ(child->getWorldMatrix().m[3][0], 12.0f);
    EXPECT_EQ(scene->getOneLight(lamp)->getParent(), late);
    EXPECT_EQ(scene->getOneLight(lamp)->getRenderer(), renderer);
}

// a names b and b names a. Linking a to b succeeds, b's link back to a would close a loop and is
// refused, and self is refused outright. a's world x is then 1 plus 2, which is 3.
TEST_F(MeshContainerLinkTest, ParentCycleIsRefusedAndTheWorldMatrixStaysFinite)
{
    OneMesh* a = add("a", "b", cube("ga"), 1);
    OneMesh* b = add("b", "a", cube("gb"), 2);
    OneMesh* self = add("self", "self", cube("gs"), 3);
    scene->link();

    EXPECT_EQ(a->getParent(), b);
    EXPECT_EQ(b->getParent(), nullptr);
    EXPECT_EQ(self->getParent(), nullptr);
    EXPECT_EQ(a->getWorldMatrix().m[3][0], 3.0f);
    // Each refusal is logged once, naming the refused node.
    EXPECT_EQ(capture.count("OneMesh::setParent - parent chain leads back to the node:b"), 1);
    EXPECT_EQ(capture.count("OneMesh::setParent - parent chain leads back to the node:self"), 1);
}

// The user node names the owner's geometry "shape" and shares that mesh. An unknown source name
// leaves the node without a mesh.
TEST_F(MeshContainerLinkTest, SharedGeometryHasNoDisplayOfItsOwnAndOwnersGetStaticDisplays)
{
    SmartPtr<Mesh> owned = cube("shape");
    OneMesh* owner = add("owner", "none", owned);
    OneMesh* user = add("user", "none");
    user->setSourceName("shape");
    OneMesh* lost = add("lost", "none");
    lost->setSourceName("missing");
    scene->link();

    EXPECT_EQ(user->getMesh(), owner->getMesh());
    EXPECT_FALSE(lost->getMesh());
    ASSERT_TRUE(owned->getMeshDisplay());
    // The owning geometry's display is not dynamic.
    EXPECT_FALSE(dynamicDisplay(owned.get()));

    // Linking again (as the font loader does) keeps one display, built anew.
    scene->link();
    EXPECT_EQ(user->getMesh(), owned);
    // A second link rebuilds the display rather than adding one, so one buffer remains.
    EXPECT_EQ(owned->getMeshDisplay()->buffers.getSize(), 1);
}

// "LeftBone" and "UPPERBONE2" both become bones; the mesh and the geometry-less pivot become
// skinned.
TEST_F(MeshContainerLinkTest, BoneNamesMakeBonesAndSkinEveryOtherMeshDynamically)
{
    OneMesh* bone = add("LeftBone", "none", cube("b1"), 2);
    OneMesh* upper = add("UPPERBONE2", "none", cube("b2"), -2);
    OneMesh* body = add("body", "none", cube("skin"));
    OneMesh* pivot = add("pivot", "none");
    scene->link();

    EXPECT_TRUE(bone->isBone());
    EXPECT_TRUE(upper->isBone());
    EXPECT_FALSE(bone->isSkinned());
    EXPECT_TRUE(body->isSkinned());
    EXPECT_TRUE(pivot->isSkinned());
    EXPECT_FALSE(body->isBone());
    Mesh* skin = body->getMesh().get();
    // Bones are listed in the order their nodes were added.
    ASSERT_EQ(skin->bones.getSize(), 2);
    EXPECT_EQ(skin->bones[0], bone);
    EXPECT_EQ(skin->bones[1], upper);
    EXPECT_EQ(skin->ownerNode, body);
    // There is one weight entry per skin vertex.
    EXPECT_EQ(skin->boneWeights.getSize(), skin->getVertexCount());
    EXPECT_TRUE(dynamicDisplay(skin));
    // Bones draw nothing, yet keep a display of their own geometry.
    EXPECT_FALSE(dynamicDisplay(bone->getMesh().get()));

    // Linking again does not add the bones a second time.
    scene->link();
    EXPECT_EQ(skin->bones.getSize(), 2);
}

// The morph holds eight values, one per cube vertex, and is routed into the node's point field.
// link attaches it to the node and gives the geometry a dynamic display without skinning it.
TEST_F(MeshContainerLinkTest, MorphedMeshGetsADynamicDisplay)
{
    OneMesh* node = add("blob", "none", cube("blob"));
    SmartPtr<OneCoordInterPolator> morph = new OneCoordInterPolator("wobble");
    morph->addKey(0.0f);
    for (int i = 0; i < 8; ++i)
        morph->addKeyValue(Vector(float(i), 0, 0));
    scene->addCoordInterPolator(morph);
    scene->addRoute("wobble", "value_changed", "blob", "point");
    scene->link();

    EXPECT_EQ(node->getCoordInterPolator(), morph.get());
    EXPECT_FALSE(node->isSkinned());
    EXPECT_TRUE(dynamicDisplay(node->getMesh().get()));
}

// Two morphs with equal keys and values end up on the first store. The second index points to 0,
// and the second slot is emptied.
TEST_F(MeshContainerLinkTest, EqualKeyStoresAreSharedByLink)
{
    SmartPtr<OneCoordInterPolator> morphs[2] = {new OneCoordInterPolator("m1"), new OneCoordInterPolator("m2")};
    for (SmartPtr<OneCoordInterPolator>& morph : morphs) {
        morph->addKey(0.0f);
        morph->addKeyValue(Vector(1, 2, 3));
        scene->addCoordInterPolator(morph);
    }
    scene->link();
    EXPECT_EQ(morphs[1]->getSource(), morphs[0]->getSource());
    EXPECT_EQ(scene->getKeyValueSourceIndex(1), 0);
    EXPECT_FALSE(scene->getKeyValueSource(1));
}

// Unit cubes at x -3 and 5 span -4 to -2 and 4 to 6, and the shared cube at 20 spans 19 to 21. The
// empty mesh at 100 adds nothing, so the box runs from -4 to 21 with centre 8.5. The radius is
// √(12.5² + 1 + 1).
TEST_F(MeshContainerLinkTest, BoundingBoxSpansThePlacedMeshesAndOwnedGeometryKeepsItsOwnBox)
{
    OneMesh* left = add("left", "none", cube("l"), -3);
    add("right", "none", cube("r"), 5);
    OneMesh* user = add("user", "none", SmartPtr<Mesh>(), 20);
    user->setSourceName("r");
    add("empty", "none", SmartPtr<Mesh>(new Mesh()), 100);
    scene->link();

    const BoundingBox& box = *scene->getBoundingBox();
    expectNear(box.min, Vector(-4, -1, -1), "min");
    expectNear(box.max, Vector(21, 1, 1), "max");
    expectNear(box.center, Vector(8.5f, 0, 0), "center");
    EXPECT_NEAR(box.radius, std::sqrt(12.5f * 12.5f + 2.0f), 1e-4f);
    // The box of the cube's own geometry stays unplaced at ±1.
    expectNear(left->getMesh()->getBoundingBox().min, Vector(-1, -1, -1), "own min");
    expectNear(left->getMesh()->getBoundingBox().max, Vector(1, 1, 1), "own max");

    // Under another matrix the box moves with it.
    Matrix shift;
    shift.setTranslation(Vector(0, 10, 0));
    scene->generateBoundingBox(shift);
    // Shifted up by 10, the minimum y moves from -1 to 9.
    expectNear(box.min, Vector(-4, 9, -1), "shifted min");
}

// A scene with nothing to draw keeps the initial box. Its minimum is 10000 and its maximum -10000
// on each axis, and its radius is 10000√3.
TEST_F(MeshContainerLinkTest, SceneWithoutDrawableMeshesKeepsTheEmptyBox)
{
    add("pivot", "none");
    scene->link();
    const BoundingBox& box = *scene->getBoundingBox();
    expectNear(box.min, Vector(10000, 10000, 10000), "min");
    expectNear(box.max, Vector(-10000, -10000, -10000), "max");
    expectNear(box.center, Vector(0, 0, 0), "center");
    EXPECT_NEAR(box.radius, 10000.0f * std::sqrt(3.0f), 0.01f);
}

} // namespace
