// The line-trail twins: Effect35 (trails after a scene's vertices, the scene drawn too) and
// Effect36 (a thousand trails over a sphere), and the rope, index and colour rules they share.

#include "core/MathHelpers.h"
#include "effects/Effect35.h"
#include "effects/Effect36.h"
#include "platform/gfx/GfxProfile.h"
#include "render/IndexBuffer.h"
#include "render/VertexBuffer.h"
#include "scene/mesh/Mesh.h"
#include "scene/MeshContainer.h"
#include "scene/nodes/OneMesh.h"
#include "scene/RM_Object.h"
#include "tests/effects/Approx.h"
#include "tests/effects/SceneEffectFixture.h"
#include "tests/effects/SpyQueries.h"
#include "tests/support/ScreenProjection.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Seq = std::vector<std::string>;

// A triangle of three vertices around (10, 20, 30) (file space: ten times larger, z turned
// round) and a point light.
const char* kTriangleScene = R"(#VRML V2.0 utf8
DEF Lamp PointLight { location 0 0 0 color 1 1 1 intensity 1 radius 1000 }
DEF Tri Transform {
  children [
    Shape {
      appearance Appearance { material Material { diffuseColor 1 1 1 } }
      geometry IndexedFaceSet {
        coord Coordinate { point [ 100 200 -300, 110 200 -300, 100 210 -300 ] }
        coordIndex [ 0, 1, 2, -1 ]
      }
    }
  ]
}
)";

class LineTrailsTest : public SceneEffectFixture {
protected:
    void SetUp() override
    {
        SceneEffectFixture::SetUp();
        writeText("tri.wrl", kTriangleScene);
    }
    // A device whose limits are lowered where the values are set (-1 keeps the device's).
    void adjustProfile(platform::GfxProfile& profile) override
    {
        if (maxVertexIndex >= 0)
            profile.caps.maxVertexIndex = uint32_t(maxVertexIndex);
        if (maxPrimitiveCount >= 0)
            profile.caps.maxPrimitiveCount = uint32_t(maxPrimitiveCount);
    }
    // A mesh of `triangles` triangles over four vertices of a square in the plane z = depth.
    static SmartPtr<Mesh> square(int triangles, float depth)
    {
        SmartPtr<Mesh> mesh = new Mesh();
        mesh->setMaterialCount(1);
        mesh->addVertices(4, false);
        mesh->addColors(1, false);
        mesh->getColor(0).set(1.0f, 1.0f, 1.0f, 1.0f);
        const float corners[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
        for (int i = 0; i < 4; ++i)
            mesh->getVertex(i).set(corners[i][0], corners[i][1], depth);
        mesh->addTriangles(triangles, false);
        for (int t = 0; t < triangles; ++t)
            mesh->getTriangle(t).setVertices(0, 1 + t, 2 + t).setColors(0, 0, 0).setMaterial(0);
        return mesh;
    }

    std::vector<int> indicesOf(LineTrails& trails)
    {
        std::vector<int> out;
        if (int* p = trails.lines->lockInt(0, -1, false)) {
            out.assign(p, p + trails.lines->getIndexCount());
            trails.lines->unLockInt(true);
        }
        return out;
    }
    // Diffuse colour of vertex i as the buffer holds it.
    uint32_t diffuseOf(LineTrails& trails, int i)
    {
        uint32_t c = 0;
        const VertexBufferFormat& format = trails.vertices->getFormat();
        if (uint8_t* p = trails.vertices->lock(i, 1, true)) {
            std::memcpy(&c, p + format.getDiffuseOffset(), 4);
            trails.vertices->unLock();
        }
        return c;
    }
    Vector positionOf(LineTrails& trails, int i)
    {
        float xyz[3] = {};
        const VertexBufferFormat& format = trails.vertices->getFormat();
        if (uint8_t* p = trails.vertices->lock(i, 1, true)) {
            std::memcpy(xyz, p + format.getPositionOffset(), sizeof xyz);
            trails.vertices->unLock();
        }
        return Vector(xyz[0], xyz[1], xyz[2]);
    }
    static std::vector<Vector> pointsOf(const LineTrails& trails)
    {
        std::vector<Vector> out;
        for (const Array<Vector>& t : trails.trails)
            for (const Vector& p : t)
                out.push_back(p);
        return out;
    }

    int maxVertexIndex = -1;
    int maxPrimitiveCount = -1;
};

bool same(const Vector& a, const Vector& b, float tolerance = 1e-3f)
{
    return approx::near(a, b, tolerance);
}

bool same(const std::vector<Vector>& a, const std::vector<Vector>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!same(a[i], b[i], 0.0f))
            return false;
    return true;
}

float angleBetween(const Vector& a, const Vector& b)
{
    const float c = a.dot(b) / (a.length() * b.length());
    return std::acos(std::fmax(-1.0f, std::fmin(1.0f, c)));
}

// Lines (k, k + 1) of trail t (16 points each) for links `from` to `to` - 1.
std::vector<int> links(int trail, int from, int to)
{
    std::vector<int> out;
    for (int j = from; j < to; ++j) {
        out.push_back(16 * trail + j);
        out.push_back(16 * trail + j + 1);
    }
    return out;
}

std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Index layout under the device limits

TEST_F(LineTrailsTest, IndexLayoutFollowsTheDeviceLimits)
{
    const std::vector<int> zeroLines(2 * 12, 0);
    const struct {
        const char* name;
        int maxVertexIndex, maxPrimitiveCount;
        int vertexCount, lineCount;
        std::vector<int> indices;
    } cases[] = {
        {"full caps", -1, -1, 32, 30, links(0, 0, 15) + links(1, 0, 15)},
        {"largest vertex index 20", 20, -1, 20, 30, links(0, 0, 15) + links(1, 0, 3) + zeroLines},
        {"largest primitive count 20", -1, 20, 32, 20, links(0, 0, 15) + links(1, 0, 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        maxVertexIndex = c.maxVertexIndex;
        maxPrimitiveCount = c.maxPrimitiveCount;
        useFrame(64, 48);
        {
            SmartPtr<Effect36Object> trails = new Effect36Object(renderer, 2, 15);
            EXPECT_EQ(trails->vertexCount, c.vertexCount);
            EXPECT_EQ(trails->lineCount, c.lineCount);
            EXPECT_EQ(trails->vertices->getVertexCount(), c.vertexCount);
            EXPECT_EQ(indicesOf(*trails), c.indices);
            // Everything past vertexCount was turned into (0, 0): the device's check stays quiet.
            EXPECT_FALSE(capture.contains("IndexBuffer::unLockInt - 16Bit out of bounds"));
            renderer->beginScene();
            trails->render(nullptr, PASS_FRAME);
            renderer->endScene();
            EXPECT_TRUE(capture.boxes().empty());
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The rope

TEST_F(LineTrailsTest, RopeStepTurnsEachLinkTowardsItsPointsOldPlace)
{
    const Vector head(5.0f, -2.0f, 7.0f);
    // Old places off to the side, so every link has somewhere to turn.
    std::vector<Vector> old;
    for (int k = 0; k < 16; ++k)
        old.push_back(Vector(40.0f + 3.0f * float(k * k), 10.0f * mathSin(float(k)), -20.0f * float(k)));

    for (float stiffness : {0.0f, 0.5f, 0.95f, 1.0f}) {
        SCOPED_TRACE(stiffness);
        std::vector<Vector> p = old;
        LineTrails::ropeStep(p.data(), int(p.size()), head, stiffness, 25.0f);
        EXPECT_TRUE(same(p[0], head, 0.0f));
        EXPECT_TRUE(same(p[1], head, 0.0f));
        Vector previous(0.0f, 1.0f, 0.0f);
        for (int k = 2; k < 16; ++k) {
            const Vector link = p[k] - p[k - 1];
            EXPECT_NEAR(link.length(), 25.0f, 1e-3f) << k;
            const Vector dir = link.getNormalized();
            const Vector towards = (old[size_t(k)] - p[k - 1]).getNormalized();
            if (stiffness == 0.0f) {
                // A straight vertical line of points 25 apart above the head.
                EXPECT_TRUE(same(p[k], head + Vector(0.0f, 25.0f * float(k - 1), 0.0f))) << k;
            } else if (stiffness == 1.0f) {
                EXPECT_TRUE(same(dir, towards, 1e-5f)) << k;
            } else {
                // In the plane of the previous direction and the old place, closer to the latter.
                Vector normal;
                normal.cross(previous, towards);
                EXPECT_NEAR(normal.dot(dir), 0.0f, 1e-4f) << k;
                EXPECT_LT(angleBetween(dir, towards), angleBetween(previous, towards)) << k;
                EXPECT_LT(angleBetween(dir, previous), angleBetween(previous, towards)) << k;
            }
            previous = dir;
        }
    }
}

// After the first pass-1 render points 0 and 1 sit on the head, and every later link has the
// object's length: 25 for the scene's trails, 20 for the sphere's.
TEST_F(LineTrailsTest, FirstMoveLeavesAZeroLinkAtTheHeadAndFixedLinksAfter)
{
    SmartPtr<Effect35> scene = new Effect35(renderer);
    scene->init("tri");
    ASSERT_EQ(scene->objects.getSize(), 1);
    SmartPtr<Effect36> sphere = new Effect36(renderer);
    sphere->init();
    sphere->update(3.0);

    renderer->beginScene();
    scene->render(nullptr, PASS_FRAME);
    sphere->render(nullptr, PASS_FRAME);
    renderer->endScene();

    Effect35Object& a = *scene->objects[0];
    ASSERT_EQ(a.trails.getSize(), 3);
    // The triangle's first corner, in engine units.
    EXPECT_TRUE(same(a.trails[0][0], Vector(10.0f, 20.0f, 30.0f)));
    Effect36Object& b = *sphere->objects[0];
    ASSERT_EQ(b.trails.getSize(), 1000);
    EXPECT_EQ(b.time, 2.0f);
    const struct {
        LineTrails* trails;
        float length;
    } cases[] = {{&a, 25.0f}, {&b, 20.0f}};
    for (const auto& c : cases) {
        for (int t = 0; t < c.trails->trails.getSize(); t += 97) {
            const Array<Vector>& trail = c.trails->trails[t];
            ASSERT_EQ(trail.getSize(), 16);
            EXPECT_TRUE(same(trail[0], trail[1], 0.0f));
            for (int k = 2; k < 16; ++k)
                EXPECT_NEAR((trail[k] - trail[k - 1]).length(), c.length, 1e-3f) << t << " " << k;
            // The vertex buffer holds the moved points.
            EXPECT_TRUE(same(positionOf(*c.trails, 16 * t + 5), trail[5], 0.0f));
        }
    }
    for (int i : {0, 1, 499, 999})
        EXPECT_TRUE(same(b.trails[i][0], b.getHeadPosition(i)));
}

// Before any move every point lies within 50 of its head along each axis, above it.
TEST_F(LineTrailsTest, NewTrailsAreScatteredAroundTheirHeads)
{
    SmartPtr<Effect36Object> trails = new Effect36Object(renderer, 20, 15);
    for (int t = 0; t < 20; ++t) {
        const Vector h = trails->getHeadPosition(t);
        for (const Vector& p : trails->trails[t]) {
            const Vector d = p - h;
            for (float v : {d.x, d.y, d.z}) {
                EXPECT_GE(v, -1e-3f);
                EXPECT_LE(v, 50.0f + 1e-3f);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Colours and heads

TEST_F(LineTrailsTest, ColorsFadeAlongTheTrails)
{
    SmartPtr<Effect35> scene = new Effect35(renderer);
    scene->init("tri");
    ASSERT_EQ(scene->objects.getSize(), 1);
    Effect35Object& a = *scene->objects[0];
    SmartPtr<Effect36Object> b = new Effect36Object(renderer, 3, 15);
    const struct {
        LineTrails* trails;
        int point;
        uint32_t color;
    } cases[] = {
        {&a, 0, 0xFFFF994Cu}, {&a, 15, 0xFF0F0904u}, {&a, 16 + 15, 0xFF0F0904u},
        {b.get(), 0, 0xFF7F4C26u}, {b.get(), 8, 0xFFFF994Cu}, {b.get(), 32 + 8, 0xFFFF994Cu},
    };
    for (const auto& c : cases)
        EXPECT_EQ(diffuseOf(*c.trails, c.point), c.color) << std::hex << c.point;
    // The sphere's tail is about 0.6 of the full colour.
    EXPECT_NEAR(Effect36Object::colorFactor(15, 16), 0.6f, 0.01f);
}

TEST_F(LineTrailsTest, HeadsLieOnTheSphereOfRadius500)
{
    for (float t : {0.0f, 1.0f, 37.5f, 1000.0f})
        for (int i : {0, 1, 17, 999}) {
            const Vector h = Effect36Object::headPosition(i, t);
            EXPECT_NEAR(h.length(), 500.0f, 1e-2f) << i << " at " << t;
            // (0, 0, 1) turned about x, then about y, times 500.
            const float s = t / 15.0f;
            const float p = 1.33f * s + 1.11f * float(i), q = 1.07f * s + 2.11f * float(i),
                        r = 2.11f * s + 1.07f * float(i);
            const float angleX = 3.1415927f * (0.3f * std::sin(std::cos(p) + r) + std::sin(std::sin(p) + q));
            const float angleY = 3.1415927f * (0.3f * std::cos(std::sin(p) + q) + std::cos(std::cos(p) + r));
            Matrix x, y;
            x.rotationX(angleX);
            y.rotationY(angleY);
            Vector expected(0.0f, 0.0f, 500.0f);
            expected.transformDirection(x * y);
            EXPECT_TRUE(same(h, expected, 0.05f)) << i << " at " << t;
        }
    // The heads move with the object's time.
    EXPECT_FALSE(same(Effect36Object::headPosition(3, 0.0f), Effect36Object::headPosition(3, 1.0f)));
}

// ---------------------------------------------------------------------------------------------
// Scene objects

// Only objects with a mesh of at least one triangle get trails, one per vertex.
TEST_F(LineTrailsTest, OnlyObjectsWithTrianglesGetTrails)
{
    SmartPtr<MeshContainer> scene = new MeshContainer(renderer);
    scene->addOneMesh(square(2, 0.0f), "square", "");
    scene->addOneMesh(SmartPtr<Mesh>(), "empty", "");
    scene->addOneMesh(square(0, 0.0f), "points", "");
    scene->addOneMesh(square(1, 5.0f), "half", "");
    scene->link();
    SmartPtr<Effect35> e = new Effect35(renderer);
    e->initScene(scene);
    ASSERT_EQ(e->objects.getSize(), 2);
    EXPECT_EQ(e->objects[0]->oneMesh->getName(), "square");
    EXPECT_EQ(e->objects[1]->oneMesh->getName(), "half");
    EXPECT_EQ(e->objects[0]->trails.getSize(), 4);
    EXPECT_EQ(e->objects[0]->vertexCount, 64);
    EXPECT_EQ(e->objects[0]->lineCount, 60);
    EXPECT_EQ(e->objects[0]->stiffness, 0.95f);
    EXPECT_EQ(e->objects[0]->linkLength, 25.0f);
    EXPECT_TRUE(e->transform.equals(Matrix()));
}

// The heads follow the object's world matrix and the effect's transform; the lines are drawn
// under the identity and world matrix 0 is the effect's transform again after each object.
TEST_F(LineTrailsTest, HeadsFollowTheObjectAndTheTransform)
{
    SmartPtr<MeshContainer> scene = new MeshContainer(renderer);
    const int index = scene->addOneMesh(square(2, 0.0f), "square", "");
    scene->getOneMesh(index)->setScale(Vector(1.0f, 1.0f, 1.0f));
    scene->getOneMesh(index)->setTranslation(Vector(0.0f, 10.0f, 0.0f));
    scene->link();
    SmartPtr<Effect35> e = new Effect35(renderer);
    e->initScene(scene);
    Matrix transform(Vector(100.0f, 0.0f, 0.0f));
    transform.scaleLocal(2.0f);
    e->setTransform(transform);
    ASSERT_EQ(e->objects.getSize(), 1);

    renderer->beginScene();
    const int from = spy->mark();
    e->render(nullptr, PASS_FRAME);
    renderer->endScene();
    // Corner (1, 1, 0) moved up 10, then scaled by 2 and moved 100 along x.
    const Vector moved = e->objects[0]->trails[1][0];
    EXPECT_TRUE(same(moved, Vector(102.0f, 22.0f, 0.0f))) << moved.x << " " << moved.y << " " << moved.z;

    const std::vector<RendererSpy::Call> world = spy->find(RendererRequest::OBJECT_TRANSFORM, from);
    std::vector<RendererSpy::Call> lineDraws = spy->find(RendererRequest::DRAW_LINES, from);
    ASSERT_EQ(lineDraws.size(), 1u);
    // Last three world requests: the effect's transform, the identity for the lines, the
    // transform back.
    ASSERT_GE(world.size(), 3u);
    EXPECT_TRUE(world[world.size() - 3].matrix.equals(transform));
    EXPECT_TRUE(world[world.size() - 2].matrix.equals(Matrix()));
    EXPECT_TRUE(world[world.size() - 1].matrix.equals(transform));
    EXPECT_TRUE(renderer->getObjectTransform(0).equals(transform));
}

// ---------------------------------------------------------------------------------------------
// Passes

TEST_F(LineTrailsTest, PassesOfBothEffects)
{
    SmartPtr<Effect35> scene = new Effect35(renderer);
    scene->init("tri");
    SmartPtr<Effect36> sphere = new Effect36(renderer);
    sphere->init();
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *scene, {PASS_FRAME | PASS_GLOW | PASS_LAYER}));
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *sphere, {PASS_FRAME | PASS_GLOW | PASS_LAYER}));

    const struct {
        int pass;
        bool sceneDrawn, lines;
    } cases[] = {
        {PASS_FRAME, true, true}, {PASS_GLOW, true, false}, {PASS_LAYER, true, true},
        {PASS_GLOW | PASS_FRAME, true, false}, {PASS_WATER, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pass);
        for (Effect* effect : {static_cast<Effect*>(scene.get()), static_cast<Effect*>(sphere.get())}) {
            const bool isScene = effect == scene.get();
            renderer->beginScene();
            const int from = spy->mark();
            effect->render(nullptr, c.pass);
            EXPECT_EQ(spy->count(RendererRequest::DRAW_TRIANGLES, from) > 0, isScene && c.sceneDrawn);
            EXPECT_EQ(spy->count(RendererRequest::DRAW_LINES, from), c.lines ? 1 : 0);
            EXPECT_TRUE(effectChecks::restored(renderer));
            renderer->endScene();
        }
    }
}

// Lines are drawn unlit, untextured, at once, added with ONE and INVSRCCOLOR and without depth
// writes; the scene's lights are on only while the effect draws.
TEST_F(LineTrailsTest, LineStatesAndSceneLights)
{
    SmartPtr<Effect35> e = new Effect35(renderer);
    e->init("tri");
    ASSERT_EQ(e->scene->getOneLightCount(), 1);
    EXPECT_FALSE(e->scene->getOneLight(0)->isOn());
    renderer->beginScene();
    const int from = spy->mark();
    e->render(nullptr, PASS_FRAME);
    const std::vector<RendererSpy::Call> lines = spy->find(RendererRequest::DRAW_LINES, from);
    ASSERT_EQ(lines.size(), 1u);
    int at = from;
    while (spy->calls()[size_t(at)].kind != RendererRequest::DRAW_LINES)
        ++at;
    const struct {
        RenderState state;
        uint32_t value;
    } states[] = {{RS_LIGHTING, 0},
                  {RS_ALPHABLENDENABLE, 1},
                  {RS_SRCBLEND, BLEND_ONE},
                  {RS_DESTBLEND, BLEND_INVSRCCOLOR},
                  {RS_ZWRITEENABLE, 0}};
    for (const auto& s : states)
        EXPECT_EQ(spyQueries::stateAt(*spy, from, at, s.state, 99), s.value) << RendererSpy::renderStateName(s.state);
    const Seq bindings = spy->sequence(from, at, {RendererRequest::SET_TEXTURE, RendererRequest::DEFER_MODE,
                                                  RendererRequest::LIGHTS});
    ASSERT_GE(bindings.size(), 3u);
    EXPECT_EQ(Seq(bindings.end() - 3, bindings.end()), (Seq{"disableLights", "setTexture 0 null", "deferMode 0"}));
    // The scene's light: on for the scene's draw, off at the end.
    const std::vector<RendererSpy::Call> light = spy->find(RendererRequest::LIGHT, from);
    ASSERT_FALSE(light.empty());
    EXPECT_EQ(light.front().value, 1u);
    EXPECT_FALSE(e->scene->getOneLight(0)->isOn());
    EXPECT_TRUE(effectChecks::restored(renderer));
    renderer->endScene();
}

// The trails move in pass-1 renders only, once per render; stopped, nothing moves or draws.
TEST_F(LineTrailsTest, TrailsMoveOnlyInPassOne)
{
    SmartPtr<Effect35> scene = new Effect35(renderer);
    scene->init("tri");
    SmartPtr<Effect36> sphere = new Effect36(renderer);
    sphere->init();
    for (Effect* effect : {static_cast<Effect*>(scene.get()), static_cast<Effect*>(sphere.get())}) {
        LineTrails& trails = effect == scene.get() ? static_cast<LineTrails&>(*scene->objects[0])
                                                   : static_cast<LineTrails&>(*sphere->objects[0]);
        std::vector<Vector> before = pointsOf(trails);
        renderer->beginScene();
        for (int pass : {PASS_GLOW, PASS_LAYER, PASS_WATER, PASS_MIRROR, PASS_SHADOW}) {
            effect->render(nullptr, pass);
            EXPECT_TRUE(same(pointsOf(trails), before)) << pass;
        }
        effect->render(nullptr, PASS_FRAME);
        EXPECT_FALSE(same(pointsOf(trails), before));
        before = pointsOf(trails);
        effect->setRunning(false);
        const int from = spy->mark();
        effect->render(nullptr, PASS_FRAME);
        EXPECT_FALSE(spy->anything(from));
        EXPECT_TRUE(same(pointsOf(trails), before));
        effect->setRunning(true);
        // With the heads where they were, a second step still drags the chains on.
        effect->render(nullptr, PASS_FRAME);
        EXPECT_FALSE(same(pointsOf(trails), before));
        renderer->endScene();
    }
}

TEST_F(LineTrailsTest, Effect36ClockRunsAtTwoThirds)
{
    SmartPtr<Effect36> e = new Effect36(renderer);
    e->init();
    ASSERT_EQ(e->objects.getSize(), 1);
    EXPECT_EQ(e->objects[0]->stiffness, 0.75f);
    EXPECT_EQ(e->objects[0]->linkLength, 20.0f);
    e->update(0.3);
    EXPECT_DOUBLE_EQ(e->time, 0.2);
    e->update(-0.15);
    EXPECT_DOUBLE_EQ(e->time, 0.1);
    e->setRunning(false);
    e->update(1.0);
    EXPECT_DOUBLE_EQ(e->time, 0.1);
}

// A scene that exists nowhere is reported by the scene manager; the effect then has no objects
// and draws nothing in any pass, its scene's lights untouched.
TEST_F(LineTrailsTest, AMissingSceneIsReportedAndNothingIsDrawn)
{
    const int from = spy->mark();
    SmartPtr<Effect35> e = new Effect35(renderer);
    e->init("nowhere");
    EXPECT_EQ(capture.countStarting("RM_Object::loadObjectIntern - Object not found:nowhere, looked for as "), 1);
    EXPECT_FALSE(e->scene);
    EXPECT_EQ(e->objects.getSize(), 0);
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *e, {0, false}));
    EXPECT_EQ(spy->count(RendererRequest::LIGHT, from), 0);
}

// ---------------------------------------------------------------------------------------------
// Pictures

// On black the sphere's trails add orange lines: red above green above blue wherever they show.
TEST_F(LineTrailsTest, SphereTrailsAddOrangeLinesOnBlack)
{
    useFrame(96, 96);
    SmartPtr<Effect36> e = new Effect36(renderer);
    e->init();
    startFrame();
    screen::orthoLookAt(*renderer, Vector(0.0f, 0.0f, -2000.0f), Vector(0.0f, 1.0f, 0.0f), 2000.0f);
    e->render(nullptr, PASS_FRAME);
    const std::vector<uint32_t> image = endFrame();
    long r = 0, g = 0, b = 0;
    int lit = 0;
    for (uint32_t p : image) {
        const int pr = int((p >> 16) & 255), pg = int((p >> 8) & 255), pb = int(p & 255);
        if (pr + pg + pb == 0)
            continue;
        ++lit;
        r += pr, g += pg, b += pb;
        EXPECT_GE(pr, pg);
        EXPECT_GE(pg, pb);
    }
    EXPECT_GT(lit, int(image.size()) / 10);
    EXPECT_GT(r, g);
    EXPECT_GT(g, b);
}
