#include "effects/Effect32.h"
#include "render/CubeTexture.h"
#include "scene/mesh/Mesh.h"
#include "tests/effects/MeshSummary.h"
#include "tests/effects/SpyQueries.h"
#include "tests/effects/CubeMapEffectFixture.h"
#include "tests/support/ScreenProjection.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Seq = std::vector<std::string>;

constexpr float kPi = 3.14159265f;

class Effect32Test : public CubeMapEffectFixture {
protected:
    SmartPtr<Effect32> make()
    {
        writeCube("sv1_spheres", faceColors());
        SmartPtr<Effect32> e = new Effect32(renderer);
        e->init();
        spy->name(e.get(), "effect32");
        return e;
    }

    uint32_t stateAt(int from, int at, RenderState state, uint32_t otherwise) const
    {
        return spyQueries::stateAt(*spy, from, at, state, otherwise);
    }
    std::vector<int> draws(int from) const { return spyQueries::draws(*spy, from); }
};

} // namespace

TEST_F(Effect32Test, InitBuildsTheThreeMeshesAndTakesTheCubeMapFromTheManager)
{
    SmartPtr<Effect32> e = make();
    EXPECT_EQ(e->cubeMap.get(), textures.getCubeTexture("SV1_spheres").get());
    EXPECT_EQ(e->sphereSlices, 40);
    EXPECT_EQ(e->sphereStacks, 40);
    EXPECT_EQ(e->sphereRadius, 50.0f);
    EXPECT_EQ(e->discSegments, 40);
    EXPECT_EQ(e->discHalfHeight, 1.0f);
    EXPECT_TRUE(e->placement.equals(Matrix()));
    EXPECT_TRUE(e->rotation.equals(Matrix()));

    const struct {
        Mesh* mesh;
        MeshSummary expected;
    } meshes[] = {{e->sphereMesh.get(), {1600, 1600, 3042, 1, false, false, false}},
                  {e->boxMesh.get(), {8, 8, 12, 1, false, false, false}},
                  {e->discMesh.get(), {82, 0, 160, 1, false, true, true}}};
    for (const auto& m : meshes) {
        ASSERT_NE(m.mesh, nullptr);
        EXPECT_EQ(MeshSummary::of(*m.mesh), m.expected);
        EXPECT_NE(m.mesh->getMeshDisplay(), nullptr);
    }
    // Every sphere vertex lies on the radius, its normal pointing out along it.
    Mesh& sphere = *e->sphereMesh;
    for (int k = 0; k < sphere.getVertexCount(); ++k) {
        ASSERT_NEAR(sphere.getVertex(k).length(), 50.0f, 1e-3f) << k;
        ASSERT_NEAR(sphere.getNormal(k).dot(sphere.getVertex(k)), 50.0f, 1e-3f) << k;
    }
}

// The box is wound to be seen from outside: each triangle's corners turn so that their cross
// product points along the face normal it names, the normal pointing away from the centre.
TEST_F(Effect32Test, BoxTrianglesFaceOutwardAlongTheirNormals)
{
    SmartPtr<Effect32> e = make();
    Mesh& box = *e->boxMesh;
    for (int t = 0; t < 12; ++t) {
        const Triangle& tri = box.getTriangle(t);
        const Vector a = box.getVertex(tri.vertices[0]), b = box.getVertex(tri.vertices[1]),
                     c = box.getVertex(tri.vertices[2]);
        Vector n;
        n.cross(b - a, c - a);
        const Vector normal = box.getNormal(tri.normals[0]);
        EXPECT_GT(n.dot(normal), 0.0f) << t;
        EXPECT_NEAR(a.dot(normal), 50.0f, 1e-4f) << t;
    }
}

TEST_F(Effect32Test, UpdateMovesTheSphereOnItsPathAndTurnsTheBoxOnlyWhileRunning)
{
    SmartPtr<Effect32> e = make();
    e->update(0.0);
    EXPECT_NEAR(e->placement.getTranslation().z, 50.0f, 1e-4f);
    e->update(0.5);
    const Vector p = Effect32::spherePosition(0.5f);
    EXPECT_NEAR(p.x, 50.0f * std::sin(0.5f * 1.83f), 1e-3f);
    EXPECT_NEAR(p.y, 50.0f * std::sin(0.5f * 2.982f), 1e-3f);
    EXPECT_NEAR(p.z, 50.0f * std::cos(0.5f * 4.056f), 1e-3f);
    EXPECT_TRUE(e->placement.getTranslation().x == p.x && e->placement.getTranslation().z == p.z);
    // Only the translation row moves.
    Matrix moved(p);
    EXPECT_TRUE(e->placement.equals(moved));
    Matrix x, y, z;
    x.rotationX(0.375f);
    y.rotationY(0.31f);
    z.rotationZ(0.285f);
    EXPECT_TRUE(e->rotation.equals(x * y * z));

    e->setRunning(false);
    e->update(1.0);
    EXPECT_EQ(e->time, 0.5);
    EXPECT_TRUE(e->placement.equals(moved));
    e->setRunning(true);
    e->update(0.25);
    EXPECT_EQ(e->time, 0.75);
}

// Which faces open for a sphere centre, and how wide.
TEST_F(Effect32Test, HoleTable)
{
    SmartPtr<Effect32> e = make();
    const struct {
        Vector centre;
        int axis, side;
        bool open;
        float d, radius;
    } cases[] = {
        // At the centre every face is one radius away: no face opens.
        {{0, 0, 0}, 0, -1, false, 1.0f, 0.0f},
        {{0, 0, 0}, 0, 1, false, 1.0f, 0.0f},
        {{0, 0, 0}, 1, -1, false, 1.0f, 0.0f},
        {{0, 0, 0}, 1, 1, false, 1.0f, 0.0f},
        {{0, 0, 0}, 2, -1, false, 1.0f, 0.0f},
        {{0, 0, 0}, 2, 1, false, 1.0f, 0.0f},
        // On the face: the full radius.
        {{50, 0, 0}, 0, 1, true, 0.0f, 50.0f},
        {{50, 0, 0}, 0, -1, false, 2.0f, 0.0f},
        {{0, -50, 0}, 1, -1, true, 0.0f, 50.0f},
        // Half a radius in front of the face: the circle of the sphere's cut there.
        {{25, 0, 0}, 0, 1, true, 0.5f, 50.0f * std::cos(kPi / 4.0f)},
        {{0, 0, -30}, 2, -1, true, 0.4f, 50.0f * std::cos(0.2f * kPi)},
        // Off the axis: a face of another axis opens by its own distance only.
        {{40, 20, 0}, 1, 1, true, 0.6f, 50.0f * std::cos(0.3f * kPi)},
        {{40, 0, 0}, 1, 1, false, 1.0f, 0.0f},
        {{40, 0, 0}, 0, 1, true, 0.2f, 50.0f * std::cos(0.1f * kPi)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.centre.x << " " << c.centre.y << " " << c.centre.z << " axis " << c.axis
                                        << " side " << c.side);
        const Effect32Hole h = e->hole(c.centre, c.axis, c.side);
        EXPECT_EQ(h.isOpen(), c.open);
        if (c.open) {
            EXPECT_NEAR(h.d, c.d, 1e-6f);
            EXPECT_NEAR(h.radius, c.radius, 1e-3f);
        }
    }
    // 1.83 t = π/2 puts the centre on the +x face.
    e->update(double(kPi / 2.0f / 1.83f));
    const Vector T = e->placement.getTranslation();
    EXPECT_NEAR(T.x, 50.0f, 1e-4f);
    const Effect32Hole onFace = e->hole(T, 0, 1);
    EXPECT_TRUE(onFace.isOpen());
    EXPECT_NEAR(onFace.d, 0.0f, 1e-5f);
    EXPECT_NEAR(onFace.radius, 50.0f, 1e-3f);
}

// The sphere's plane on each axis keeps the box's side of the face on the sphere's side, one
// unit out; a centre on the middle plane takes the - face.
TEST_F(Effect32Test, SphereClipPlanesFollowTheSphereSide)
{
    SmartPtr<Effect32> e = make();
    const struct {
        Vector centre;
        int axis;
        Quaternion plane;
    } cases[] = {
        {{0, 0, 0}, 0, {1, 0, 0, 51}},   {{0.01f, 0, 0}, 0, {-1, 0, 0, 51}}, {{0, -3, 0}, 1, {0, 1, 0, 51}},
        {{0, 3, 0}, 1, {0, -1, 0, 51}}, {{0, 0, 0}, 2, {0, 0, 1, 51}},      {{0, 0, 9}, 2, {0, 0, -1, 51}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "axis " << c.axis);
        const Quaternion q = e->sphereClipPlane(c.axis, c.centre);
        EXPECT_NEAR(q.x, c.plane.x, 1e-6f);
        EXPECT_NEAR(q.y, c.plane.y, 1e-6f);
        EXPECT_NEAR(q.z, c.plane.z, 1e-6f);
        EXPECT_NEAR(q.w, c.plane.w, 1e-4f);
    }
    // Turned with the box: the plane of the turned face.
    e->rotation.rotationZ(kPi / 2.0f);
    const Quaternion turned = e->sidePlane(0, -1);
    EXPECT_NEAR(turned.x, 0.0f, 1e-6f);
    EXPECT_NEAR(turned.y, 1.0f, 1e-6f);
    EXPECT_NEAR(turned.w, 51.0f, 1e-4f);
}

TEST_F(Effect32Test, DrawsInTheFrameAndLayerPassesOnly)
{
    SmartPtr<Effect32> e = make();
    e->update(0.3);
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *e, {PASS_FRAME | PASS_LAYER}));

    renderer->beginScene();
    int from = spy->mark();
    e->render(nullptr, PASS_FRAME);
    const Seq frame = spy->sequence(from);
    renderer->endScene();
    renderer->beginScene();
    from = spy->mark();
    e->render(nullptr, PASS_LAYER);
    EXPECT_EQ(spy->sequence(from), frame);
    renderer->endScene();
}

// The order of one render: the clipped sphere with the blend as it is pending, the additive
// core, depth-only discs with culling held, then the box; what is left pending afterwards.
TEST_F(Effect32Test, RenderStepsAndTheStatesLeftBehind)
{
    SmartPtr<Effect32> e = make();
    // The sphere on the +x face: one disc, in the X group.
    e->placement.setTranslation(50.0f, 0.0f, 0.0f);
    e->rotation = Effect32::boxRotation(0.3f);
    renderer->beginScene();
    renderer->setRenderState(RS_CLIPPLANEENABLE, 0x30);
    const int from = spy->mark();
    e->render(nullptr, PASS_FRAME);

    const std::vector<int> at = draws(from);
    ASSERT_EQ(at.size(), 4u); // sphere, core, one disc, box
    const int sphere = at[0], core = at[1], disc = at[2], box = at[3];
    // Before the sphere: only the clip planes, depth writes and the mesh's own culling.
    for (const auto& s : spy->renderStates(from, sphere))
        EXPECT_TRUE(s.first == RS_CLIPPLANEENABLE || s.first == RS_ZWRITEENABLE || s.first == RS_CULLMODE)
            << RendererSpy::renderStateName(s.first);
    EXPECT_EQ(stateAt(from, sphere, RS_CLIPPLANEENABLE, 0), 0x37u);
    EXPECT_EQ(stateAt(from, sphere, RS_ZWRITEENABLE, 1), 0u);

    const struct {
        int draw;
        RenderState state;
        uint32_t value;
    } expected[] = {
        {core, RS_CLIPPLANEENABLE, 0x30}, {core, RS_ALPHABLENDENABLE, 1}, {core, RS_SRCBLEND, BLEND_ONE},
        {core, RS_DESTBLEND, BLEND_ONE},  {core, RS_ZWRITEENABLE, 0},     {core, RS_CULLMODE, CULL_CCW},
        {disc, RS_CLIPPLANEENABLE, 0x3F}, {disc, RS_ALPHABLENDENABLE, 1}, {disc, RS_SRCBLEND, BLEND_ZERO},
        {disc, RS_DESTBLEND, BLEND_ONE},  {disc, RS_ZWRITEENABLE, 1},     {disc, RS_CULLMODE, CULL_CCW},
        {box, RS_CLIPPLANEENABLE, 0x30},  {box, RS_ALPHABLENDENABLE, 0},  {box, RS_ZFUNC, CMP_LESSEQUAL},
    };
    for (const auto& x : expected)
        EXPECT_EQ(stateAt(from, x.draw, x.state, 0xFFFF), x.value)
            << RendererSpy::renderStateName(x.state) << " at draw " << x.draw - from;
    // The disc's own two-sided request is refused while culling is held.
    const std::vector<std::pair<int, uint32_t>> refused = spy->renderStates(core, box, true);
    EXPECT_NE(std::find(refused.begin(), refused.end(), std::make_pair(int(RS_CULLMODE), uint32_t(CULL_NONE))),
              refused.end());
    EXPECT_EQ(spy->lockOrder(from), (Seq{"lock CULLMODE", "unlock CULLMODE"}));
    // Immediate draws for the core and the disc, deferred mode back for the box.
    EXPECT_EQ(spy->sequence(from, -1, {RendererRequest::DEFER_MODE}), (Seq{"deferMode 1", "deferMode 0", "deferMode 1"}));

    // The core is the sphere at half size; the disc lies on the face at the sphere's centre.
    const std::vector<RendererSpy::Call> worlds = spy->find(RendererRequest::OBJECT_TRANSFORM, from);
    ASSERT_EQ(worlds.size(), 4u);
    Matrix half;
    half.scaleLocal(0.5f);
    EXPECT_TRUE(worlds[1].matrix.equals(half * worlds[0].matrix));
    EXPECT_TRUE(worlds[2].matrix.equals(e->discWorld(e->hole(e->placement.getTranslation(), 0, 1),
                                                     e->placement.getTranslation())));
    Vector discCentre(0.0f, 0.0f, 0.0f);
    discCentre.transformPoint(worlds[2].matrix);
    Vector faceCentre(50.0f, e->placement.getTranslation().y, e->placement.getTranslation().z);
    faceCentre.transformPoint(e->rotation);
    EXPECT_NEAR((discCentre - faceCentre).length(), 0.0f, 1e-3f);

    // Every clip plane keeps the box centre.
    for (const RendererSpy::Call& c : spy->find(RendererRequest::CLIP_PLANE, from))
        EXPECT_NEAR(c.plane.w, 51.0f, 1e-3f) << "plane " << c.index;
    EXPECT_EQ(spy->count(RendererRequest::CLIP_PLANE, from), 3 + 3 * 4);

    // Left pending.
    EXPECT_TRUE(effectChecks::restored(renderer));
    EXPECT_EQ(spy->pendingRenderState(RS_SRCBLEND), uint32_t(BLEND_ZERO));
    EXPECT_EQ(spy->pendingRenderState(RS_DESTBLEND), uint32_t(BLEND_ONE));
    EXPECT_EQ(spy->pendingRenderState(RS_ZFUNC), uint32_t(CMP_LESSEQUAL));
    EXPECT_EQ(spy->pendingRenderState(RS_CLIPPLANEENABLE), 0x30u);
    EXPECT_TRUE(renderer->isStateChangeable(RS_CULLMODE));
    EXPECT_TRUE(renderer->getObjectTransform(0).equals(e->rotation));
    EXPECT_EQ(RenderTexture::getBound(0), e->cubeMap.get());
    renderer->endScene();
}

// Before the first running update the sphere sits in the middle: no disc at all.
TEST_F(Effect32Test, NoHoleBeforeTheFirstUpdateAndNothingWhileStopped)
{
    SmartPtr<Effect32> e = make();
    renderer->beginScene();
    int from = spy->mark();
    e->render(nullptr, PASS_FRAME);
    EXPECT_EQ(draws(from).size(), 3u); // sphere, core, box
    e->setRunning(false);
    from = spy->mark();
    e->render(nullptr, PASS_FRAME);
    EXPECT_FALSE(spy->anything(from));
    renderer->endScene();
}

namespace {

// Looking at the +x face from outside; a face fills most of the frame.
void lookAtPlusX(Renderer* renderer)
{
    screen::orthoLookAt(*renderer, Vector(300.0f, 0.0f, 0.0f), Vector(0.0f, 1.0f, 0.0f), 120.0f);
}

} // namespace

// Seen from outside the +x face with the sphere centred on it: inside a circle of the sphere's
// radius the face is open and the sphere's map shows (its inside, and the core added in the
// middle); outside the circle, up to the face's corners, the box's map. With the sphere in the
// middle the face is whole.
TEST_F(Effect32Test, TheSphereShowsThroughARoundHoleInTheFaceItReaches)
{
    useFrame(96, 96);
    SmartPtr<Effect32> e = make();
    const auto picture = [&](float x) {
        e->placement.setTranslation(x, 0.0f, 0.0f);
        startFrame();
        lookAtPlusX(renderer);
        e->render(nullptr, PASS_FRAME);
        return endFrame();
    };
    const auto at = [&](const std::vector<uint32_t>& image, float y, float z) {
        const screen::Point p = screen::project(*renderer, Vector(50.0f, y, z), width, height);
        return pixel(image, p.px(), p.py());
    };
    // What the box face shows: the map's -z picture (the file "_FR"), the reflection looking
    // back at the camera.
    const uint32_t boxColor = faceColors()[4];
    const std::vector<uint32_t> holed = picture(50.0f);
    const std::vector<uint32_t> whole = picture(0.0f);

    const float d = 45.0f / std::sqrt(2.0f);
    const struct {
        float y, z;
    } inside[] = {{0, 30}, {0, -30}, {30, 0}, {-30, 0}, {0, 45}, {45, 0}, {d, d}, {-d, -d}},
      outside[] = {{44, 44}, {-44, 44}, {44, -44}, {-44, -44}, {38, -44}};
    for (const auto& p : inside) {
        SCOPED_TRACE(testing::Message() << "inside " << p.y << " " << p.z);
        const uint32_t seen = at(holed, p.y, p.z);
        EXPECT_FALSE(near(seen, boxColor, 40)) << std::hex << seen;
        EXPECT_NE(seen & 0xFFFFFFu, 0u);
        EXPECT_TRUE(near(at(whole, p.y, p.z), boxColor, 8)) << std::hex << at(whole, p.y, p.z);
    }
    for (const auto& p : outside) {
        SCOPED_TRACE(testing::Message() << "outside " << p.y << " " << p.z);
        EXPECT_TRUE(near(at(holed, p.y, p.z), boxColor, 8)) << std::hex << at(holed, p.y, p.z);
        EXPECT_TRUE(near(at(whole, p.y, p.z), boxColor, 8)) << std::hex << at(whole, p.y, p.z);
    }
    // In the middle the sphere's inside reflects the same picture as the face would, and the
    // core is added onto it.
    const auto sum = [](uint32_t c) { return int((c >> 16) & 255u) + int((c >> 8) & 255u) + int(c & 255u); };
    EXPECT_GT(sum(at(holed, 0.0f, 0.0f)), sum(boxColor) + 40) << std::hex << at(holed, 0.0f, 0.0f);
    EXPECT_TRUE(near(at(whole, 0.0f, 0.0f), boxColor, 8));
}

// Seen from above with the sphere centred on the +x face: half the sphere lies outside the box,
// and its inside would show beyond the wall but for the clip plane one unit out; the core is
// not clipped and reaches 25 units past the wall.
TEST_F(Effect32Test, TheSphereIsCutOneUnitOutsideTheWall)
{
    useFrame(96, 96);
    SmartPtr<Effect32> e = make();
    e->placement.setTranslation(50.0f, 0.0f, 0.0f);
    startFrame();
    screen::orthoLookAt(*renderer, Vector(0.0f, 300.0f, 0.0f), Vector(0.0f, 0.0f, 1.0f), 240.0f);
    e->render(nullptr, PASS_FRAME);
    const std::vector<uint32_t> image = endFrame();
    const auto at = [&](float x, float z) {
        const screen::Point p = screen::project(*renderer, Vector(x, 0.0f, z), width, height);
        return pixel(image, p.px(), p.py()) & 0xFFFFFFu;
    };
    for (float z : {-20.0f, 0.0f, 20.0f}) {
        SCOPED_TRACE(z);
        EXPECT_NE(at(62.0f, z), 0u) << "the core";
        EXPECT_EQ(at(85.0f, z), 0u) << std::hex << at(85.0f, z);
        EXPECT_EQ(at(120.0f, z), 0u);
        EXPECT_NE(at(30.0f, z), 0u) << "the top face";
    }
}
