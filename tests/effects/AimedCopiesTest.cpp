/*
 * Tests the aimed-copies effects. A template object from a VRML scene is copied once per point
 * into one mesh. At render time each copy is placed by an aim matrix whose z axis points at a
 * target, scaled by a fade factor that falls linearly with distance. Effect41 takes its points
 * from the vertices of a points scene, while Effect42 draws 300 random parameter triples that make
 * each copy circle the y axis. The fixture writes the scene files and installs a file-open hook
 * whose call count stands for loading-screen advances. Further tests cover pass gating, missing or
 * empty inputs, and per-instance materials.
 */
#include "core/FileIO.h"
#include "core/MathHelpers.h"
#include "effects/Effect41.h"
#include "effects/Effect42.h"
#include "platform/win/MessageQueue.h"
#include "scene/mesh/Mesh.h"
#include "scene/RM_Object.h"
#include "tests/effects/SceneEffectFixture.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The template in engine space (file units are tenths, file z is engine -z): a base at the
// origin, a nose 1 along +z, and two side points; three triangles; drawn additively.
const char* const kTemplate = R"(#VRML V2.0 utf8
DEF Dart Transform {
  children [
    Shape {
      appearance Appearance { material Material { diffuseColor 1 0.5 0 transparency 0.5 } }
      geometry IndexedFaceSet {
        solid FALSE
        coord Coordinate { point [ 0 0 0, 0 0 -10, 5 0 0, 0 5 0 ] }
        coordIndex [ 0, 1, 2, -1, 0, 1, 3, -1, 2, 3, 1, -1 ]
      }
    }
  ]
}
)";

// Five points in engine space (10, 2, 0) + (0 0 0, 1 0 0, 0 1 0, 0 0 -1, 1 1 -1), and a ball
// without triangles that adds none.
const char* const kPoints = R"(#VRML V2.0 utf8
DEF Points Transform {
  translation 100 20 0
  children [
    Shape {
      appearance Appearance { material Material { } }
      geometry IndexedFaceSet {
        coord Coordinate { point [ 0 0 0, 10 0 0, 0 10 0, 0 0 10, 10 10 10 ] }
        coordIndex [ 0, 1, 2, -1, 2, 3, 4, -1 ]
      }
    }
  ]
}
DEF Ball Transform { translation 0 500 0 children [ Shape { geometry Sphere { radius 3 } } ] }
)";

// A scene whose only object has no triangles.
const char* const kEmpty = R"(#VRML V2.0 utf8
DEF Ball Transform { children [ Shape { geometry Sphere { radius 3 } } ] }
)";

// The aimed-copy frame with its points set by the test and every copy at its point.
class TestCopies : public AimedCopies {
public:
    explicit TestCopies(Renderer* r) : AimedCopies(r) {}
    // Exposes the protected buildCopies, so a point count can be given without a points scene.
    void build(const String& objectName, int count) { buildCopies(objectName, count); }
    // Copy j stands at (j, 0, 0); the placement rule is not under test here.
    Vector copyPosition(int j) const override { return Vector(float(j), 0.0f, 0.0f); }
};

// Counts calls to the file-open hook. Tests zero it before each measured step.
int hookCalls = 0;
void countCall() { ++hookCalls; }

class AimedCopiesTest : public SceneEffectFixture {
protected:
    void SetUp() override
    {
        SceneEffectFixture::SetUp();
        // The previous hook is kept and restored in TearDown, so countCall never outlives this
        // fixture.
        previousHook = setFileOpenHook(countCall);
        hookCalls = 0;
    }
    void TearDown() override
    {
        setFileOpenHook(previousHook);
        SceneEffectFixture::TearDown();
    }
    void writeScenes()
    {
        writeText("intro_raypoints.wrl", kPoints);
        writeText("dart.wrl", kTemplate);
        writeText("empty.wrl", kEmpty);
    }
    // Where vertex k of copy j stands.
    static Vector copyVertex(const AimedCopies& e, int j, int k) { return e.mesh->vertices[j * e.shape.getSize() + k]; }
    // Compares component by component and labels each failure with what.
    static void expectNear(const Vector& a, const Vector& b, float tolerance, const std::string& what)
    {
        EXPECT_NEAR(a.x, b.x, tolerance) << what;
        EXPECT_NEAR(a.y, b.y, tolerance) << what;
        EXPECT_NEAR(a.z, b.z, tolerance) << what;
    }

    // Holds the hook that was installed before SetUp, for TearDown to put back.
    FileOpenHook previousHook = nullptr;
};

} // namespace

// The table bears out a linear fall, f = 1 - d / fade, clamped at 0. For example, 25000 / 100000
// gives 0.75, and 250000 gives 0 rather than -1.5.
TEST_F(AimedCopiesTest, FadeIsFullAtTheTargetAndGoneFromTheFadeDistanceOn)
{
    const struct {
        float distance, f;
    } table[] = {{0.0f, 1.0f}, {25000.0f, 0.75f}, {50000.0f, 0.5f}, {100000.0f, 0.0f}, {250000.0f, 0.0f}};
    for (const auto& row : table)
        EXPECT_FLOAT_EQ(AimedCopies::fadeFactor(row.distance, 100000.0f), row.f) << row.distance;
}

// The aim matrix: z axis toward the target, rows of length f (z also times lengthScale), the
// copy's origin at its position.
TEST_F(AimedCopiesTest, AimMatrixPointsZAtTheTargetAndScalesByFadeAndLength)
{
    const struct {
        Vector position, target;
        float lengthScale;
    } table[] = {
        {Vector(10.0f, 2.0f, 0.0f), Vector(0.0f, 0.0f, 0.0f), 1.0f},
        {Vector(-300.0f, 40.0f, 500.0f), Vector(20.0f, -10.0f, 5.0f), 2.0f},
        {Vector(60000.0f, 0.0f, 0.0f), Vector(0.0f, 0.0f, 0.0f), 1.0f},
        {Vector(0.0f, 0.0f, -200000.0f), Vector(0.0f, 0.0f, 0.0f), 3.0f},
    };
    // The fade factors here are about 0.9999, about 0.9936, 0.4 and 0. In the last row the target
    // is 200000 away, past the 100000 fade, so every axis has length 0.
    for (const auto& row : table) {
        SCOPED_TRACE(row.position.x);
        const Matrix m = AimedCopies::aimMatrix(row.position, row.target, 100000.0f, row.lengthScale);
        const Vector toTarget = row.target - row.position;
        const float f = AimedCopies::fadeFactor(toTarget.length(), 100000.0f);
        const Vector x(m.m[0][0], m.m[0][1], m.m[0][2]), y(m.m[1][0], m.m[1][1], m.m[1][2]),
            z(m.m[2][0], m.m[2][1], m.m[2][2]);
        // The upper 3x3 rows are the copy's x, y and z axes in world space.
        EXPECT_NEAR(x.length(), f, 1e-5f);
        EXPECT_NEAR(y.length(), f, 1e-5f);
        EXPECT_NEAR(z.length(), f * row.lengthScale, 1e-5f);
        // With f = 0 the rows are zero vectors and have no direction to check.
        if (f > 0.0f) {
            expectNear(z.getNormalized(), toTarget.getNormalized(), 1e-5f, "z toward the target");
            // The x axis is perpendicular to world up, so copies do not roll.
            EXPECT_NEAR(x.dot(Vector(0.0f, 1.0f, 0.0f)), 0.0f, 1e-5f) << "x level";
            EXPECT_GT(y.y, 0.0f) << "y up";
        }
        // Coordinates reach 200000, so a looser tolerance is used for the translation.
        expectNear(m.getTranslation(), row.position, 1e-2f, "origin at the position");
    }
}

// The placement equals the look-at placement (the inverse of the look-at view), scaled, also
// where the look-at degenerates (the target at the position, or straight above or below it).
TEST_F(AimedCopiesTest, AimMatrixIsTheScaledLookAtPlacement)
{
    const struct {
        Vector position, target;
    } table[] = {
        {Vector(10.0f, 2.0f, 0.0f), Vector(0.0f, 0.0f, 0.0f)},
        {Vector(-300.0f, 40.0f, 500.0f), Vector(20.0f, -10.0f, 5.0f)},
        {Vector(0.0f, 100.0f, 0.0f), Vector(0.0f, 0.0f, 0.0f)},
        {Vector(3.0f, -50.0f, 4.0f), Vector(3.0f, 20.0f, 4.0f)},
        {Vector(7.0f, 7.0f, 7.0f), Vector(7.0f, 7.0f, 7.0f)},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(std::to_string(row.position.x) + "," + std::to_string(row.position.y));
        Matrix expected;
        // The expected placement is built from Matrix::lookAt with world up, scaled by the fade
        // over a 1000 fade distance. Its z row is then stretched by 1.5 to match the length scale
        // passed below.
        expected.lookAt(row.position, row.target, Vector(0.0f, 1.0f, 0.0f));
        expected.scaleLocal(AimedCopies::fadeFactor((row.position - row.target).length(), 1000.0f));
        for (int c = 0; c < 3; ++c)
            expected.m[2][c] *= 1.5f;
        const Matrix m = AimedCopies::aimMatrix(row.position, row.target, 1000.0f, 1.5f);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(m.m[r][c], expected.m[r][c], 1e-4f * (1.0f + std::fabs(expected.m[r][c]))) << r << "," << c;
    }
}

// One copy of the template per point, the template placed by its world matrix into shape; the
// template's material copied whole; then every copy aimed at the target.
TEST_F(AimedCopiesTest, Effect41CopiesTheObjectToEveryPointAndAimsThem)
{
    writeScenes();
    SmartPtr<Effect41> rays = new Effect41(renderer);
    rays->init("dart");
    EXPECT_TRUE(capture.boxes().empty());
    // The points come from the five vertices of the points shape. The ball has no triangles and
    // adds none.
    ASSERT_EQ(rays->points.getSize(), 5);
    const Vector expectedPoints[5] = {Vector(10, 2, 0), Vector(11, 2, 0), Vector(10, 3, 0), Vector(10, 2, -1),
                                      Vector(11, 3, -1)};
    for (int i = 0; i < 5; ++i)
        expectNear(rays->points[i], expectedPoints[i], 1e-5f, "point " + std::to_string(i));
    // The template has 4 vertices. Its nose at file (0 0 -10) becomes engine (0, 0, 1).
    ASSERT_EQ(rays->shape.getSize(), 4);
    expectNear(rays->shape[1], Vector(0.0f, 0.0f, 1.0f), 1e-6f, "the nose");
    // 5 copies of 4 vertices give 20 vertices, and 5 copies of 3 triangles give 15 triangles.
    EXPECT_EQ(rays->mesh->getVertexCount(), 5 * 4);
    EXPECT_EQ(rays->mesh->getTriangleCount(), 5 * 3);
    EXPECT_EQ(rays->getCopyCount(), 5);
    ASSERT_NE(rays->mesh->getMeshDisplay(), nullptr);
    EXPECT_EQ(rays->mesh->getMaterialCount(), 1);
    EXPECT_EQ(rays->mesh->getMaterial(0).destBlend, 1) << "the template's additive material";
    EXPECT_FALSE(rays->texture);
    EXPECT_EQ(rays->fadeDistance, 100000.0f);
    EXPECT_EQ(rays->lengthScale, 1.0f);
    EXPECT_EQ(rays->time, 0.0);

    rays->target.set(4.0f, -3.0f, 7.0f);
    for (float lengthScale : {1.0f, 2.0f}) {
        rays->lengthScale = lengthScale;
        renderer->beginScene();
        rays->render(nullptr, PASS_FRAME);
        renderer->endScene();
        for (int j = 0; j < 5; ++j) {
            SCOPED_TRACE(j);
            // Template vertex 0 sits at the origin, so it lands on the point. Vertex 1, the nose,
            // lands f * lengthScale along the aim direction. For point (10, 2, 0) and target (4,
            // -3, 7), the distance is sqrt(110), about 10.49, so f is about 0.9999.
            const Vector base = copyVertex(*rays, j, 0), nose = copyVertex(*rays, j, 1);
            expectNear(base, rays->points[j], 1e-4f, "the base at the point");
            const Vector along = nose - base;
            const float f = AimedCopies::fadeFactor((rays->target - rays->points[j]).length(), 100000.0f);
            EXPECT_NEAR(along.length(), f * lengthScale, 1e-5f);
            expectNear(along.getNormalized(), (rays->target - rays->points[j]).getNormalized(), 1e-4f, "aimed");
        }
    }
}

// 300 points of three random numbers each, in order; copy j circles the y axis.
TEST_F(AimedCopiesTest, Effect42SwarmCirclesTheYAxis)
{
    writeScenes();
    // The seed is set, and three numbers per copy are drawn in the effect's order. It is reset to
    // 5 below so that init draws the same sequence.
    engineSrand(5);
    std::vector<Vector> expected;
    for (int j = 0; j < 300; ++j) {
        const float r1 = randomUnit(), r2 = randomUnit(), r3 = randomUnit();
        // Each expected vector packs three parameters: x is the height, (r1 - 0.5) * 1000, in
        // [-500, 500). y is the radius, r2 * 100 + 500, in [500, 600). z is the angular speed, r3
        // * 10 degrees, converted to radians.
        expected.emplace_back((r1 - 0.5f) * 1000.0f, r2 * 100.0f + 500.0f, r3 * 10.0f / 360.0f * 2.0f * 3.1415927f);
    }
    engineSrand(5);
    SmartPtr<Effect42> swarm = new Effect42(renderer);
    swarm->init("dart");
    ASSERT_EQ(swarm->points.getSize(), 300);
    for (int j : {0, 1, 150, 299})
        expectNear(swarm->points[j], expected[size_t(j)], 1e-6f, "parameters " + std::to_string(j));
    EXPECT_EQ(swarm->mesh->getVertexCount(), 300 * 4);
    EXPECT_EQ(swarm->mesh->getTriangleCount(), 300 * 3);

    for (double t : {0.0, 2.5}) {
        SCOPED_TRACE(t);
        swarm->time = t;
        renderer->beginScene();
        swarm->render(nullptr, PASS_FRAME);
        renderer->endScene();
        for (int j : {0, 7, 299}) {
            const float h = expected[size_t(j)].x, r = expected[size_t(j)].y, w = expected[size_t(j)].z;
            // The phase is (t + 1234.1234) * w. The copy stands at (r sin phi, h, r cos phi), so
            // it circles the y axis at height h.
            const double phi = (t + 1234.1234) * double(w);
            const Vector at(r * float(std::sin(phi)), h, r * float(std::cos(phi)));
            expectNear(swarm->copyPosition(j), at, 1e-3f, "copy " + std::to_string(j));
            expectNear(copyVertex(*swarm, j, 0), at, 1e-2f, "its base vertex");
        }
    }
}

// Passes 1 and 4 only: the positions are not even rewritten in the others, nor while stopped.
TEST_F(AimedCopiesTest, PositionsAreRewrittenAndDrawnOnlyInPassesOneAndFour)
{
    writeScenes();
    SmartPtr<Effect42> swarm = new Effect42(renderer);
    swarm->init("dart");
    // The shared gating check is run with the pass mask of frame and glow.
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *swarm, {PASS_FRAME | PASS_GLOW}));
    // Pass 5 combines bits 1 and 4, yet it is expected to draw nothing, since only an exact 1 or 4
    // counts.
    for (int pass : {1, 2, 4, 8, 16, 32, 5}) {
        SCOPED_TRACE(pass);
        // Time advances every round, so vertex 3 would move if the positions were rewritten.
        swarm->time += 1.0;
        const Vector before = copyVertex(*swarm, 3, 0);
        renderer->beginScene();
        const int from = spy->mark();
        swarm->render(nullptr, pass);
        const bool drawn = pass == 1 || pass == 4;
        EXPECT_EQ(spy->count(RendererRequest::DRAW_TRIANGLES, from) > 0, drawn);
        EXPECT_EQ((copyVertex(*swarm, 3, 0) - before).length() > 1e-3f, drawn);
        if (drawn) {
            // When it draws, the effect sets defer mode 2 and then 1, in that order.
            EXPECT_EQ(spy->sequence(from, -1, {RendererRequest::DEFER_MODE}),
                      (std::vector<std::string>{"deferMode 2", "deferMode 1"}));
        }
        renderer->endScene();
    }
    // While stopped, the effect issues no renderer request at all, and the vertices keep their old
    // positions.
    swarm->setRunning(false);
    swarm->time += 1.0;
    const Vector before = copyVertex(*swarm, 3, 0);
    renderer->beginScene();
    const int from = spy->mark();
    swarm->render(nullptr, PASS_FRAME);
    EXPECT_FALSE(spy->anything(from));
    EXPECT_EQ((copyVertex(*swarm, 3, 0) - before).length(), 0.0f);
    renderer->endScene();
}

// The loading screen moves on at every max(n / 10, 1)-th point: 10 times for 100 points, 13 for
// 25, 7 for 7; also when the object is missing.
TEST_F(AimedCopiesTest, LoadingScreenAdvancesEveryTenthOfThePoints)
{
    // The step is max(n / 10, 1). 100 points give step 10 and 10 calls. 25 points give step 2, so
    // points 0, 2 and so on up to 24, which is 13 calls. 7 and 10 give step 1, one call per point.
    // 0 points give none.
    writeScenes();
    SmartPtr<TestCopies> copies = new TestCopies(renderer);
    // Opening the template's file advances it too: count that apart.
    hookCalls = 0;
    // The template is opened once on its own, to measure how many hook calls its file adds. That
    // count is then taken off each build of "dart".
    RM_Object::global().getObject("dart");
    const int opening = hookCalls;
    const struct {
        int points, calls;
    } table[] = {{100, 10}, {25, 13}, {7, 7}, {10, 10}, {0, 0}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.points);
        hookCalls = 0;
        copies->build("dart", row.points);
        EXPECT_EQ(hookCalls - opening, row.calls);
        EXPECT_EQ(copies->getCopyCount(), row.points);
        hookCalls = 0;
        // A missing object still advances the screen at the same points, and no file opening has
        // to be subtracted.
        copies->build("missing", row.points);
        EXPECT_EQ(hookCalls, row.calls);
    }
}

// No copies, no display, nothing drawn when the points, the object or its triangles are missing.
TEST_F(AimedCopiesTest, MissingScenesOrAnEmptyTemplateGiveNoCopies)
{
    writeText("dart.wrl", kTemplate);
    writeText("empty.wrl", kEmpty);
    SmartPtr<Effect41> noPoints = new Effect41(renderer);
    // The points scene has not been written yet, so init must report it through a message box.
    noPoints->init("dart");
    EXPECT_FALSE(capture.boxes().empty()) << "the missing scene is reported";
    // The points scene is written before the other instances are built, so they differ from
    // noPoints only in their template.
    writeText("intro_raypoints.wrl", kPoints);
    SmartPtr<Effect41> noObject = new Effect41(renderer);
    noObject->init("missing");
    SmartPtr<Effect41> emptyObject = new Effect41(renderer);
    emptyObject->init("empty");
    SmartPtr<Effect42> emptySwarm = new Effect42(renderer);
    emptySwarm->init("empty");
    for (AimedCopies* e :
         std::vector<AimedCopies*>{noPoints.get(), noObject.get(), emptyObject.get(), emptySwarm.get()}) {
        EXPECT_EQ(e->getCopyCount(), 0);
        EXPECT_EQ(e->mesh->getVertexCount(), 0);
        EXPECT_EQ(e->mesh->getMeshDisplay(), nullptr);
        renderer->beginScene();
        const int from = spy->mark();
        e->render(nullptr, PASS_FRAME);
        EXPECT_FALSE(spy->anything(from));
        renderer->endScene();
    }
    // Missing or empty templates still leave the points filled: 5 read from the scene, or 300
    // drawn at random.
    EXPECT_EQ(noObject->points.getSize(), 5);
    EXPECT_EQ(emptySwarm->points.getSize(), 300);
}

// Every instance takes the material of its template, not only the first of the run.
TEST_F(AimedCopiesTest, EveryInstanceTakesItsTemplatesMaterial)
{
    writeScenes();
    SmartPtr<Effect41> first = new Effect41(renderer);
    first->init("dart");
    SmartPtr<Effect41> second = new Effect41(renderer);
    second->init("dart");
    SmartPtr<Effect42> swarm = new Effect42(renderer);
    swarm->init("dart");
    for (AimedCopies* e : std::vector<AimedCopies*>{first.get(), second.get(), swarm.get()}) {
        const Material& m = e->mesh->getMaterial(0);
        // All three instances, including the second Effect41 and the swarm, carry the template's
        // additive blend: a nonzero op, with source and destination blend both 1.
        EXPECT_NE(m.blendOp, 0);
        EXPECT_EQ(m.srcBlend, 1);
        EXPECT_EQ(m.destBlend, 1);
    }
}
