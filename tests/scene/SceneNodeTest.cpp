/*
 * These tests check scene nodes without any scene graph around them. They cover how a node builds
 * its world matrix from translation, rotation, scale and scale orientation, how children follow
 * parents, how cycles and very deep chains are handled, and how animated getters evaluate their
 * interpolators and keep the result. They also cover render callbacks and the byte records of mesh
 * nodes and cameras, which are written with recordOf and compared byte for byte against
 * RecordBytes built by hand, then read back with readRecord.
 */
#include "scene/mesh/Mesh.h"
#include "scene/nodes/OneCamera.h"
#include "scene/nodes/OneMesh.h"
#include "scene/nodes/OnePositionInterPolator.h"
#include "scene/nodes/OneRotationInterPolator.h"
#include "scene/nodes/OneTimer.h"
#include "tests/support/MatrixCompare.h"
#include "tests/scene/MeshShapes.h"
#include "tests/scene/RecordBytes.h"
#include "tests/support/DebugCapture.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The point is taken by value, so transformPoint changes only the copy that is returned.
Vector placed(Vector point, const Matrix& m) { return point.transformPoint(m); }

struct TransformRow {
    const char* what;
    Vector translation;
    Quaternion rotation;
    Vector scale;
    Quaternion scaleOrientation;
    Vector point;
    Vector expected;
};

// Where a point of the node's mesh lands in the world, worked out by hand.
TEST(SceneNodeTest, WorldMatrixScalesAlongTheScaleOrientationThenRotatesThenMoves)
{
    // In the second row, (1,0,0) is scaled to (2,0,0), turned a quarter about z to (0,2,0) and
    // moved by (1,2,3) to (1,4,3). In the fourth row, the orientation takes y onto the x axis,
    // where the scale of 2 applies, and back, giving (0,2,0).
    const Quaternion none(1, 0, 0, 0);
    const Quaternion zQuarter(0, 0, 1, kQuarterTurn);
    const TransformRow rows[] = {
        {"identity transform with unit scale", {0, 0, 0}, none, {1, 1, 1}, none, {1, 2, 3}, {1, 2, 3}},
        {"scale, then a quarter turn about z, then the move", {1, 2, 3}, zQuarter, {2, 3, 4}, none, {1, 0, 0},
         {1, 4, 3}},
        {"a scale orientation of angle 0 is no orientation", {0, 0, 0}, none, {2, 3, 4}, {0, 0, 1, 0}, {1, 1, 1},
         {2, 3, 4}},
        {"scale orientation a quarter about z: the x scale acts on y", {0, 0, 0}, none, {2, 1, 1}, zQuarter,
         {0, 1, 0}, {0, 2, 0}},
        {"... and leaves x alone", {0, 0, 0}, none, {2, 1, 1}, zQuarter, {1, 0, 0}, {1, 0, 0}},
        {"zero scale collapses onto the translation", {5, 6, 7}, zQuarter, {0, 0, 0}, none, {1, 1, 1}, {5, 6, 7}},
    };
    for (const TransformRow& row : rows) {
        OneMesh node(SmartPtr<Mesh>(), "n");
        node.setTranslation(row.translation);
        node.setRotation(row.rotation);
        node.setScale(row.scale);
        node.setScaleOrientation(row.scaleOrientation);
        expectNear(placed(row.point, node.getWorldMatrix()), row.expected, row.what);
    }
}

TEST(SceneNodeTest, AngleZeroScaleOrientationGivesTheScaledRotationWithTheTranslationRow)
{
    OneMesh node(SmartPtr<Mesh>(), "n");
    node.setScale(Vector(2, 3, 4));
    node.setRotation(Quaternion(0, 1, 0, 0.5f));
    node.setScaleOrientation(Quaternion(0, 0, 1, 0));
    node.setTranslation(Vector(7, 8, 9));
    Matrix expected;
    // The expected matrix is the scale times the rotation, with the translation written into its
    // last row. This is the order the first test's rows work through by hand.
    expected.m[0][0] = 2, expected.m[1][1] = 3, expected.m[2][2] = 4;
    expected = expected * Quaternion(0, 1, 0, 0.5f).getMatrix();
    expected.setTranslation(7, 8, 9);
    const Matrix w = node.getWorldMatrix();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(w.m[r][c], expected.m[r][c], 1e-6f) << r << "," << c;
}

TEST(SceneNodeTest, ChildFollowsItsParentsWorldMatrix)
{
    OneMesh parent(SmartPtr<Mesh>(), "arm");
    parent.setScale(Vector(1, 1, 1));
    parent.setRotation(Quaternion(0, 0, 1, kQuarterTurn));
    parent.setTranslation(Vector(0, 5, 0));
    OneMesh child(SmartPtr<Mesh>(), "hand");
    child.setScale(Vector(1, 1, 1));
    child.setTranslation(Vector(1, 0, 0));
    ASSERT_TRUE(child.setParent(&parent));
    // The child's offset (1,0,0) is turned by the parent's quarter turn to (0,1,0) and moved by
    // (0,5,0), giving (0,6,0).
    expectNear(placed(Vector(0, 0, 0), child.getWorldMatrix()), Vector(0, 6, 0), "child origin");

    // The parent moves: the child sees it once both are marked for the new frame.
    parent.setTranslation(Vector(0, 0, 0));
    // Both world matrices are cached, so a changed translation shows nothing until the parent and
    // the child are marked dirty.
    expectNear(placed(Vector(0, 0, 0), child.getWorldMatrix()), Vector(0, 6, 0), "not yet marked");
    parent.setDirty();
    child.setDirty();
    expectNear(placed(Vector(0, 0, 0), child.getWorldMatrix()), Vector(0, 1, 0), "after marking");
}

TEST(SceneNodeTest, ParentChainThatLeadsBackIsRefused)
{
    DebugCapture capture;
    OneMesh a(SmartPtr<Mesh>(), "a"), b(SmartPtr<Mesh>(), "b"), c(SmartPtr<Mesh>(), "c");
    // A node cannot be its own parent, and a parent whose chain leads back to the node is refused
    // too. The refusal leaves the node without a parent and reports it.
    EXPECT_FALSE(a.setParent(&a));
    ASSERT_TRUE(b.setParent(&a));
    ASSERT_TRUE(c.setParent(&b));
    EXPECT_FALSE(a.setParent(&c));
    EXPECT_EQ(a.getParent(), nullptr);
    EXPECT_TRUE(capture.contains("OneMesh::setParent - parent chain leads back to the node:a"));
    a.setScale(Vector(1, 1, 1));
    a.getWorldMatrix(); // returns: no loop
}

TEST(SceneNodeTest, LongParentChainIsPlacedWithoutRunningTheStackOut)
{
    // Far deeper than a stack of recursive calls would allow.
    const int depth = 100000;
    std::vector<SmartPtr<OneMesh>> chain;
    chain.reserve(depth);
    for (int i = 0; i < depth; ++i) {
        chain.push_back(new OneMesh(SmartPtr<Mesh>(), "link"));
        chain.back()->setScale(Vector(1, 1, 1));
        chain.back()->setTranslation(Vector(1, 0, 0));
    }
    // From the bottom up, so that each cycle check has one node to look at.
    for (int i = depth - 1; i > 0; --i)
        ASSERT_TRUE(chain[size_t(i)]->setParent(chain[size_t(i - 1)].get()));
    // Every link moves one unit along x, so the last node lands at x = 100000.
    EXPECT_EQ(chain.back()->getWorldMatrix().getTranslation().x, float(depth));
    // A clean middle stops the walk: only the nodes below it are placed again.
    chain[size_t(depth / 2)]->getWorldMatrix();
    chain.front()->setTranslation(Vector(0, 0, 0));
    chain.back()->setDirty();
    // Only the last node is marked dirty, and the middle node's matrix is still cached, so the
    // walk stops there. The first node's new translation is not seen and x stays at 100000.
    EXPECT_EQ(chain.back()->getWorldMatrix().getTranslation().x, float(depth));
}

// A move from the origin to `to` over one run of a timer, which stands halfway.
struct HalfwayMove {
    // setNow sets the timer's clock directly. One second into a 2-second cycle gives fraction 0.5,
    // so the move reads halfway, to / 2.
    explicit HalfwayMove(const Vector& to) : timer("clock"), move("move")
    {
        timer.setCycleInterval(2.0f);
        timer.start(0.0);
        timer.setNow(1.0);
        move.addKey(0.0f), move.addKey(1.0f);
        move.addKeyValue(Vector(0, 0, 0)), move.addKeyValue(to);
        move.setTimer(&timer);
    }
    OneTimer timer;
    OnePositionInterPolator move;
};

TEST(SceneNodeTest, AnimatedGettersStoreTheirValueBack)
{
    HalfwayMove halfway(Vector(2, 4, 6));
    OnePositionInterPolator grow("grow");
    grow.addKey(0.0f);
    grow.addKeyValue(Vector(0.1f, 0.2f, -0.3f));
    OneRotationInterPolator turn("turn");
    turn.addKey(0.0f);
    turn.addKeyValue(0, 0, 2, 1.0f);

    OneMesh node(SmartPtr<Mesh>(), "n");
    node.setTranslationInterPolator(&halfway.move);
    node.setScaleInterPolator(&grow);
    node.setRotationInterPolator(&turn);
    // The getter evaluates the bound interpolator; (2,4,6) at fraction 0.5 gives (1,2,3).
    expectNear(node.getTranslation(), Vector(1, 2, 3), "translation at the timer's half");
    // Scale keys were read as positions (x 0.1, 0.1, -0.1); the getter undoes that.
    expectNear(node.getScale(), Vector(1, 2, 3), "scale");
    // The rotation key's axis (0,0,2) is normalised, so its z is 1.
    EXPECT_FLOAT_EQ(node.getRotation().z, 1.0f);

    // Unbound, the node keeps what was evaluated last.
    node.setTranslationInterPolator(nullptr);
    node.setScaleInterPolator(nullptr);
    // The timer moves on to 1.5, but unbound getters return the stored values and never consult
    // it.
    halfway.timer.setNow(1.5);
    expectNear(node.getTranslation(), Vector(1, 2, 3), "kept");
    expectNear(node.getScale(), Vector(1, 2, 3), "kept scale");
}

// Counts both callbacks and records the first value passed to the pre-render callback. The second
// value carries the log's address.
struct CallbackLog {
    int pre = 0;
    int post = 0;
    std::intptr_t value1 = 0;
};

bool preCallback(OneMesh*, std::intptr_t value1, std::intptr_t value2)
{
    auto* log = reinterpret_cast<CallbackLog*>(value2);
    ++log->pre;
    log->value1 = value1;
    // callPreRender returns this false, so a test can see the callback's answer reach the caller.
    return false;
}

bool postCallback(OneMesh*, std::intptr_t, std::intptr_t value2)
{
    ++reinterpret_cast<CallbackLog*>(value2)->post;
    return true;
}

TEST(SceneNodeTest, RenderCallbacksGetTheirValues)
{
    OneMesh node(SmartPtr<Mesh>(), "n");
    // Without callbacks, callPreRender returns true and callPostRender does nothing.
    EXPECT_TRUE(node.callPreRender());
    node.callPostRender();
    CallbackLog log;
    node.setPreRenderCallback(preCallback, 42, reinterpret_cast<std::intptr_t>(&log));
    node.setPostRenderCallback(postCallback, 0, reinterpret_cast<std::intptr_t>(&log));
    EXPECT_FALSE(node.callPreRender());
    node.callPostRender();
    EXPECT_EQ(log.pre, 1);
    EXPECT_EQ(log.post, 1);
    EXPECT_EQ(log.value1, 42);
}

class SceneNodeRecordTest : public ::testing::Test {
protected:
    TempDirectory dir;
    DebugCapture capture;
};

// The record of a node, tag and mesh record left to the caller.
RecordBytes nodeRecordHead(const std::string& name, const std::string& source)
{
    RecordBytes b;
    // The head is: name, source name, "noCoord", an identity matrix, then a quaternion, two
    // vectors and another quaternion, all at their defaults.
    b.str(name).str(source).str("noCoord").identity();
    b.quat(1, 0, 0, 0).vec(0, 0, 0).vec(0, 0, 0).quat(1, 0, 0, 0);
    return b;
}

TEST_F(SceneNodeRecordTest, NodeWithoutMeshWritesTagZeroAndTheFlags)
{
    OneMesh node(SmartPtr<Mesh>(), "marker");
    node.setSphere(true);
    node.setSphereRadius(2.5f);
    node.setBone(true);
    RecordBytes expected = nodeRecordHead("marker", "noSource");
    // Tag 0 means no mesh record follows. The sphere flag and its radius 2.5 come next, then two
    // flags, the last of which is the one setBone turned on.
    expected.i32(0).flag(true).f32(2.5f).flag(false).flag(true);
    EXPECT_EQ(recordOf(node, dir), expected.data);
}

TEST_F(SceneNodeRecordTest, SharedSourceWritesTagTwoAndNoMeshEvenWhenItHoldsOne)
{
    SmartPtr<Mesh> mesh = new Mesh();
    meshShapes::cube(*mesh, false, false);
    OneMesh node(mesh, "copy");
    node.setSourceName("original");
    RecordBytes expected = nodeRecordHead("copy", "original");
    // Tag 2 is written because the node names a source, and the cube it holds is left out of the
    // record.
    expected.i32(2).flag(false).f32(0).flag(false).flag(false);
    EXPECT_EQ(recordOf(node, dir), expected.data);

    OneMesh read;
    // A mesh is set before reading so the test can show that reading a tag-2 record clears it.
    read.setMesh(mesh);
    ASSERT_TRUE(readRecord(read, expected.data, dir));
    EXPECT_FALSE(read.getMesh());
    EXPECT_EQ(read.getSourceName(), "original");
}

TEST_F(SceneNodeRecordTest, OwnMeshTravelsWithTheNode)
{
    SmartPtr<Mesh> mesh = new Mesh();
    meshShapes::cube(*mesh, true, true);
    mesh->setName("box");
    OneMesh node(mesh, "box node");
    node.setTranslation(Vector(1, 2, 3));
    node.setRotation(Quaternion(0, 1, 0, 0.5f));
    node.setScale(Vector(1, 1, 2));
    node.setScaleOrientation(Quaternion(0, 0, 1, 0.25f));
    node.setCoordName("wave");
    node.setSkinned(true);
    // The world matrix is computed first, so the record holds the matrix for the transform set
    // above. The copy must then write back exactly the same bytes.
    node.getWorldMatrix();
    const std::string bytes = recordOf(node, dir);

    OneMesh copy;
    ASSERT_TRUE(readRecord(copy, bytes, dir));
    ASSERT_TRUE(copy.getMesh());
    EXPECT_EQ(copy.getMesh()->getTriangleCount(), 12);
    EXPECT_EQ(copy.getMesh()->getName(), "box");
    EXPECT_EQ(copy.getName(), "box node");
    EXPECT_EQ(copy.getCoordName(), "wave");
    EXPECT_TRUE(copy.isSkinned());
    EXPECT_EQ(recordOf(copy, dir), bytes);
}

TEST_F(SceneNodeRecordTest, RecordWrittenAfterAnUpdateHoldsTheAnimatedValues)
{
    HalfwayMove halfway(Vector(4, 0, 0));
    OneMesh node(SmartPtr<Mesh>(), "walker");
    node.setScale(Vector(1, 1, 1));
    node.setTranslationInterPolator(&halfway.move);
    // Computing the world matrix evaluates the interpolator and stores its value, halfway to
    // (4,0,0), so the record carries (2,0,0).
    node.getWorldMatrix(); // what drawing the scene does

    OneMesh copy;
    ASSERT_TRUE(readRecord(copy, recordOf(node, dir), dir));
    expectNear(copy.getTranslation(), Vector(2, 0, 0), "stored translation");
    // The copy is marked dirty so its world matrix is rebuilt from the translation it read.
    copy.setDirty();
    expectNear(copy.getWorldMatrix().getTranslation(), Vector(2, 0, 0), "world matrix");
}

TEST_F(SceneNodeRecordTest, CameraPlacesItselfAndKeepsItsRecord)
{
    OneCamera camera("view");
    camera.setPosition(Vector(1, 2, 3));
    camera.setOrientation(Quaternion(0, 1, 0, kQuarterTurn));
    camera.setFieldOfView(0.6024f);
    const Matrix m = camera.getMatrix();
    expectNear(m.getTranslation(), Vector(1, 2, 3), "position row");
    // A quarter turn about y takes the view direction +z to +x.
    expectNear(Vector(0, 0, 1).transformDirection(m), Vector(1, 0, 0), "looking direction");

    RecordBytes expected;
    // The camera record is: name, the 64 bytes of its 4×4 float matrix, position, orientation and
    // field of view.
    expected.str("view").raw(m.m, 64).vec(1, 2, 3).quat(0, 1, 0, kQuarterTurn).f32(0.6024f);
    EXPECT_EQ(recordOf(camera, dir), expected.data);
    OneCamera copy;
    ASSERT_TRUE(readRecord(copy, expected.data, dir));
    EXPECT_EQ(copy.getName(), "view");
    EXPECT_FLOAT_EQ(copy.getFieldOfView(), 0.6024f);
    expectNear(copy.getPosition(), Vector(1, 2, 3), "read position");
}

} // namespace
